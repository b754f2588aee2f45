/*
 * Turns a path named by the site into a checked local file name and downloads that file into the
 * data folder. DownloadSiteFile takes the path from an answer text, LocalNameFor checks it against
 * the rules of its kind, and DownloadUrlToFile fetches it with the limits of that kind, letting
 * ContentFits inspect the downloaded bytes before it reports success. A step that fails returns
 * without writing a file of its own. Every start, end and failure goes to the event log when the
 * context has one.
 */
#include "online/download.h"

#include <algorithm>
#include <cctype>
#include <fstream>

#include "platform/text.h"

namespace papyrion {
namespace {

// Files of the program in the data folder that no download may replace.
bool IsOwnFile(const std::string& lower_name) {
    // The caller lowercases the name first, so "Papyrion.INI" also matches.
    static constexpr std::string_view kOwn[] = {
        "papyrion.ini",      "papyrion.ono",   "papyrion.ini.lock", "papyrion_log.csv",
        "translate_cnt.csv", "version10t.txt", "email_model.txt",   "translate.txt"};
    if (std::find(std::begin(kOwn), std::end(kOwn), lower_name) != std::end(kOwn)) return true;
    // The user's mail templates, "Email_user" + country code + ".txt".
    return lower_name.starts_with("email_user");
}

// A version history is accepted only under its exact name. The other kinds go by suffix, so
// "letter.PDF" passes once it is lowercased.
bool HasSuffix(const std::string& lower_name, DownloadKind kind) {
    switch (kind) {
        case DownloadKind::kStationery:
            return lower_name.ends_with(".pdf");
        case DownloadKind::kPackage:
            return lower_name.ends_with(".deb") || lower_name.ends_with(".tar.gz") ||
                   lower_name.ends_with(".tgz");
        case DownloadKind::kVersionHistory:
            return lower_name == "version10t.txt";
    }
    return false;
}

// The version history, and any kind outside the switch, gets the version_history limits.
const HttpLimits& LimitsFor(const OnlineContext& context, DownloadKind kind) {
    switch (kind) {
        case DownloadKind::kStationery:
            return context.limits.stationery;
        case DownloadKind::kPackage:
            return context.limits.package;
        case DownloadKind::kVersionHistory:
            break;
    }
    return context.limits.version_history;
}

void Log(const OnlineContext& context, std::string_view code, const std::string& text) {
    if (context.log_event) context.log_event(code, text);
}

}  // namespace

// A backslash or a control byte anywhere refuses the whole path, not just the name. The name is
// returned in its original case.
std::optional<std::string> LocalNameFor(std::string_view site_path, DownloadKind kind) {
    if (site_path.empty()) return std::nullopt;
    for (const char c : site_path) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\' || byte < 0x20 || byte == 0x7f) return std::nullopt;
    }
    std::size_t start = 0;
    std::string_view segment;
    // The `<=` lets the loop visit the piece after a trailing "/". "update/a.deb" gives the
    // segments "update" and "a.deb", but "stationery/" ends with an empty segment, which is
    // refused below.
    while (start <= site_path.size()) {
        const std::size_t slash = std::min(site_path.find('/', start), site_path.size());
        segment = site_path.substr(start, slash - start);
        if (segment == "." || segment == "..") return std::nullopt;
        start = slash + 1;
    }
    // `segment` is now the last one: the name.
    if (segment.empty() || segment.front() == '.' || segment.size() > 255) return std::nullopt;
    const std::string lower = LowerCaseAscii(segment);
    // "version10t.txt" is on the own-file list itself, so the history kind skips that test and
    // relies on its exact-name check.
    if (kind != DownloadKind::kVersionHistory && IsOwnFile(lower)) return std::nullopt;
    if (!HasSuffix(lower, kind)) return std::nullopt;
    return std::string(segment);
}

bool ContentFits(const std::string& file, DownloadKind kind) {
    std::ifstream in(file, std::ios::binary);
    // gcount gives the bytes actually read, so a short or unreadable file yields few or none, and
    // stationery and packages then fail.
    char head[1024] = {};
    in.read(head, sizeof head);
    const std::string_view bytes(head, static_cast<std::size_t>(in.gcount()));
    switch (kind) {
        case DownloadKind::kStationery:
            // Readers accept the header anywhere in the first kilobyte.
            return bytes.find("%PDF-") != std::string_view::npos;
        case DownloadKind::kPackage:
            // A Debian package is an ar archive whose first member is debian-binary; "\x1f\x8b" is
            // the gzip signature of .tar.gz and .tgz files.
            return bytes.starts_with("!<arch>\ndebian-binary") || bytes.starts_with("\x1f\x8b");
        case DownloadKind::kVersionHistory:
            return true;
    }
    return false;
}

bool DownloadUrlToFile(const OnlineContext& context, const std::string& url,
                       const std::string& local_path, DownloadKind kind, std::string* error) {
    const std::string where = url + ";" + local_path;
    Log(context, "00701I", "Start  download file ;;;" + where);
    HttpRequest request;
    request.url = url;
    request.limits = LimitsFor(context, kind);
    request.cancel = context.cancel;
    // The check gets the path of the side file the client writes, not local_path.
    const HttpResult result = context.http.Download(
        request, local_path,
        [kind](const std::filesystem::path& side) { return ContentFits(side.string(), kind); });
    if (!result.Ok()) {
        if (error != nullptr) {
            *error = result.Answered() ? "the site answered " + std::to_string(result.status)
                                       : result.error;
        }
        Log(context, "00703I", "Failed download file ;;;" + where);
        return false;
    }
    Log(context, "00703I", "End    download file ;;;" + where);
    return true;
}

SiteDownload DownloadSiteFile(const OnlineContext& context, std::string_view text,
                              DownloadKind kind) {
    SiteDownload download;
    // Only the text after the first blank is the path; without a blank, the whole text is. For "X
    // update/a.deb" the path becomes "/update/a.deb", the name "a.deb" and the local file data_dir
    // + "a.deb".
    const std::size_t blank = text.find(' ');
    const std::string path = std::string(TrimSpaceAndControls(
        "/" + std::string(blank == std::string_view::npos ? text : text.substr(blank + 1))));
    // A "/" with one character or less after it names nothing: the result is neither refused nor
    // downloaded.
    if (path.size() <= 2) return download;
    // The substr(1) drops the "/" added above.
    const std::optional<std::string> name = LocalNameFor(path.substr(1), kind);
    if (!name) {
        download.refused = true;
        Log(context, "00703I", "Failed download file ;;;refused name from the site: " + path);
        return download;
    }
    download.name = *name;
    download.local_path = context.data_dir + *name;
    // Stationery comes from the account host, where the session cookie applies; everything else
    // comes from the site.
    const std::string url = kind == DownloadKind::kStationery ? context.site.AccountFile(path)
                                                              : context.site.SiteFile(path);
    download.downloaded = DownloadUrlToFile(context, url, download.local_path, kind);
    return download;
}

}  // namespace papyrion
