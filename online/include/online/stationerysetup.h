#pragma once
// The stationery download as the windows and papyrion-cli start it ("Nu
// downloaden", the automatic fetch, the stationery tab's download button):
// the part that talks to the site, which blocks and runs off the window
// thread, and the part that takes the result into the settings, which runs
// on it.

#include <string>
#include <string_view>
#include <vector>

#include "core/settings.h"
#include "online/online.h"
#include "online/stationery.h"

namespace papyrion {

struct StationeryDownloadReport {
    LogInResult login;
    FileList list;
    std::vector<FileDownload> files;
    bool sample_made = false;
    // The first listed file in the data folder when it is a PDF: it becomes
    // the letterhead of a first download.
    std::string first_pdf;
    // The start-up window's activity log of this download, one message a line.
    std::vector<std::string> activity;
    // For `Label4`: the log-in's status when it failed, else "<n> " + the
    // `f5FilesFound` text.
    std::string status;
};

// Log-in (unless the session is), list, download what is newer, and make
// "Sample.pdf" when `make_sample` and the data folder has none.
StationeryDownloadReport DownloadStationery(const OnlineContext& context, AccountSession& session,
                                            std::string_view address, std::string_view password,
                                            bool make_sample, const std::string& picture_file);

// "Nu downloaden" after the download, on the window thread: the set-up
// status becomes "1" once the log-in passed; the first file, when it is a
// PDF, becomes the letterhead on all pages and the stationery is switched on.
// Returns whether the letterhead was set. Throws as IniWrite does.
bool TakeFirstDownload(SettingsModel& settings, const StationeryDownloadReport& report);

}  // namespace papyrion
