#include "online/site.h"

#include <cctype>
#include <cstdlib>

#include "platform/httpclient.h"
#include "platform/text.h"

namespace papyrion {
namespace {

// "http(s)://host[:port]" with a host and nothing after it but "/".
bool IsSiteBase(std::string_view url) {
    std::string_view rest;
    if (StartsWithNoCase(url, "https://")) {
        rest = url.substr(8);
    } else if (StartsWithNoCase(url, "http://")) {
        rest = url.substr(7);
    } else {
        return false;
    }
    while (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
    // Only slashes were left, so the address names no host.
    if (rest.empty()) return false;
    for (const char c : rest) {
        const auto byte = static_cast<unsigned char>(c);
        // A "/", "?", "#" or "@" would add a path, a query, a fragment or a user part to what must
        // be a bare host and port.
        if (byte <= 0x20 || byte == 0x7f || c == '/' || c == '?' || c == '#' || c == '@') {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string EncodeUrlPath(std::string_view path) {
    // Letters, digits and these marks are kept. Because "&" and "=" are among them, the separators
    // of a query passed through by VersionCheck stay intact.
    static constexpr std::string_view kKept = "/-._~!$&'()*+,;=:@";
    std::string out;
    for (const char c : path) {
        if (std::isalnum(static_cast<unsigned char>(c)) ||
            kKept.find(c) != std::string_view::npos) {
            out += c;
        } else {
            // Every other byte is escaped on its own, so a blank or a multi-byte character becomes
            // one escape per byte.
            out += PercentEncode(std::string_view(&c, 1));
        }
    }
    return out;
}

std::string WithoutLeadingWww(std::string_view base) {
    const std::size_t host = base.find("://");
    // Without a scheme, the host is taken to start the string.
    const std::size_t start = host == std::string_view::npos ? 0 : host + 3;
    std::string result(base);
    if (StartsWithNoCase(base.substr(start), "www.")) result.erase(start, 4);
    return result;
}

SiteAddresses MakeSiteAddresses(std::string_view site_host, std::string_view override_url) {
    std::string base;
    override_url = Trim(override_url);
    // An override that is not a bare http(s) base falls back, without notice, to https and the
    // translated host.
    if (IsSiteBase(override_url)) {
        base = std::string(override_url);
    } else {
        std::string_view host = Trim(site_host);
        while (!host.empty() && host.back() == '/') host.remove_suffix(1);
        base = "https://" + std::string(host);
    }
    while (!base.empty() && base.back() == '/') base.pop_back();
    return {base, WithoutLeadingWww(base)};
}

SiteAddresses SiteAddressesFromEnvironment(std::string_view site_host) {
    const char* value = std::getenv(std::string(kSiteUrlVariable).c_str());
    return MakeSiteAddresses(site_host, value != nullptr ? value : "");
}

std::string SiteAddresses::VersionCheck(std::string_view query) const {
    return site + "/update/papyrion_versie.php?" + EncodeUrlPath(query);
}

std::string SiteAddresses::VersionHistory() const { return site + "/update/version10t.txt"; }

std::string SiteAddresses::SiteFile(std::string_view path) const {
    return site + EncodeUrlPath(path);
}

std::string SiteAddresses::AccountFile(std::string_view path) const {
    return account + EncodeUrlPath(path);
}

std::string SiteAddresses::LogIn() const { return account + "/login.php"; }

std::string SiteAddresses::FileList(std::string_view encoded_address) const {
    // The Base64 text holds "+", "/", "=" and CR LF, which a query must carry escaped.
    return account + "/getFiles.php?t=" + PercentEncode(encoded_address);
}

std::string SiteAddresses::CreateAccount() const {
    return account + "/index.php/customer/account/create/";
}

}  // namespace papyrion
