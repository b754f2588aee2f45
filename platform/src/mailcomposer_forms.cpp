/*
 * Turns a mail draft into the command-line forms of Linux mail programs: xdg-email options, a
 * Thunderbird -compose field list and a mailto link that also carries attachments. Every form
 * cleans the draft the same way first, with ComposerAddress for addresses, ComposerSubject for the
 * subject and BodyWithLineEnds for the body, and percent-encodes wherever the form is a URI.
 * ComposerTextSize and LeadingLinesWithin estimate the encoded length so that a caller can cut a
 * body that would not fit. DesktopExecWords and ClassifyMailProgram read a desktop entry's Exec
 * value to tell which program a mailto handler starts.
 */
#include "platform/mailcomposer_forms.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "platform/text.h"

namespace papyrion {
namespace {

// Body lines joined with CR LF, whatever ended them before.
std::string BodyWithLineEnds(std::string_view body, std::string_view line_end) {
    std::string out;
    // A CR directly followed by LF is skipped, so the pair yields one line_end; any other CR or LF
    // yields one on its own. For example, "a\r\nb\rc" with "\n" gives "a\nb\nc".
    for (std::size_t i = 0; i < body.size(); ++i) {
        if (body[i] == '\r' && i + 1 < body.size() && body[i + 1] == '\n') continue;
        if (body[i] == '\n' || body[i] == '\r') {
            out += line_end;
        } else {
            out += body[i];
        }
    }
    return out;
}

std::vector<std::string> AddressesOf(const MailDraft& draft, RecipientKind kind) {
    std::vector<std::string> out;
    for (const auto& r : draft.recipients) {
        if (r.kind != kind) continue;
        // Addresses that are empty after trimming are dropped, so no caller ever sees an empty
        // one.
        std::string a = ComposerAddress(r.address);
        if (!a.empty()) out.push_back(std::move(a));
    }
    return out;
}

std::string Joined(const std::vector<std::string>& items, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += separator;
        out += items[i];
    }
    return out;
}

std::string AbsolutePath(const std::filesystem::path& p) {
    std::error_code ec;
    auto absolute = std::filesystem::absolute(p, ec);
    // A path that cannot be made absolute is used as given rather than failing the form.
    return (ec ? p : absolute).string();
}

// A To address may stand bare only with an "@", not starting with "-" like an option and not
// already a mailto link. front() needs a non-empty address, which everything from AddressesOf is.
bool ReadAsAddressByXdgEmail(std::string_view address) {
    return address.find('@') != std::string_view::npos && address.front() != '-' &&
           !StartsWithNoCase(address, "mailto:");
}

// Encoded size of a text: only letters, digits and the few characters every
// form keeps count once, so the figure holds for the longest form.
std::size_t EncodedSize(std::string_view text) {
    // For example, "a b\n" counts 1 + 3 + 1 + 6 = 11: the newline costs its own %0A and the CR
    // that a CR LF form adds.
    std::size_t n = 0;
    for (char c : text) {
        bool kept = std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '/';
        n += kept ? 1 : 3;
        if (c == '\n') n += 3;  // CR LF
    }
    return n;
}

}  // namespace

std::string ComposerAddress(std::string_view address) {
    // For example, " SMTP: a@b " becomes "a@b"; the prefix is matched in any case, and the blanks
    // after it go too.
    std::string_view a = TrimSpaceAndControls(address);
    if (StartsWithNoCase(a, "smtp:")) a = TrimSpaceAndControls(a.substr(5));
    return std::string(a);
}

std::string ComposerSubject(std::string_view subject) {
    // Each CR and each LF becomes one space, so "a\r\nb" becomes "a  b".
    std::string out(subject);
    std::replace_if(
        out.begin(), out.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return out;
}

std::string PercentEncode(std::string_view text, std::string_view keep) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        auto u = static_cast<unsigned char>(c);
        // Every other byte, including each byte of a UTF-8 sequence, becomes %XX in upper-case
        // hex; a space gives %20 and "@" gives %40.
        if (std::isalnum(u) || c == '-' || c == '.' || c == '_' || c == '~' ||
            keep.find(c) != std::string_view::npos) {
            out += c;
        } else {
            out += '%';
            out += kHex[u >> 4];
            out += kHex[u & 0xF];
        }
    }
    return out;
}

