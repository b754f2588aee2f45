/*
 * Turns an output file, or the whole mail collection, into a message and hands it to the mail
 * composer through TMAPIMail with the edit dialog on. When the template setting is "0" and a
 * template exists, the subject, body and recipients come from ComposeFromTemplate; otherwise the
 * message carries only its attachments. A failed send is logged with the mail error's text and
 * code rather than thrown. The contact mail is built the same way from translated lines plus the
 * log, settings and template files that exist. Every expansion reads the clock hook afresh.
 */
#include "delivery/mailcomposition.h"

#include <system_error>

#include "core/text_keys.h"
#include "core/translation.h"
#include "delivery/sendmail.h"

namespace papyrion {
MailComposition::MailComposition(MailCompositionServices services, MailPlaceholders placeholders)
    : services_(std::move(services)), placeholders_(std::move(placeholders)) {}

std::filesystem::path MailComposition::TemplatePath() const {
    // The country code is read at each call, so a changed country picks another template.
    return UserTemplatePath(services_.data_folder, services_.settings.Value(setting::kCountryCode));
}

std::string MailComposition::ExpandDateOffset(std::string_view line) const {
    return papyrion::ExpandDateOffset(line, placeholders_, services_.clock());
}

std::string MailComposition::ExpandMonthOffset(std::string_view line) const {
    return papyrion::ExpandMonthOffset(line, placeholders_, services_.clock());
}

bool MailComposition::MailOutputFile(const std::string& argument) {
    services_.ui.ActivityTick();
    // For "/a/b.pdf" the name is "b.pdf"; with no '/', find_last_of gives npos and +1 wraps to 0,
    // keeping the whole argument.
    const std::string attachment_name =
        argument == kMailInOne ? argument : argument.substr(argument.find_last_of('/') + 1);

    ComposedMessage message;
    const std::filesystem::path template_file = TemplatePath();
    std::error_code ec;
    // The error_code form keeps a failing check from throwing and counts it as no template; a read
    // error in ReadTemplateLines still reaches the caller.
    if (services_.settings.Value(setting::kUseMailTemplate) == "0" &&
        std::filesystem::exists(template_file, ec)) {
        message = ComposeFromTemplate(ReadTemplateLines(template_file), placeholders_,
                                      services_.clock(), attachment_name, TemplateUse::kMessage);
    }

    TMAPIMail mail(services_.composer);
    mail.Subject = message.subject;
    mail.Body = message.body;
    mail.Recipients = message.recipients;
    if (argument == kMailInOne) {
        mail.Attachments = services_.mail_collection.Entries();
    } else {
        mail.Attachments = {argument};
    }
    mail.EditDialog = true;
    if (mail.Send()) return true;
    const unsigned code = mail.LastError();
    // Gives an entry such as "Emaile aborted <text>;<code>;;/a/b.pdf;".
    services_.log.LogEvent("00881e", "Emaile aborted " + MapiErrorText(code) + ";" +
                                         std::to_string(code) + ";;" + argument + ";");
    return false;
}

void MailComposition::SendContactMail() {
    TMAPIMail mail(services_.composer);
    mail.Subject = services_.translate(text::ContactMailLine(0));
    for (int i = 1; i <= text::kContactMailLines; ++i) {
        std::string text = services_.translate(text::ContactMailLine(i));
        if (IsMissingText(text)) text = " ";
        mail.Body += ExpandLineBreaks(text);
        mail.Body += "\r\n";
    }
    mail.Recipients = {"SMTP:" + services_.translate(text::kSupportAddress)};
    // Only files that exist are attached; an existence check that fails counts as absent.
    for (const auto& file : {services_.data_folder / "Papyrion_Log.csv",
                             services_.data_folder / "Papyrion.ini", TemplatePath()}) {
        std::error_code ec;
        if (std::filesystem::exists(file, ec)) mail.Attachments.push_back(file.string());
    }
    mail.EditDialog = true;
    mail.Send();
}

}  // namespace papyrion
