/*
 * Runs the stationery download as one step and applies its result to the settings.
 * DownloadStationery logs in when needed, fetches the file list, downloads the files and, when
 * asked, creates the sample overlay once; it records every activity line in its report while
 * passing each one on to the caller. TakeFirstDownload then reads that report: a valid log-in
 * marks the setup step as done, and a usable first PDF becomes the letterhead for all pages.
 */
#include "online/stationerysetup.h"

#include <filesystem>

#include "core/inifile.h"
#include "core/settings_keys.h"
#include "core/text_keys.h"
#include "online/download.h"
#include "online/sampleoverlay.h"

namespace papyrion {

StationeryDownloadReport DownloadStationery(const OnlineContext& caller, AccountSession& session,
                                            std::string_view address, std::string_view password,
                                            bool make_sample, const std::string& picture_file) {
    StationeryDownloadReport report;
    OnlineContext context = caller;
    // The copied context sends each activity line to the report and to the caller's own handler,
    // so every function called below feeds both.
    context.activity = [&caller, &report](const std::string& line) {
        report.activity.push_back(line);
        caller.Activity(line);
    };
    if (!session.LoggedIn()) report.login = AccountLogIn(context, session, address, password);
    if (!session.LoggedIn()) {
        report.status = report.login.status;
        return report;
    }
    // When the session was already logged in no log-in ran here, so the report takes the state
    // from the session and counts the site as reached.
    report.login.state = session.state;
    report.login.reached = true;
    report.list = FetchFileList(context, session, address, password);
    report.status =
        std::to_string(report.list.entries.size()) + " " + context.Text(text::kFilesFound);
    report.files = DownloadListedFiles(context, session, report.list);
    std::error_code error;
    // The sample overlay is made only when it is asked for and no file of that name exists yet.
    if (make_sample &&
        !std::filesystem::exists(context.data_dir + std::string(kSampleOverlayName), error)) {
        report.sample_made =
            CreateSampleOverlay(context.data_dir, picture_file, context.Text(text::kSiteHost));
    }
    // Only the first listed file is tried: it must have a path, not be refused, be a regular file
    // now and pass ContentFits, so a copy found current qualifies as well as a new download.
    if (!report.files.empty() && !report.files.front().local_path.empty() &&
        report.files.front().outcome != FileDownload::Outcome::kRefused &&
        std::filesystem::is_regular_file(report.files.front().local_path, error) &&
        ContentFits(report.files.front().local_path, DownloadKind::kStationery)) {
        report.first_pdf = report.files.front().local_path;
    }
    return report;
}

bool TakeFirstDownload(SettingsModel& settings, const StationeryDownloadReport& report) {
    // Without an "OK" state nothing changes; with it the setup status is set even when no PDF
    // came.
    if (report.login.state != "OK") return false;
    settings.SetValue(setting::kSetupStatus, "1");
    if (report.first_pdf.empty()) return false;
    // Item 1 of the letterhead modes: "Op alle pagina's".
    const std::string all_pages = "1";
    settings.SetValue(setting::kWithStationery, "1");
    settings.SetValue(setting::kLetterheadFile, report.first_pdf);
    settings.SetValue(setting::kLetterheadMode, all_pages);
    IniWrite(settings.File(), setting::kLetterheadFile.section, setting::kLetterheadFile.key,
             report.first_pdf);
    IniWrite(settings.File(), setting::kLetterheadMode.section, setting::kLetterheadMode.key,
             all_pages);
    return true;
}

}  // namespace papyrion