std::vector<std::string> XdgEmailArguments(const MailDraft& draft) {
    // The To addresses go last, each after "--to" only when it cannot stand bare. An empty subject
    // or body is left out, and the body keeps LF line ends.
    std::vector<std::string> args{"--utf8"};
    for (const auto& a : AddressesOf(draft, RecipientKind::kCc)) {
        args.insert(args.end(), {"--cc", a});
    }
    for (const auto& a : AddressesOf(draft, RecipientKind::kBcc)) {
        args.insert(args.end(), {"--bcc", a});
    }
    std::string subject = ComposerSubject(draft.subject);
    if (!subject.empty()) args.insert(args.end(), {"--subject", subject});
    std::string body = BodyWithLineEnds(draft.body, "\n");
    if (!body.empty()) args.insert(args.end(), {"--body", body});
    for (const auto& attachment : draft.attachments) {
        args.insert(args.end(), {"--attach", attachment.path.string()});
    }
    for (const auto& a : AddressesOf(draft, RecipientKind::kTo)) {
        if (!ReadAsAddressByXdgEmail(a)) args.emplace_back("--to");
        args.push_back(a);
    }
    return args;
}

std::vector<std::string> XdgEmailArgumentsWithoutBackslashes(const MailDraft& draft) {
    // No argument built here holds a literal backslash. A field with one, or a whole group with
    // one in any member, goes into a mailto link, where the backslash becomes %5C. To recipients
    // without one go into main_recipients so that they still end the list.
    auto has_backslash = [](std::string_view t) { return t.find('\\') != std::string_view::npos; };
    MailDraft plain;
    MailDraft linked;
    MailDraft main_recipients;
    (has_backslash(draft.subject) ? linked : plain).subject = draft.subject;
    (has_backslash(draft.body) ? linked : plain).body = draft.body;
    // A whole group moves, so that attachments and recipients keep their order.
    bool attachments_linked =
        std::any_of(draft.attachments.begin(), draft.attachments.end(),
                    [&](const MailAttachment& a) { return has_backslash(a.path.string()); });
    (attachments_linked ? linked : plain).attachments = draft.attachments;
    for (RecipientKind kind : {RecipientKind::kTo, RecipientKind::kCc, RecipientKind::kBcc}) {
        bool group_linked = std::any_of(
            draft.recipients.begin(), draft.recipients.end(),
            [&](const MailRecipient& r) { return r.kind == kind && has_backslash(r.address); });
        MailDraft& target = group_linked                 ? linked
                            : kind == RecipientKind::kTo ? main_recipients
                                                         : plain;
        for (const auto& r : draft.recipients) {
            if (r.kind == kind) target.recipients.push_back(r);
        }
    }
    std::vector<std::string> args = XdgEmailArguments(plain);
    if (!linked.subject.empty() || !linked.body.empty() || !linked.attachments.empty() ||
        !linked.recipients.empty()) {
        // Evolution's form is plain RFC 6068 plus "attach", which xdg-email
        // also uses; its "to" goes in the query so that the link has no path.
        std::string link = EvolutionMailtoUri(linked);
        // For example, "mailto:a%40b?subject=x" gives the query "a%40b?subject=x" and the to
        // "a%40b". The rest of the query is "subject=x", and the result is "to=a%40b&subject=x".
        std::string query = link.substr(link.find(':') + 1);
        std::string to = query.substr(0, query.find('?'));
        query = query.find('?') == std::string::npos ? "" : query.substr(query.find('?') + 1);
        if (!to.empty()) query = "to=" + to + (query.empty() ? "" : "&" + query);
        args.push_back("mailto:?" + query);
    }
    std::vector<std::string> to_args = XdgEmailArguments(main_recipients);
    // Skipping the first element drops the second "--utf8", leaving only the To arguments.
    args.insert(args.end(), to_args.begin() + 1, to_args.end());
    return args;
}

