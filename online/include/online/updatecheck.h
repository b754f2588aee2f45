#pragma once
// The update check: at most once per run, and no more often than the
// interval the user chose, the site is asked whether a newer version exists.
// Its answer says "up to date" or names an installer package, which is
// downloaded; the program offers it at its end, and only when this run
// downloaded it whole.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/settings.h"
#include "online/download.h"
#include "online/online.h"

namespace papyrion {

// Items of the interval list (setting::kUpdateCheckInterval): "0 ", "7",
// "14", "28", "31" days, then "never" (stored index 5; older files never
// hold it).
inline constexpr int kUpdateIntervalItems = 6;
inline constexpr int kNeverCheckForUpdates = 5;

// Days of an interval item; nullopt for "never". An item that is no number
// ("0 ", none selected) gives 0.
std::optional<int> UpdateIntervalDays(int item_index);

// The local date and time as days since 30 December 1899, rounded to the
// nearest whole day, in 16 bits: the form of setting::kLastUpdateCheck.
int UpdateDayNumber(std::chrono::system_clock::time_point now);

// Whether the check is due: not yet done this run, not "never", and the
// interval passed since the check day. A check day in the future (a clock
// that was set back, a copied settings file) counts as due.
bool UpdateCheckDue(int interval_item, int check_day, int today, bool checked_this_run);

// "&pag=<pages>&fil=<files>&starts=<starts>&versie=DC<build stamp>", blanks
// replaced by "_".
std::string UpdateQuery(std::int64_t pages, std::int64_t files, std::int64_t starts);

struct UpdateAnswer {
    enum class Kind {
        kNone,         // no answer ("?"): the request failed or was too long
        kUpToDate,     // begins with "YOU_W" in any case
        kNothing,      // names no path (2 characters or fewer)
        kPackage,      // names a package this system installs
        kOtherSystem,  // names a Windows installer (.msi, .exe): not downloaded
        kRefused,      // names something else or a path that breaks the rules
    };
    Kind kind = Kind::kNone;
    std::string text;       // the answer, "?" for none
    std::string site_path;  // "/update/papyrion_2.0_amd64.deb"
    std::string name;       // "papyrion_2.0_amd64.deb"
};

// Reads an answer body (nullopt when there was none).
UpdateAnswer ReadUpdateAnswer(const std::optional<std::string>& body);

struct UpdateCheckResult {
    bool answered = false;  // the site gave an answer (the check day moves)
    UpdateAnswer answer;
    std::string status;        // what `Label69` shows (plain text)
    std::string package_path;  // the package downloaded whole by this check
    bool history_downloaded = false;
};

// Downloads the version history, asks the version check and downloads the
// package its answer names. Blocks; run it off the window thread.
UpdateCheckResult CheckForUpdate(const OnlineContext& context, std::string_view query);

// What a run keeps of its check.
struct UpdateRunState {
    bool checked = false;
    std::string status;        // `Label69`: "" until a check ran
    std::string package_path;  // offered at program end when not empty
    std::string package_name;  // the drop window's `NVM`
};

// Read on the window thread before the check: whether it is due and its query.
struct UpdateCheckPlan {
    bool due = false;
    int today = 0;
    std::string query;
};
UpdateCheckPlan PlanUpdateCheck(const SettingsModel& settings, const UpdateRunState& run,
                                std::chrono::system_clock::time_point now);

// Takes a result into the run and the settings: the check day becomes
// `today` only when the site answered.
void ApplyUpdateCheck(SettingsModel& settings, UpdateRunState& run, const UpdateCheckResult& result,
                      int today);

// Whether to ask at program end: a package this run downloaded whole, still there.
bool OfferPackageAtEnd(const UpdateRunState& run);

}  // namespace papyrion
