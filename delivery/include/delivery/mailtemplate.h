#pragma once
// The user's mail template: where it lives, the system model it starts
// from, reading and writing it, and turning its lines into a message. The
// mail composition sends what ComposeFromTemplate makes of the template;
// the template editor previews it with the same function, so the preview
// cannot drift from what is sent.
//
// Template: DIR + "Email_user" + country + ".txt", UTF-8, lines ended by
// CR LF. Lines beginning (any case) with "TO:", "CC:" or "BCC:" give one
// recipient each, "SUBJECT:" the subject (80 characters at most), "//" a
// comment; every other line is body text. Placeholders (the words are
// translations, upper case): ":DATUM:" today, ":DATUM+14:" / ":DATUM-1:" a
// date that many days on or back, ":MAAND+1:" a month name, ":maand-1:" the
// previous month with its year, ":TIJD:" the time, ":BIJLAGE:" the
// attachment's name, ":BR:" a line break.

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings.h"

namespace papyrion {

struct LocalDateTime {
    int year = 2000;
    int month = 1;  // 1 to 12
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
};
using LocalClock = std::function<LocalDateTime()>;

// The system clock in local time.
LocalDateTime LocalNow();

// "dd-mm-yyyy".
std::string FormatDate(int year, int month, int day);
// "hh:mm:ss".
std::string FormatTime(const LocalDateTime& when);

// The four placeholder words and the month names, set once when the
// interface texts are applied.
struct MailPlaceholders {
    std::string date_word = "DATUM";
    std::string month_word = "MAAND";
    std::string time_word = "TIJD";
    std::string attachment_word = "BIJLAGE";
    // Entries 1 to 12 are January to December, entry 0 a copy of December
    // so that the month before January reads right.
    std::array<std::string, 13> months{"December", "Januari",  "Februari", "Maart",    "April",
                                       "Mei",      "Juni",     "Juli",     "Augustus", "September",
                                       "Oktober",  "November", "December"};

    // Words from `datum`, `maand`, `tijd`, `bijlage` (upper case), month
    // names from `maanden` (split at commas). A missing translation keeps
    // the word or names above, so placeholders never turn into ":*:".
    static MailPlaceholders FromTranslations(const TranslateFn& translate);
};

// The line with its first date-offset placeholder (":DATUM+14:") replaced
// by a blank, the date and a blank; only for lines that hold ":" + date
// word (exact case).
std::string ExpandDateOffset(std::string_view line, const MailPlaceholders& placeholders,
                             const LocalDateTime& now);
// The line with its first month-offset placeholder (":MAAND+1:") replaced
// by a month name; only for lines that hold ":" + month word (exact case).
std::string ExpandMonthOffset(std::string_view line, const MailPlaceholders& placeholders,
                              const LocalDateTime& now);

// ":BR:" (any case) replaced by CR LF.
std::string ExpandLineBreaks(std::string_view line);

// What the template is expanded for. The message is what the mail program
// gets. The preview shows the user what a template line gives, with these
// differences: the subject gets every replacement (the message's only the
// date and month offsets); the date word is replaced wherever it stands,
// closing colon or not, and without blanks around it; body lines keep
// their blank pairs.
enum class TemplateUse { kMessage, kPreview };

struct ComposedMessage {
    std::string subject;
    std::string body;  // every line followed by CR LF
    std::vector<std::string> recipients;
};

// Recipients, subject and body from the template's lines. `now` is read
// once for the whole template; `attachment` replaces the attachment
// placeholder (the file's name, or the preview's explaining text).
ComposedMessage ComposeFromTemplate(const std::vector<std::string>& lines,
                                    const MailPlaceholders& placeholders, const LocalDateTime& now,
                                    std::string_view attachment, TemplateUse use);

// Lines split at LF, a CR before it dropped; a last line end makes no
// empty last line.
std::vector<std::string> SplitTemplateLines(std::string_view content);
// The lines of a template file; std::runtime_error naming the file when it
// cannot be read (a folder in its place, no permission).
std::vector<std::string> ReadTemplateLines(const std::filesystem::path& file);

// DIR + "Email_user" + country + ".txt".
std::filesystem::path UserTemplatePath(const std::filesystem::path& data_folder,
                                       std::string_view country);
// The model copied to a user template that has gone missing, in the
// program folder.
inline constexpr std::string_view kMailModelFileName = "Email_Model.txt";

// Lines 1 to 20 of the system mail model from the translation table
// (`usremal01` ...); a missing text becomes a line of one blank.
std::vector<std::string> SystemMailModel(const TranslateFn& translate);

// One user template file and the model it is restored from.
class UserMailTemplate {
  public:
    UserMailTemplate(std::filesystem::path file, std::filesystem::path model_file);

    const std::filesystem::path& File() const { return file_; }
    bool Exists() const;

    // Writes `lines` as the template when there is none. Returns whether it
    // wrote; a failed write throws as Save does.
    bool CreateWhenMissing(const std::vector<std::string>& lines) const;

    // The template's lines. A missing template is first copied from the
    // model file; nothing when neither exists. std::runtime_error naming
    // the file when it cannot be read or restored.
    std::optional<std::vector<std::string>> Load() const;

    // Writes every line followed by CR LF into a file beside the template
    // and renames it over the template, so the template is the old one or
    // the whole new one. std::runtime_error naming the file and the reason
    // when that fails; the template on disk is then as it was.
    void Save(const std::vector<std::string>& lines) const;

  private:
    std::filesystem::path file_;
    std::filesystem::path model_file_;
};

}  // namespace papyrion
