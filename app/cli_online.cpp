/*
 * Runs the two online commands of papyrion-cli after the same start-up that a processing run uses.
 * RunOnlineCommands builds the run state, the translation table and an OnlineContext over a curl
 * HTTP client. It then calls CheckUpdate and then FetchStationery, each only when its flag is set.
 * Both print tab-separated result lines to standard output and return 0 or 1; any 1 makes the
 * overall status 1, and EndProgram runs before standard output is flushed.
 */
#include "cli_online.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/restart.h"
#include "core/runstate.h"
#include "core/settings_keys.h"
#include "core/text_keys.h"
#include "core/translation.h"
#include "online/stationerysetup.h"
#include "online/updatecheck.h"
#include "platform/httpclient_curl.h"

namespace papyrion {
namespace {

// The password is read from the environment, never from an argument: every
// user of the machine can read a process's arguments.
constexpr const char* kPasswordVariable = "PAPYRION_SITE_PASSWORD";

// Plans with a fresh UpdateRunState and the current time, asks the site, and applies the answer to
// the settings. It then prints the status line and, when a package was downloaded, its path. The
// exit status depends only on whether the site answered, not on whether a newer version exists.
int CheckUpdate(const OnlineContext& context, SettingsModel& settings) {
    UpdateRunState run;
    // Asked for by hand, so the interval does not hold it back.
    const UpdateCheckPlan plan = PlanUpdateCheck(settings, run, std::chrono::system_clock::now());
    const UpdateCheckResult result = CheckForUpdate(context, plan.query);
    ApplyUpdateCheck(settings, run, result, plan.today);
    std::printf("%s\n", run.status.c_str());
    if (!run.package_path.empty()) std::printf("downloaded\t%s\n", run.package_path.c_str());
    return result.answered ? 0 : 1;
}

int FetchStationery(const OnlineContext& context, const SettingsModel& settings,
                    const std::string& email, UserInterface& ui) {
    // The --email value wins over the saved account address; with neither, the site is never
    // contacted.
    const std::string address = email.empty() ? settings.Value(setting::kAccountEmail) : email;
    if (address.empty()) {
        ui.ShowError("no account address: give --email or save one in the start-up window");
        return 1;
    }
    std::string password;
    // The environment variable wins even when it is set to an empty string. The saved password is
    // used only when remembering it is switched on; otherwise the password stays empty.
    if (const char* value = std::getenv(kPasswordVariable); value != nullptr) {
        password = value;
    } else if (settings.IsYes(setting::kRememberPassword)) {
        password = PasswordFromStoredForm(settings.Value(setting::kPassword));
    }
    AccountSession session;
    const StationeryDownloadReport report =
        DownloadStationery(context, session, address, password, false, std::string());
    // Without a logged-in session the report's status is the error shown, and no file lines are
    // printed.
    if (!session.LoggedIn()) {
        ui.ShowError(report.status);
        return 1;
    }
    int status = 0;
    if (!report.list.message.empty()) {
        ui.ShowMessage(report.list.message);
        // An account without files is an answer; a list that could not be had is not.
        if (report.list.message == context.Text(text::kSiteNotAvailable)) status = 1;
    }
    // Each file gives one line whose first field names its outcome. Failed and refused files set
    // the status to 1, but the loop still reports the remaining files.
    for (const FileDownload& file : report.files) {
        switch (file.outcome) {
            case FileDownload::Outcome::kDownloaded:
                std::printf("downloaded\t%s\n", file.local_path.c_str());
                break;
            case FileDownload::Outcome::kCurrent:
                std::printf("current\t%s\n", file.local_path.c_str());
                break;
            case FileDownload::Outcome::kFailed:
                std::printf("failed\t%s\t%s\n", file.local_path.c_str(), file.error.c_str());
                status = 1;
                break;
            case FileDownload::Outcome::kRefused:
                std::printf("refused\t%s\n", file.name.c_str());
                status = 1;
                break;
        }
    }
    return status;
}

}  // namespace

int RunOnlineCommands(const CliOptions& options, UserInterface& ui) {
    // The translate hook has to exist before RunState, which in turn comes before the table. Until
    // table_ref is set after the table is built, every lookup yields kMissingText.
    TranslationTable* table_ref = nullptr;
    RunHooks hooks;
    hooks.translate = [&table_ref](std::string_view keyword) {
        return table_ref ? table_ref->Translate(keyword) : std::string(kMissingText);
    };
    RunState state(ProgramFolder(), hooks);
    if (!state.RunStartup(ui)) return 1;
    SettingsModel& settings = state.Settings();
    TranslationTable table(
        state.ProgramFolder(), settings.LoadDropWindowCountry(), ui,
        [&settings](const std::string& code) { settings.StoreDropWindowCountry(code); });
    table_ref = &table;

    CurlHttpClient http;
    OnlineContext context{http,
                          SiteAddressesFromEnvironment(table.Translate(text::kSiteHost)),
                          state.Dir(),
                          [&table](std::string_view keyword) { return table.Translate(keyword); },
                          [&state](std::string_view code, std::string_view text) {
                              state.Log().LogEvent(code, text);
                          },
                          OnlineLimits::Defaults(),
                          nullptr,
                          {}};
    int status = 0;
    // When both flags are given, both commands run; a failed update check does not stop the
    // stationery download.
    if (options.check_update && CheckUpdate(context, settings) != 0) status = 1;
    if (options.fetch_stationery && FetchStationery(context, settings, options.email, ui) != 0) {
        status = 1;
    }
    state.EndProgram(ui);
    std::fflush(stdout);
    return status;
}

}  // namespace papyrion