std::string ThunderbirdComposeArgument(const MailDraft& draft) {
    std::vector<std::string> fields;
    auto add_list = [&](std::string_view key, RecipientKind kind) {
        auto addresses = AddressesOf(draft, kind);
        if (!addresses.empty()) {
            // The commas that join the addresses are encoded too, as %2C, so several addresses
            // stay one field of the comma-separated whole.
            fields.push_back(std::string(key) + "=" + PercentEncode(Joined(addresses, ",")));
        }
    };
    add_list("to", RecipientKind::kTo);
    add_list("cc", RecipientKind::kCc);
    add_list("bcc", RecipientKind::kBcc);
    std::string subject = ComposerSubject(draft.subject);
    if (!subject.empty()) fields.push_back("subject=" + PercentEncode(subject));
    std::string body = BodyWithLineEnds(draft.body, "\r\n");
    if (!body.empty()) fields.push_back("body=" + PercentEncode(body));
    if (!draft.attachments.empty()) {
        // Thunderbird splits this list at commas and reads each item as a
        // URL: a comma or quote in a file name is percent-encoded, so it can
        // neither split the list nor end the quoted value.
        std::vector<std::string> urls;
        for (const auto& attachment : draft.attachments) {
            urls.push_back("file://" + PercentEncode(AbsolutePath(attachment.path), "/"));
        }
        // The URLs are joined with raw commas; the single quotes hold them together as one field
        // of the outer list.
        fields.push_back("attachment='" + Joined(urls, ",") + "'");
    }
    return Joined(fields, ",");
}

std::string EvolutionMailtoUri(const MailDraft& draft) {
    std::vector<std::string> to;
    // Each To address is encoded on its own and joined with raw commas in the link's path; cc and
    // bcc take one query pair per address.
    for (const auto& a : AddressesOf(draft, RecipientKind::kTo)) to.push_back(PercentEncode(a));
    std::vector<std::string> query;
    for (const auto& a : AddressesOf(draft, RecipientKind::kCc)) {
        query.push_back("cc=" + PercentEncode(a));
    }
    for (const auto& a : AddressesOf(draft, RecipientKind::kBcc)) {
        query.push_back("bcc=" + PercentEncode(a));
    }
    std::string subject = ComposerSubject(draft.subject);
    if (!subject.empty()) query.push_back("subject=" + PercentEncode(subject));
    std::string body = BodyWithLineEnds(draft.body, "\r\n");
    if (!body.empty()) query.push_back("body=" + PercentEncode(body));
    for (const auto& attachment : draft.attachments) {
        query.push_back("attach=" + PercentEncode(AbsolutePath(attachment.path), "/"));
    }
    std::string uri = "mailto:" + Joined(to, ",");
    if (!query.empty()) uri += "?" + Joined(query, "&");
    return uri;
}

std::size_t ComposerTextSize(const MailDraft& draft) {
    // This is an estimate, not the exact length of any one form. Each recipient adds 8 for its key
    // and separator, and each attachment adds 16 for its prefix and separators, on top of the text
    // counted at its longest encoding.
    std::size_t n = 64;  // "mailto:?", keys and separators
    for (const auto& r : draft.recipients) n += EncodedSize(r.address) + 8;
    n += EncodedSize(draft.subject);
    n += EncodedSize(draft.body);
    for (const auto& attachment : draft.attachments) {
        n += EncodedSize(AbsolutePath(attachment.path)) + 16;
    }
    return n;
}

