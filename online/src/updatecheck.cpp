/*
 * Decides when to ask the site for a newer version and reads its answer. PlanUpdateCheck turns the
 * settings into a day number, a due flag and the query text. CheckForUpdate then fetches the
 * version history, asks the version page and classifies the answer, downloading a package when the
 * answer names one, and ApplyUpdateCheck records the outcome in the run state and the settings.
 * Days are counted from the local calendar and kept to their low 16 bits, and OfferPackageAtEnd
 * tells whether a downloaded package is still there to offer.
 */
#include "online/updatecheck.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ctime>
#include <filesystem>

#include "core/runstate.h"
#include "core/settings_keys.h"
#include "core/text_keys.h"
#include "platform/text.h"

namespace papyrion {
namespace {

// Days from 1970-01-01 to a civil date (proleptic Gregorian).
long DaysFromCivil(long year, unsigned month, unsigned day) {
    // Counts the year from March so that a leap day is its last day; January and February belong
    // to the year before.
    year -= month <= 2;
    // An era is a 400-year cycle of 146097 days; subtracting 399 makes the division round down for
    // negative years.
    const long era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(year - era * 400);
    // Day of the year from 1 March: March maps to (153*0+2)/5 = 0, April to (153*1+2)/5 = 31 and
    // January to (153*10+2)/5 = 306.
    const unsigned doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    // Adds the cycle's leap days: one every fourth year, except every hundredth.
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // The last constant moves the zero to the day named in the comment above.
    return era * 146097 + static_cast<long>(doe) - 719468;
}

}  // namespace

// The interval items map to 0, 7, 14, 28 and 31 days; the never item gives nullopt, and any other
// index, such as -1 when nothing is selected, gives 0, which makes the check due at every start.
std::optional<int> UpdateIntervalDays(int item_index) {
    static constexpr int kDays[] = {0, 7, 14, 28, 31};
    if (item_index == kNeverCheckForUpdates) return std::nullopt;
    if (item_index < 0 || item_index >= static_cast<int>(std::size(kDays))) return 0;
    return kDays[item_index];
}

int UpdateDayNumber(std::chrono::system_clock::time_point now) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    // The count comes from the local calendar date minus the count for the base day given to
    // DaysFromCivil, so it changes at local midnight, summer time included.
    const long days = DaysFromCivil(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1),
                                    static_cast<unsigned>(local.tm_mday)) -
                      DaysFromCivil(1899, 12, 30);
    // The time of day is added as a fraction before rounding, so 11:59 (0.4993) keeps the date's
    // number and 12:01 (0.5007) takes the next one.
    const double fraction = (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) / 86400.0;
    // Halves go to the even day, as the stored numbers always have.
    const auto rounded = static_cast<long>(std::nearbyint(static_cast<double>(days) + fraction));
    // Only the low 16 bits are returned, so a count of 65536 becomes 0.
    return static_cast<int>(rounded & 0xFFFF);
}

// A check is due at most once per run and never for the never item; a stored day later than today
// counts as due, as happens after the 16-bit wrap, and otherwise the interval must have passed:
// with 7 days and check day 100, day 106 is not due and day 107 is.
bool UpdateCheckDue(int interval_item, int check_day, int today, bool checked_this_run) {
    if (checked_this_run) return false;
    const std::optional<int> interval = UpdateIntervalDays(interval_item);
    if (!interval) return false;
    if (check_day > today) return true;
    return today >= *interval + check_day;
}

// Sends the three counters and the build stamp as query fields; any blank in the result becomes an
// underscore.
std::string UpdateQuery(std::int64_t pages, std::int64_t files, std::int64_t starts) {
    std::string query = "&pag=" + std::to_string(pages) + "&fil=" + std::to_string(files) +
                        "&starts=" + std::to_string(starts) + "&versie=DC" +
                        std::string(kBuildStamp);
    std::replace(query.begin(), query.end(), ' ', '_');
    return query;
}

