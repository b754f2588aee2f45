#pragma once
// The maker's web site and every address the program asks there.
//
// The site is "https://" + the host the translation table names (keyword
// `ZiviRAVSite`); the environment variable PAPYRION_SITE_URL ("http://
// 127.0.0.1:8080", scheme, host and port) replaces it, for tests and for a
// company that runs its own site. Plain http is used only when that variable
// asks for it: over http anyone on the way could change installers and
// stationery and read the account address.

#include <string>
#include <string_view>

namespace papyrion {

inline constexpr std::string_view kSiteUrlVariable = "PAPYRION_SITE_URL";

struct SiteAddresses {
    // "scheme://host[:port]": the update check, the version history and installers.
    std::string site;
    // The same without one leading "www." of the host: the account, its file
    // list and its stationery files all come from this one host.
    std::string account;

    std::string VersionCheck(std::string_view query) const;
    std::string VersionHistory() const;
    // `path` starts with "/"; characters a URL cannot hold are percent-encoded.
    std::string SiteFile(std::string_view path) const;
    std::string AccountFile(std::string_view path) const;
    std::string LogIn() const;
    // `encoded_address` is EncodeAccountParameter's result; it is
    // percent-encoded here ("+", "/", "=" and the line breaks).
    std::string FileList(std::string_view encoded_address) const;
    std::string CreateAccount() const;
};

// `site_host` is the translation of `ZiviRAVSite`; `override_url` the value of
// PAPYRION_SITE_URL ("" when unset). An override that is not an http(s)
// address with a host is ignored.
SiteAddresses MakeSiteAddresses(std::string_view site_host, std::string_view override_url);
// The same with the variable read from the environment.
SiteAddresses SiteAddressesFromEnvironment(std::string_view site_host);

// "https://WWW.Example.nl" -> "https://Example.nl": one leading "www." of the
// host (any case), never one inside the name.
std::string WithoutLeadingWww(std::string_view base);

// Percent-encodes what a URL path cannot hold, keeping "/".
std::string EncodeUrlPath(std::string_view path);

}  // namespace papyrion
