#pragma once
// Downloads from the site into the application data folder, and the rules a
// name from the site must pass before it becomes a local file.

#include <optional>
#include <string>
#include <string_view>

#include "online/online.h"

namespace papyrion {

enum class DownloadKind {
    kStationery,      // a PDF
    kPackage,         // an installer package (.deb, or a .tar.gz/.tgz tarball)
    kVersionHistory,  // "version10t.txt"
};

// The file name `site_path` is stored under, or nullopt when it is refused:
// the path may hold no "\", no control characters and no "." or ".."
// segment; its last segment must be a plain name (no leading ".", at most
// 255 bytes) ending in ".pdf" (stationery) or a package suffix, and none of
// the program's own files.
std::optional<std::string> LocalNameFor(std::string_view site_path, DownloadKind kind);

// Whether the bytes of `file` are what `kind` promises (a PDF header, a
// Debian package or gzip signature); a site's error page is neither.
bool ContentFits(const std::string& file, DownloadKind kind);

// Downloads `url` to `local_path`, logging "00701I" before and "00703I"
// after ("End    download file" or, on every failure, "Failed download
// file"). A failure leaves the old file and its time as they were. Returns
// whether the file was downloaded whole.
bool DownloadUrlToFile(const OnlineContext& context, const std::string& url,
                       const std::string& local_path, DownloadKind kind,
                       std::string* error = nullptr);

struct SiteDownload {
    std::string name;        // "" when the path was too short or refused
    std::string local_path;  // data folder + name
    bool refused = false;    // a name that broke the rules (logged)
    bool downloaded = false;
};

// `text` is an answer whose part after the first blank (the whole text when
// it has none) is a path on the site: "/" + that part, trimmed, when longer
// than 2 characters, is downloaded from the site into the data folder.
SiteDownload DownloadSiteFile(const OnlineContext& context, std::string_view text,
                              DownloadKind kind);

}  // namespace papyrion