UpdateAnswer ReadUpdateAnswer(const std::optional<std::string>& body) {
    UpdateAnswer answer;
    if (!body) {
        answer.text = "?";
        return answer;
    }
    answer.text = *body;
    // An answer starting with "you_w" in any letter case means up to date; substr keeps this valid
    // for answers shorter than five characters.
    if (LowerCaseAscii(std::string_view(*body).substr(0, 5)) == "you_w") {
        answer.kind = UpdateAnswer::Kind::kUpToDate;
        return answer;
    }
    const std::size_t blank = body->find(' ');
    // The path is what follows the first blank, or the whole answer when there is none; a slash is
    // put in front, and blanks and control characters at both ends are trimmed.
    const std::string rest = blank == std::string::npos ? *body : body->substr(blank + 1);
    const std::string path(TrimSpaceAndControls("/" + rest));
    // "" gives "/" and "x" gives "/x"; a path this short means the site named nothing.
    if (path.size() <= 2) {
        answer.kind = UpdateAnswer::Kind::kNothing;
        return answer;
    }
    answer.site_path = path;
    answer.name = path.substr(path.rfind('/') + 1);
    const std::string lower = LowerCaseAscii(answer.name);
    // Names ending in .msi or .exe, in any letter case, are versions for another system and are
    // not downloaded here.
    if (lower.ends_with(".msi") || lower.ends_with(".exe")) {
        answer.kind = UpdateAnswer::Kind::kOtherSystem;
    } else if (LocalNameFor(path.substr(1), DownloadKind::kPackage)) {
        answer.kind = UpdateAnswer::Kind::kPackage;
    } else {
        answer.kind = UpdateAnswer::Kind::kRefused;
    }
    return answer;
}

// Fetches the version history and the version answer independently; only an answer that arrived
// sets answered, which lets ApplyUpdateCheck store the day.
UpdateCheckResult CheckForUpdate(const OnlineContext& context, std::string_view query) {
    UpdateCheckResult result;
    // The history is shown by the configuration window; its failure is not
    // the check's.
    result.history_downloaded =
        DownloadUrlToFile(context, context.site.VersionHistory(),
                          context.data_dir + "version10t.txt", DownloadKind::kVersionHistory);

    HttpRequest request;
    request.url = context.site.VersionCheck(query);
    request.limits = context.limits.version_answer;
    request.cancel = context.cancel;
    const HttpResult reply = context.http.Get(request);
    std::optional<std::string> body;
    if (reply.Ok()) body = reply.body;
    // answered is false after any failed request; ReadUpdateAnswer then gives kNone with "?" as
    // its text.
    result.answered = body.has_value();
    result.answer = ReadUpdateAnswer(body);

    switch (result.answer.kind) {
        case UpdateAnswer::Kind::kUpToDate:
            result.status = context.Text(text::kUpToDate);
            break;
        case UpdateAnswer::Kind::kOtherSystem:
            result.status = context.Text(text::kNewVersionOnSite) + " " + result.answer.name;
            break;
        case UpdateAnswer::Kind::kPackage: {
            result.status = result.answer.text;
            const SiteDownload download =
                DownloadSiteFile(context, result.answer.text, DownloadKind::kPackage);
            // Only a completed download sets package_path, which ApplyUpdateCheck and
            // OfferPackageAtEnd test.
            if (download.downloaded) result.package_path = download.local_path;
            break;
        }
        case UpdateAnswer::Kind::kRefused:
            result.status = result.answer.text;
            if (context.log_event) {
                context.log_event("00703I", "Failed download file ;;;refused name from the site: " +
                                                result.answer.site_path);
            }
            break;
        case UpdateAnswer::Kind::kNone:
        case UpdateAnswer::Kind::kNothing:
            result.status = result.answer.text;
            break;
    }
    return result;
}

UpdateCheckPlan PlanUpdateCheck(const SettingsModel& settings, const UpdateRunState& run,
                                std::chrono::system_clock::time_point now) {
    UpdateCheckPlan plan;
    plan.today = UpdateDayNumber(now);
    plan.due = UpdateCheckDue(settings.ItemIndex(setting::kUpdateCheckInterval),
                              static_cast<int>(settings.Number(setting::kLastUpdateCheck)),
                              plan.today, run.checked);
    plan.query = UpdateQuery(settings.Number(setting::kPagesCreated),
                             settings.Number(setting::kFilesCreated),
                             settings.Number(setting::kProgramStarts));
    return plan;
}

void ApplyUpdateCheck(SettingsModel& settings, UpdateRunState& run, const UpdateCheckResult& result,
                      int today) {
    // The run counts as checked even when the site did not answer, so no second check follows in
    // the same run; the day is stored only for an answer, so a failed check is due again at the
    // next start.
    run.checked = true;
    run.status = result.status;
    if (result.answered) settings.SetNumber(setting::kLastUpdateCheck, today);
    if (!result.package_path.empty()) {
        run.package_path = result.package_path;
        run.package_name = result.answer.name;
    }
}

// The package is offered only while its path still names a regular file.
bool OfferPackageAtEnd(const UpdateRunState& run) {
    std::error_code error;
    return !run.package_path.empty() && std::filesystem::is_regular_file(run.package_path, error);
}

}  // namespace papyrion
