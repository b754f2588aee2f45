/*
 * Drives one run over the queued input list. Each file is converted to PDF when it is not one,
 * stamped with stationery in a side folder and published under its output name, then printed or
 * mailed according to the action code and settings. ProcessInputList calls ProcessEntry, which
 * leads to WriteOutput, and then HandOff for every file, and calls FinishRun once at the end,
 * which sends the collected all-in-one mail. The counters, the outcomes_ list, the written_ names
 * and the swept_ folders belong to one run and are reset at its start.
 */
#include "processing/processingrun.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <system_error>

#include "core/text_keys.h"
#include "delivery/mailcomposition.h"
#include "platform/text.h"
#include "processing/conversion.h"
#include "processing/output_file.h"
#include "processing/pagerules.h"

namespace papyrion {
namespace fs = std::filesystem;

namespace {

constexpr int kNo = 0;   // "Nee" in the yes/no boxes listed "Nee", "Ja"
constexpr int kYes = 1;  // "Ja" there; in the boxes listed "Ja", "Nee" it is "Nee"

// Appended to a PDF input's name minus its last four characters: "scan.pdf" becomes
// "scan_output.pdf".
constexpr std::string_view kOutputSuffix = "_output.pdf";
constexpr std::string_view kOutputMarker = "_output";
// Waited after every print hand-off through hand_offs.sleep, whether or not the print succeeded.
constexpr std::chrono::milliseconds kPauseAfterPrint{1000};

bool Exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

// Matched case-insensitively against the whole entry. A non-PDF file in neither list gets no
// converter and fails as a failed conversion.
constexpr std::array<std::string_view, 5> kDocumentEndings = {".DOC", ".DOCX", ".RTF", ".TXT",
                                                              ".ODT"};
constexpr std::array<std::string_view, 5> kSpreadsheetEndings = {".CSV", ".XLS", ".XLSX", ".XLSB",
                                                                 ".ODS"};

bool EndsWithAnyNoCase(std::string_view text, const std::array<std::string_view, 5>& endings) {
    return std::any_of(endings.begin(), endings.end(),
                       [text](std::string_view e) { return EndsWithNoCase(text, e); });
}

// Drops a four-character ending such as ".pdf"; a text of four characters or fewer gives "".
std::string WithoutLastFour(const std::string& text) {
    return text.size() <= 4 ? std::string() : text.substr(0, text.size() - 4);
}

// Equal strings, or two paths that name the same file. An error, such as a missing file, counts as
// different.
bool SamePath(const std::string& a, const std::string& b) {
    std::error_code ec;
    return a == b || fs::equivalent(a, b, ec);
}

}  // namespace

// (file_counter + 1) * 100 / total, rounded half to even in 64-bit arithmetic. Counter 0 of 8
// gives 100/8 = 12 remainder 4; twice the remainder equals 8 and 12 is even, so 12. Counter 2 of 8
// gives 37 remainder 4; 37 is odd, so 38.
int RunPercent(int file_counter, int total) {
    if (total <= 0) return 0;
    const long long numerator = (static_cast<long long>(file_counter) + 1) * 100;
    long long quotient = numerator / total;
    const long long twice_rest = 2 * (numerator % total);
    if (twice_rest > total || (twice_rest == total && quotient % 2 == 1)) ++quotient;
    return static_cast<int>(quotient);
}

// Cycles through 1..99: 98 goes to 99, and 99 goes back to 1.
int NextActivityPosition(int position) { return position + 1 >= 100 ? 1 : position + 1; }

// Removes every "_output", in any case, from the file name only, searching again after each cut:
// "Report_OUTPUT_output.pdf" becomes "Report_output.pdf" and then "Report.pdf". Folder names keep
// theirs.
std::string WithoutOutputMarker(const std::string& output) {
    const fs::path path(output);
    std::string name = path.filename().string();
    const std::string marker = UpperCaseAscii(kOutputMarker);
    for (std::size_t at = UpperCaseAscii(name).find(marker); at != std::string::npos;
         at = UpperCaseAscii(name).find(marker)) {
        name.erase(at, kOutputMarker.size());
    }
    return path.has_parent_path() ? (path.parent_path() / name).string() : name;
}

ProcessingRun::ProcessingRun(RunServices services) : services_(std::move(services)) {
    // The composition calls back into this object on each tick, so it must not tick after the run
    // is gone.
    services_.composition.SetActivityTick([this] { ActivityTick(); });
}

std::string ProcessingRun::Tr(std::string_view keyword) const {
    return services_.translate ? services_.translate(keyword) : std::string(keyword);
}

int ProcessingRun::Item(SettingKey key) const { return services_.settings.ItemIndex(key); }

// Maps a setting's item index to its listed word; an index outside the list gives "".
std::string ProcessingRun::ItemText(SettingKey key,
                                    std::initializer_list<std::string_view> items) const {
    const int index = Item(key);
    if (index < 0 || index >= static_cast<int>(items.size())) return std::string();
    return std::string(*(items.begin() + index));
}

void ProcessingRun::ActivityTick() {
    activity_position_ = NextActivityPosition(activity_position_);
    services_.ui.ActivityTick();
    // The bar gets the new position after the UI has had its own tick.
    if (services_.display.activity_bar) services_.display.activity_bar(activity_position_, true);
}

void ProcessingRun::AddOutputEntry(const std::string& path) {
    outputs_.Add(path);
    ShowOutputCount();
}

bool ProcessingRun::RemoveOutputEntry(const std::string& path) {
    if (!outputs_.Remove(path)) return false;
    ShowOutputCount();
    return true;
}

void ProcessingRun::ShowOutputCount() {
    if (services_.display.output_list_caption) {
        services_.display.output_list_caption(Tr(text::kOutputListBefore) +
                                              std::to_string(outputs_.Size()) +
                                              Tr(text::kOutputListAfter));
    }
}

// Logs two events for each file, one for the stationery settings and one for the processing
// settings. Item indexes appear as the words of their boxes.
void ProcessingRun::TraceSettings() {
    const SettingsModel& settings = services_.settings;
    // Index 0 is logged as the first word, and any other index as the second.
    const std::string placement =
        Item(setting::kStationeryPlacement) == 0 ? "Voorgrond " : "Achtergrond ";
    const std::string letterhead_mode =
        ItemText(setting::kLetterheadMode,
                 {"Geen", "Op alle pagina's", "Op eerste pagina", "Kies paginareeks"});
    const std::string continuation_mode =
        ItemText(setting::kContinuationMode,
                 {"Geen", "Op alle pagina's", "Op pagina 2  tot einde", "Kies paginareeks"});
    services_.log.LogEvent(
        "00977I", "Setting overlay-s;;;" + placement + letterhead_mode + " " +
                      " pag=" + settings.Value(setting::kLetterheadPage) + " " +
                      page_files_.letterhead + ";" + placement + continuation_mode + " " + "pag=" +
                      settings.Value(setting::kContinuationPage) + " " + page_files_.continuation);

    // The boxes list their words in opposite orders, so the same index needs the lambda that
    // matches its box.
    const auto no_yes = [this](SettingKey key) { return ItemText(key, {"Nee", "Ja"}); };
    const auto yes_no = [this](SettingKey key) { return ItemText(key, {"Ja", "Nee"}); };
    services_.log.LogEvent(
        "00978I", "Setting verwerking;;;Overschrijf origineel=" + no_yes(setting::kOverwriteInput) +
                      " Archiefmap=" + no_yes(setting::kArchiveOutputs) + " " +
                      settings.Value(setting::kArchiveFolder) +
                      ";Email allinone=" + no_yes(setting::kAllInOneMail) +
                      " EmailTemplate=" + yes_no(setting::kUseMailTemplate) +
                      " Output Opslaan=" + yes_no(setting::kDirectSave) +
                      " Directprint=" + no_yes(setting::kDirectPrint) +
                      " Email-File=" + no_yes(setting::kDirectMail) + ";;;");
}

void ProcessingRun::ShowCountsOnButton() {
    if (!services_.display.button_caption) return;
    // Shows the files finished so far, the total and the pages of all produced outputs.
    services_.display.button_caption(Tr(text::kWorkDone) + std::to_string(file_counter_) +
                                     Tr(text::kOf) + " " + std::to_string(total_) + " " +
                                     Tr(text::kFiles) + ", " + Tr(text::kPages) + ":" +
                                     std::to_string(pages_done_));
}

void ProcessingRun::ShowProgress(int percent) {
    ShowCountsOnButton();
    services_.ui.ShowStatus(1, std::to_string(percent) + "% " + std::to_string(file_counter_) +
                                   Tr(text::kOf) + std::to_string(total_) + " " + Tr(text::kFiles) +
                                   ", " + Tr(text::kPages) + ":" + std::to_string(pages_done_));
    services_.ui.ShowStatus(2, inputs_.Front());
}

void ProcessingRun::ProcessInputList() {
    // A call made while a run is in progress returns at once. Done clears the flag on every exit,
    // including an exception.
    if (running_) return;
    running_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{running_};
    // The per-run collections start empty, so FinishRun and FreeName see only this run's files.
    services_.mail_collection.Clear();
    outcomes_.clear();
    written_.clear();
    swept_.clear();
    // The progress bar's maximum: the selected file count when one is set, else the queue size
    // minus one.
    const int maximum =
        selected_file_count_ != 0 ? selected_file_count_ : static_cast<int>(inputs_.Size()) - 1;
    if (services_.hand_offs.refresh_stationery_tab) {
        // The stationery pages and their problems are read once per run, before the first file.
        page_files_ = services_.hand_offs.refresh_stationery_tab();
    }
    if (services_.display.activity_bar) services_.display.activity_bar(activity_position_, true);
    total_ = static_cast<int>(inputs_.Size());
    file_counter_ = 0;
    pages_done_ = 0;

    // Always works on the front entry, which is removed only after its hand-off. Entries added
    // meanwhile are processed in the same loop.
    while (!inputs_.Empty()) {
        // Files dropped during the run join it; the percentage stays below 100.
        total_ = std::max(total_, file_counter_ + static_cast<int>(inputs_.Size()));
        const auto start = services_.clock();
        const int percent = RunPercent(file_counter_, total_);
        services_.log.MarkNow();
        services_.log.LogEvent("00600i", "Start verwerking bestand;;;" + inputs_.Front());
        TraceSettings();
        ShowProgress(percent);
        if (services_.display.progress) services_.display.progress(file_counter_, maximum);

        Current current;
        FileOutcome outcome;
        outcome.input = inputs_.Front();
        // A failure still lets the loop check whether an output exists, so the outcome records
        // what is really on disk.
        const std::string failure = ProcessEntry(current, outcome);
        if (!failure.empty()) Fail(outcome, failure);
        outcome.produced = !current.output.empty() && Exists(current.output);
        if (outcome.produced) {
            outcome.output = current.output;
            pages_done_ += outcome.pages;
        }

        services_.ui.ShowStatus(2, "");
        const auto elapsed = services_.clock() - start;
        services_.log.LogEvent(
            "00602i", "Eind verwerking bestand;;" + ElapsedField(elapsed) + ";" + inputs_.Front());
        if (outcome.produced) {
            // Only a produced output is handed off; its failure is appended to the same outcome.
            const std::string hand_off_failure = HandOff(current.output);
            if (!hand_off_failure.empty()) Fail(outcome, hand_off_failure);
        }
        outcomes_.push_back(outcome);
        // Removal comes last, so FreeName's check inputs_.Contains has treated this entry as taken
        // throughout.
        inputs_.RemoveFront();
        ++file_counter_;
    }
    // The button ends on what the run did, not on the count before its last file.
    ShowCountsOnButton();
    FinishRun();
}

// Conversion, stamping and placement of entry 0. "" when the output stands
// under its name, else why the file stopped (nothing of it was written).
std::string ProcessingRun::ProcessEntry(Current& current, FileOutcome& outcome) {
    current.entry = inputs_.Front();
    // Any entry not ending in "PDF", in any case, is treated as an office file to convert.
    current.office = !EndsWithNoCase(current.entry, "PDF");
    if (!current.office) {
        current.source = current.entry;
        return WriteOutput(current, outcome);
    }
    // The converted file lives in the run's work folder, or in a hidden
    // folder beside the input: never where it could replace a user's file.
    std::optional<SideFolder> side;
    // Converted files go to the run's work folder; a side folder beside the input is used only
    // when there is none.
    std::string folder = services_.work_folder;
    if (folder.empty()) {
        side.emplace(current.entry);
        if (!side->Ok()) return Tr(text::kOutputNotWritable) + current.entry;
        folder = fs::path(side->File()).parent_path().string();
    }
    const bool document = EndsWithAnyNoCase(current.entry, kDocumentEndings);
    const bool spreadsheet = EndsWithAnyNoCase(current.entry, kSpreadsheetEndings);
    // Named after the file's position in the run, so two inputs of one run never share a converted
    // name.
    const std::string target =
        (fs::path(folder) /
         ("converted-" + std::to_string(file_counter_ + 1) + (document ? ".PDF" : ".pdf")))
            .string();
    // The converted file is deleted on every return, after WriteOutput has stamped it into the
    // output.
    struct RemoveAtEnd {
        std::string file;
        ~RemoveAtEnd() {
            std::error_code ec;
            fs::remove(file, ec);
        }
    } converted_file{target};
    {
        // A leftover of the same name is removed first, so the Exists check below cannot pass on
        // an old file.
        std::error_code ec;
        fs::remove(target, ec);
    }
    const RunHandOffs& hand_offs = services_.hand_offs;
    std::string made;
    if (document && hand_offs.convert_document) {
        made = hand_offs.convert_document(current.entry, target);
    } else if (spreadsheet && hand_offs.convert_spreadsheet) {
        made = hand_offs.convert_spreadsheet(current.entry, target);
    }
    // A file that did not become a PDF stops here: the stamping would only
    // refuse it a second time.
    if (made.empty() || SamePath(made, current.entry) || !EndsWithNoCase(made, ".PDF") ||
        !Exists(made)) {
        services_.log.LogEvent("07600E", "conversion failed or invalid suffix;;;" + current.entry);
        return Tr(text::kConversionFailed) + current.entry;
    }
    // The converted file becomes the source, while entry stays the original for naming,
    // permissions and the input check.
    current.source = made;
    return WriteOutput(current, outcome);
}

// The name the output is meant to have, before any clash is resolved.
std::string ProcessingRun::OutputName(const Current& current) const {
    // The archive is used only when the setting says yes and the archive folder exists; otherwise
    // the output stays beside its input.
    const bool archive = Item(setting::kArchiveOutputs) == kYes;
    std::error_code ec;
    const std::string archive_folder = services_.settings.ArchiveFolder().string();
    const bool into_archive = archive && fs::is_directory(archive_folder, ec);
    if (!current.office) {
        // Overwriting means the output name is the input's own.
        if (Item(setting::kOverwriteInput) == kYes) return current.entry;
        const std::string output = WithoutLastFour(current.entry) + std::string(kOutputSuffix);
        return into_archive ? ArchiveTarget(archive_folder, output) : output;
    }
    const bool document = EndsWithAnyNoCase(current.entry, kDocumentEndings);
    // For an archived converted file, the suffix is added for ArchiveTarget, and then every
    // "_output" is stripped from the resulting file name.
    const std::string pdf =
        document ? DocumentPdfNameFor(current.entry) : PdfNameFor(current.entry);
    if (!into_archive) return pdf;
    return WithoutOutputMarker(
        ArchiveTarget(archive_folder, WithoutLastFour(pdf) + std::string(kOutputSuffix)));
}

// Why the inputs cannot get the stationery the settings ask for; "" when they can.
std::string ProcessingRun::StationeryProblem() const {
    // A problem counts only when stamping is on and the mode of that page is above 0.
    if (!services_.settings.Checked(setting::kWithStationery)) return std::string();
    if (Item(setting::kLetterheadMode) > 0 && !page_files_.letterhead_problem.empty()) {
        return page_files_.letterhead_problem;
    }
    if (Item(setting::kContinuationMode) > 0 && !page_files_.continuation_problem.empty()) {
        return page_files_.continuation_problem;
    }
    return std::string();
}

// Stamps the source into a hidden folder beside the output's place and gives
// the result its name in one rename, so the name never shows an unstamped
// or half-written file.
std::string ProcessingRun::WriteOutput(Current& current, FileOutcome& outcome) {
    SettingsModel& settings = services_.settings;
    // Checked again here because the entry may have gone since it was queued.
    if (!Exists(current.entry)) return Tr(text::kInputMissing) + current.entry;
    const std::string problem = StationeryProblem();
    if (!problem.empty()) return problem;

    // Only PDF inputs are overwritten; converted files always get a new name.
    const bool overwrite = !current.office && Item(setting::kOverwriteInput) == kYes;
    // The input's owner, group and mode are read before writing and later given to the published
    // output.
    const std::optional<FileAccess> access = AccessOf(current.entry);
    if (!access) return Tr(text::kInputMissing) + current.entry;
    std::string target = OutputName(current);
    if (overwrite) {
        // Replacing keeps the owner; a file the user may not write, or whose
        // owner could not be kept, stays as it is.
        if (!WritableByItsBits(current.entry) ||
            (access->owner != ::geteuid() && ::geteuid() != 0)) {
            return Tr(text::kNotOverwritten) + current.entry;
        }
    } else {
        const std::string wanted = target;
        // A name is taken when it is the input, any queued input, an output already written this
        // run, or an existing path, dangling symlinks included, that does not end in
        // "_output.pdf".
        target = FreeName(wanted, [this, &current](const std::string& name) {
            if (SamePath(name, current.entry) || inputs_.Contains(name)) return true;
            for (const std::string& written : written_) {
                if (SamePath(written, name)) return true;
            }
            std::error_code ec;
            if (!fs::exists(fs::symlink_status(name, ec))) return false;
            // An earlier run's output may be replaced by this run's; any other
            // file is the user's and stays.
            return !EndsWithNoCase(fs::path(name).filename().string(), kOutputSuffix);
        });
        // The user is told when the output ends up under another name than the wanted one.
        if (target != wanted)
            services_.ui.ShowMessage(Tr(text::kOutputNameTaken) + wanted + " -> " + target);
    }

    const std::string target_folder = fs::path(target).parent_path().string();
    // Each target folder is swept of stale side folders at most once per run.
    if (std::find(swept_.begin(), swept_.end(), target_folder) == swept_.end()) {
        SideFolder::RemoveStale(target_folder);
        swept_.push_back(target_folder);
    }
    // Destroyed when this method returns, which removes the side folder and anything still left in
    // it.
    SideFolder side(target);
    if (!side.Ok()) return Tr(text::kOutputNotWritable) + target;
    const StationeryPages stationery{
        page_files_.letterhead,
        PageRuleText(StationeryKind::Letterhead, Item(setting::kLetterheadMode),
                     settings.Value(setting::kLetterheadPages)),
        page_files_.continuation,
        PageRuleText(StationeryKind::Continuation, Item(setting::kContinuationMode),
                     settings.Value(setting::kContinuationPages))};
    // With stamping off, Compose gets no stationery.
    const bool stamp = settings.Checked(setting::kWithStationery);
    const ComposeResult composed = services_.composition.Compose(
        current.source, services_.input_password, stamp ? &stationery : nullptr, side.File());
    if (!composed.written) return composed.failure;
    outcome.pages = composed.pages;
    // Lets the UI handle waiting events before the publish.
    services_.ui.ProcessPendingMessages();

    // These log events only tell the three cases apart; nothing is deleted here.
    if (overwrite) {
        services_.log.LogEvent("00902I", "Delete before rename;;;" + side.File() + ";" + target);
    } else if (current.office && Item(setting::kArchiveOutputs) == kYes) {
        services_.log.LogEvent("00904I",
                               "Delete before overschijf input;;;" + side.File() + ";" + target);
    } else if (current.office) {
        services_.log.LogEvent("00903I",
                               "Delete before rename file exist;;;" + side.File() + ";" + target);
    }
    // The owner is kept only when overwriting. A new output gets the input's mode with the
    // process's own owner.
    const std::string error = PublishFile(side.File(), target, *access, overwrite);
    if (!error.empty()) return Tr(text::kOutputNotWritable) + target + " (" + error + ")";
    if (overwrite) {
        services_.log.LogEvent("00577i", "Renamed to input name;;;" + side.File() + ";" + target);
    } else if (current.office) {
        services_.log.LogEvent(Item(setting::kArchiveOutputs) == kYes ? "00579i" : "00578i",
                               "Renamed to input name;;;" + side.File() + ";" + target);
    }
    current.output = target;
    // Recorded so that FreeName hands out this name to no later file of the run.
    written_.push_back(target);
    // Counted once the file stands under its name.
    settings.AddToNumber(setting::kFilesCreated, 1);
    settings.AddToNumber(setting::kPagesCreated, composed.pages);
    AddOutputEntry(target);
    return std::string();
}

void ProcessingRun::Fail(FileOutcome& outcome, const std::string& reason) {
    // Reasons are joined with "; ", so one outcome can hold a processing failure and a hand-off
    // failure together.
    if (!outcome.failure.empty()) outcome.failure += "; ";
    outcome.failure += reason;
    services_.ui.ShowMessage(reason);
    services_.log.LogEvent("00605E", "Verwerking mislukt;;;" + outcome.input + ";" + reason);
}

std::string ProcessingRun::Mail(const std::string& output, bool discard_when_mailed) {
    // Without a mail hook, the output counts as handed off.
    if (!services_.hand_offs.mail_output_file) return std::string();
    // An output that did not get into a message is kept, not discarded.
    if (!services_.hand_offs.mail_output_file(output)) return Tr(text::kNotMailed) + output;
    // A mailed output is added to temp_files only when the caller asks for it to be discarded.
    if (discard_when_mailed) services_.temp_files.Add(output);
    return std::string();
}

// "" when the output went where the action sends it. A failed print or mail
// never discards the output.
std::string ProcessingRun::HandOff(const std::string& output) {
    const RunHandOffs& hand_offs = services_.hand_offs;
    const bool all_in_one = Item(setting::kAllInOneMail) == kYes;
    const auto print = [&]() -> std::string {
        if (!hand_offs.print_pdf_file) return std::string();
        return hand_offs.print_pdf_file(output) ? std::string() : Tr(text::kNotPrinted) + output;
    };
    // Print action: the pause follows every print, and only a printed output is added to
    // temp_files.
    if (action_code_ == kActionPrint) {
        const std::string failure = print();
        if (hand_offs.sleep) hand_offs.sleep(kPauseAfterPrint);
        if (failure.empty()) services_.temp_files.Add(output);
        return failure;
    }
    // Mail action: each output is mailed and discarded, or, with all-in-one mail on, collected for
    // FinishRun.
    if (action_code_ == kActionMail) {
        if (!all_in_one) return Mail(output, true);
        services_.mail_collection.Add(output);
        return std::string();
    }
    // Any other action code leaves the output where it is.
    if (action_code_ != kActionConfigured) return std::string();
    std::string failure;
    // The configured action may both print and mail; failures of both are joined.
    if (Item(setting::kDirectPrint) == kYes) failure = print();
    if (Item(setting::kDirectMail) == kYes) {
        if (all_in_one) {
            services_.mail_collection.Add(output);
        } else {
            const std::string mail_failure = Mail(output, false);
            if (!mail_failure.empty()) failure += (failure.empty() ? "" : "; ") + mail_failure;
        }
    }
    // Directsave lists "Ja", "Nee": index 1 means the output is not kept,
    // unless it did not get where it was to go.
    if (Item(setting::kDirectSave) == 1 && failure.empty()) services_.temp_files.Add(output);
    return failure;
}

// With all-in-one mail on, the collected outputs go out as one message under kMailInOne. Only the
// mail action discards them after that succeeds. If it fails, every produced outcome in the
// collection gets a mail failure.
void ProcessingRun::FinishRun() {
    SortedPathList& collection = services_.mail_collection;
    if (Item(setting::kAllInOneMail) == kYes && !collection.Empty() &&
        services_.hand_offs.mail_output_file) {
        if (services_.hand_offs.mail_output_file(std::string(kMailInOne))) {
            if (action_code_ == kActionMail) {
                for (const std::string& output : collection.Entries()) {
                    services_.temp_files.Add(output);
                }
            }
        } else {
            // Every output of the collection failed its hand-off; all are kept.
            for (FileOutcome& outcome : outcomes_) {
                if (outcome.produced && collection.Contains(outcome.output)) {
                    Fail(outcome, Tr(text::kNotMailed) + outcome.output);
                }
            }
        }
    }
    services_.ui.ShowStatus(1, Tr(text::kWorkDone));
    services_.ui.ProcessPendingMessages();
    // The office hook ends the office session that the conversions used.
    if (services_.hand_offs.quit_office) services_.hand_offs.quit_office();
    // The activity bar is reset to 1 and shown as idle for the next run.
    activity_position_ = 1;
    if (services_.display.activity_bar) services_.display.activity_bar(1, false);
}

}  // namespace papyrion
