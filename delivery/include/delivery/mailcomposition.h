#pragma once
// Composing e-mail messages: an output file (or a collected batch of them)
// becomes a new message built from the user's mail template (format and
// placeholders in delivery/mailtemplate.h), which the mail program opens
// for review.

#include <filesystem>
#include <string>
#include <string_view>

#include "core/eventlog.h"
#include "core/settings.h"
#include "core/sortedpathlist.h"
#include "core/userinterface.h"
#include "delivery/mailtemplate.h"
#include "platform/mailcomposer.h"

namespace papyrion {

// The argument of MailOutputFile that mails the whole collection at once.
inline constexpr std::string_view kMailInOne = "MailinOne";

struct MailCompositionServices {
    const SettingsModel& settings;  // `Email`/`EmailModel`, `Opties`/`Country`
    EventLog& log;
    const SortedPathList& mail_collection;
    UserInterface& ui;
    MailComposer& composer;
    TranslateFn translate;              // for the contact message
    std::filesystem::path data_folder;  // DIR
    LocalClock clock = LocalNow;
};

class MailComposition {
  public:
    MailComposition(MailCompositionServices services, MailPlaceholders placeholders);

    // Builds the message for one output file, or for kMailInOne the whole
    // mail collection, and hands it to the mail program. A failure of the
    // mail system is logged ("00881e"); a log-on error (MapiError) and an
    // unreadable template (std::runtime_error naming it) reach the caller.
    // Returns whether the mail program has the message, so that a caller can
    // keep an output that did not get into a message.
    bool MailOutputFile(const std::string& argument);

    // The line with its first date-offset placeholder replaced by a date;
    // only for lines that hold ":" + date word (exact case).
    std::string ExpandDateOffset(std::string_view line) const;
    // The line with its first month-offset placeholder replaced by a month
    // name; only for lines that hold ":" + month word (exact case).
    std::string ExpandMonthOffset(std::string_view line) const;

    // The contact message to the support address, with the log, the
    // settings and the template attached where they exist. The result is
    // not examined.
    void SendContactMail();

    std::filesystem::path TemplatePath() const;
    const MailPlaceholders& Placeholders() const { return placeholders_; }

  private:
    MailCompositionServices services_;
    MailPlaceholders placeholders_;
};

}  // namespace papyrion