std::string LeadingLinesWithin(std::string_view body, std::size_t budget) {
    std::size_t used = 0;
    std::size_t end = 0;
    // Only whole lines are taken, each with its "\n", and the first line that does not fit ends
    // the scan. For example, a budget of 10 on "ab\ncd\n" gives "ab\n", since each line costs 8; a
    // budget of 0 gives an empty string.
    while (end < body.size()) {
        std::size_t line_end = body.find('\n', end);
        std::size_t next = line_end == std::string_view::npos ? body.size() : line_end + 1;
        std::size_t cost = EncodedSize(body.substr(end, next - end));
        if (used + cost > budget) break;
        used += cost;
        end = next;
    }
    return std::string(body.substr(0, end));
}

MailProgram ClassifyMailProgram(std::string_view desktop_id, const std::vector<std::string>& exec) {
    // The id and the file names of the Exec words are searched as one lower-case string, so either
    // can identify the program. Thunderbird, also under the name icedove, wins over Evolution when
    // both appear.
    std::string names = LowerCaseAscii(desktop_id);
    for (const auto& word : exec) {
        names += ' ';
        names += LowerCaseAscii(std::filesystem::path(word).filename().string());
    }
    if (names.find("thunderbird") != std::string::npos ||
        names.find("icedove") != std::string::npos) {
        return MailProgram::kThunderbird;
    }
    if (names.find("evolution") != std::string::npos) return MailProgram::kEvolution;
    return MailProgram::kOther;
}

std::vector<std::string> DesktopExecWords(std::string_view exec_value) {
    // First the general escapes of desktop-entry values, then the quoting of
    // the Exec key itself.
    std::string value;
    // Known escapes become their characters; any other backslash pair is kept whole, so the quote
    // parsing below still sees \" and \` inside quotes.
    for (std::size_t i = 0; i < exec_value.size(); ++i) {
        char c = exec_value[i];
        if (c == '\\' && i + 1 < exec_value.size()) {
            char n = exec_value[++i];
            switch (n) {
                case 's':
                    value += ' ';
                    break;
                case 'n':
                    value += '\n';
                    break;
                case 't':
                    value += '\t';
                    break;
                case 'r':
                    value += '\r';
                    break;
                case '\\':
                    value += '\\';
                    break;
                default:
                    value += '\\';
                    value += n;
            }
        } else {
            value += c;
        }
    }
    std::vector<std::string> words;
    std::string word;
    bool in_word = false;
    bool quoted = false;
    // Outside quotes a backslash is an ordinary character; inside quotes it takes the next
    // character as it is. Empty quotes still make an empty word. For example, "\"/opt/my app/tb\"
    // -compose %u" gives "/opt/my app/tb" and "-compose".
    for (std::size_t i = 0; i < value.size(); ++i) {
        char c = value[i];
        if (c == '%' && i + 1 < value.size()) {
            // "%%" is a percent sign, within quotes too; any other field code
            // stands for files or addresses we do not pass, and goes.
            char code = value[++i];
            if (code == '%') word += '%';
            // A field code standing alone, such as %u, starts no word, so it leaves no empty word
            // behind. A "%" as the very last character falls through and is kept.
            in_word = in_word || code == '%';
        } else if (quoted) {
            if (c == '"') {
                quoted = false;
            } else if (c == '\\' && i + 1 < value.size()) {
                word += value[++i];
            } else {
                word += c;
            }
        } else if (c == '"') {
            quoted = true;
            in_word = true;
        } else if (c == ' ' || c == '\t') {
            if (in_word) words.push_back(word);
            word.clear();
            in_word = false;
        } else {
            word += c;
            in_word = true;
        }
    }
    if (in_word) words.push_back(word);
    return words;
}

ComposeOutcome OutcomeOfXdgEmailExit(int exit_code) {
    // Any code not listed here, 1 or 4 for example, counts as a failure of the composer.
    switch (exit_code) {
        case 0:
            return ComposeOutcome::kHandedOver;
        case 2:
            return ComposeOutcome::kAttachmentMissing;
        case 3:
            return ComposeOutcome::kNoComposer;
        case 5:
            return ComposeOutcome::kAttachmentUnreadable;
        default:
            return ComposeOutcome::kComposerFailed;
    }
}

}  // namespace papyrion
