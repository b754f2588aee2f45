/*
 * Turns the fields of TMAPIMail into a MailDraft, hands it to a MailComposer and reports the
 * outcome as MAPI-style codes. Send first asks the composer for a default profile and logs on only
 * when one is found, then composes. A refused logon throws MapiError, while a compose outcome is
 * stored in last_error_ and returned as a success flag. MapiErrorText and MapiCodeOf translate
 * between outcomes, codes and readable messages.
 */
#include "delivery/sendmail.h"

#include <filesystem>
#include <string_view>

#include "platform/text.h"

namespace papyrion {

std::string MapiErrorText(unsigned code) {
    switch (code) {
        case 1:
            return "User cancelled request";
        case 2:
            return "General MAPI failure";
        case 3:
            return "Logon failure";
        case 4:
            return "Disk full";
        case 5:
            return "Insufficient memory";
        case 6:
            return "Access denied";
        case 8:
            return "Too many sessions";
        case 9:
            return "Too many files open";
        case 10:
            return "Too many recipients";
        case 11:
            return "Attachment not found";
        case 12:
            return "Failed to open attachment";
        case 13:
            return "Failed to write attachment";
        case 14:
            return "Unknown recipient";
        case 15:
            return "Invalid recipient type";
        case 16:
            return "No messages";
        case 17:
            return "Invalid message";
        case 18:
            return "Text too large.";
        case 19:
            return "Invalid session";
        case 20:
            return "Type not supported";
        case 21:
            return "Ambiguous recipient";
        case 22:
            return "Message in use";
        case 23:
            return "Network failure";
        case 24:
            return "Invalid edit fields";
        case 25:
            return "Invalid recipients";
        case 26:
            return "Not supported";
        default:
            // Codes without a case land here, such as 0 or 7: 7 gives "Unknown Error Code: 7".
            return "Unknown Error Code: " + std::to_string(code);
    }
}

unsigned MapiCodeOf(ComposeOutcome outcome) {
    switch (outcome) {
        case ComposeOutcome::kHandedOver:
            return mapi::kSuccess;
        case ComposeOutcome::kNoComposer:
            return mapi::kUserAbort;
        case ComposeOutcome::kAttachmentMissing:
            return mapi::kAttachmentNotFound;
        case ComposeOutcome::kAttachmentUnreadable:
            return mapi::kAttachmentOpenFailure;
        case ComposeOutcome::kStartFailed:
        case ComposeOutcome::kComposerFailed:
            return mapi::kFailure;
    }
    // Reached only for a value outside the listed enumerators, which is reported as a general
    // failure.
    return mapi::kFailure;
}

// what() reads like "MAPI Error 3: Logon failure", with the code's text from MapiErrorText.
MapiError::MapiError(unsigned code)
    : std::runtime_error("MAPI Error " + std::to_string(code) + ": " + MapiErrorText(code)),
      code_(code) {}

TMAPIMail::TMAPIMail(MailComposer& composer) : composer_(composer) {}

DefaultProfile TMAPIMail::DefaultProfileName() {
    MailProfile profile = composer_.DefaultProfile();
    return DefaultProfile{profile.found, profile.name};
}

MailDraft TMAPIMail::Draft() const {
    MailDraft draft;
    draft.subject = Subject;
    draft.body = Body;
    for (std::size_t i = 0; i < Attachments.size(); ++i) {
        // Names pair with attachments by index. An attachment past the end of AttachmentNames is
        // named by its file name, so "/tmp/r.pdf" goes as "r.pdf".
        std::string name = i < AttachmentNames.size()
                               ? AttachmentNames[i]
                               : std::filesystem::path(Attachments[i]).filename().string();
        draft.attachments.push_back({Attachments[i], std::move(name)});
    }
    for (const auto& entry : Recipients) {
        // The rest of the entry is not trimmed again: "CC: x" hands over " x".
        if (StartsWithNoCase(entry, "CC:")) {
            draft.recipients.push_back({RecipientKind::kCc, entry.substr(3)});
        } else if (StartsWithNoCase(entry, "BCC:")) {
            draft.recipients.push_back({RecipientKind::kBcc, entry.substr(4)});
        } else {
            draft.recipients.push_back({RecipientKind::kTo, entry});
        }
    }
    return draft;
}

bool TMAPIMail::Send() {
    DefaultProfile profile = DefaultProfileName();
    // Without a found profile, the logon is skipped and composing goes ahead. A refused logon
    // throws instead of returning false, so last_error_ keeps its earlier value.
    if (profile.found && !composer_.Logon(profile.name)) throw MapiError(mapi::kLoginFailure);
    last_error_ = MapiCodeOf(composer_.Compose(Draft()));
    return last_error_ == mapi::kSuccess;
}

}  // namespace papyrion
