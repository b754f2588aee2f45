/*
 * Decides from the start count and the country code whether one of a fixed set of poll pages is
 * due and, if the user agrees, opens that page in the browser. PollPage is the pure lookup.
 * PollPrompt reads both values from the settings, builds the question from three text keys around
 * the count, and opens the page only on Yes.
 */
#include "pollprompt.h"

#include "core/settings_keys.h"
#include "ui/desktopservices.h"
#include "ui/program.h"

namespace papyrion::ui {
namespace {

constexpr std::string_view kPollPages[] = {
    "/Papyrion/vraag1_04/", "/Papyrion/vraag2_11/", "/Papyrion/vraag3_19/", "/Papyrion/vraag4_23/",
    "/Papyrion/vraag5_30/", "/Papyrion/vraag6_37/", "/Papyrion/vraag7_42/"};

}  // namespace

std::optional<std::string_view> PollPage(std::int64_t start_count, std::string_view country) {
    if (country != "031") return std::nullopt;
    // A page ends in the count with two digits at least and "/".
    std::string ending = std::to_string(start_count);
    // Single digits get a leading zero, so count 4 gives "04/" and matches "/Papyrion/vraag1_04/".
    // A count of three or more digits gives an ending of four or more characters, which the
    // three-character tail below can never equal, so it finds nothing.
    if (ending.size() == 1) ending.insert(0, "0");
    ending += "/";
    std::optional<std::string_view> found;
    for (const std::string_view page : kPollPages) {
        // Only the last three characters of a page are compared.
        if (page.size() >= 3 && page.substr(page.size() - 3) == ending) found = page;
    }
    return found;
}

void PollPrompt(Program& program) {
    const SettingsModel& settings = program.State().Settings();
    const std::int64_t starts = settings.Number(setting::kProgramStarts);
    const auto page = PollPage(starts, settings.Value(setting::kCountryCode));
    if (!page) return;
    const QString question = program.Tr("pollvraag1") + QString::number(starts) +
                             program.Tr("pollvraag2") + QStringLiteral("\n") +
                             program.Tr("pollvraag3");
    if (!program.Ui().AskYesNo(question.toStdString())) return;
    program.Desktop().browser->Open("http://" + program.Tr("ZiviRAVSite").toStdString() +
                                    std::string(*page));
}

}  // namespace papyrion::ui
