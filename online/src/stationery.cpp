/*
 * Talks to the account site for stationery: it logs in with a form post, fetches a tag-marked list
 * of the account's files, and downloads each listed file into the data folder unless a local copy
 * is already as new. AccountLogIn stores its state in the AccountSession; FetchFileList logs in
 * first when that session is not logged in, and DownloadListedFiles returns nothing then.
 * ParseFileList turns the site's answer into at most kFileListEntries entries with server times,
 * which DownloadListedFiles compares with local modification times and then writes onto each
 * downloaded file. A Base64 coder serves both the account parameter in the file list address and
 * the XOR-combined password that StorePassword keeps in owner-only settings files.
 */
#include "online/stationery.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <cctype>
#include <ctime>

#include "core/inifile.h"
#include "core/settings_keys.h"
#include "core/text_keys.h"
#include "online/download.h"
#include "platform/text.h"

namespace papyrion {
namespace {

namespace fs = std::filesystem;

// The standard Base64 alphabet; a symbol's index in it is its 6-bit value, which Base64Decode
// looks up with find().
constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// The byte the stored password is combined with.
constexpr unsigned char kPasswordKey = 0xA7;
// Passwords are cut to this many UTF-8 characters, not bytes, before they are stored.
constexpr std::size_t kPasswordCharacters = 255;

// A site's text as a label may show it: one line, no control characters,
// not endless.
std::string PlainLine(std::string_view text) {
    std::string out;
    for (const char c : Trim(text)) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes of 0x80 and up are kept, so UTF-8 text passes; tabs, line breaks and DEL become
        // blanks.
        out += byte < 0x20 || byte == 0x7f ? ' ' : c;
        // The limit counts bytes and is checked after each append, so the result is at most 200
        // bytes long.
        if (out.size() >= 200) break;
    }
    return out;
}

// The first `count` UTF-8 characters of `text`.
std::string_view FirstCharacters(std::string_view text, std::size_t count) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A byte of the form 10xxxxxx continues a character; any other byte starts one.
        const bool starts_character = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
        // At the start of character number count+1 the text is cut before it, e.g. "éa" (C3 A9 61)
        // with count 1 is cut at byte 2 and keeps "é"; a text of count or fewer characters comes
        // back whole.
        if (starts_character && characters++ == count) return text.substr(0, i);
    }
    return text;
}

// Reads count decimal digits starting at at; it returns -1 when the text is too short or a
// character is no digit, and every field check in ReadServerTime rejects that -1 because each
// lower bound is 0 or more.
int Digits(std::string_view text, std::size_t at, std::size_t count) {
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// "yyyy/mm/dd hh:mm:ss" as local time; blanks or "-" may stand for "/".
std::optional<std::chrono::system_clock::time_point> ReadServerTime(std::string_view text) {
    // Only the first 19 characters are read; anything after them is ignored.
    if (text.size() < 19) return std::nullopt;
    const auto date_separator = [&](std::size_t at) {
        return text[at] == '/' || text[at] == ' ' || text[at] == '-';
    };
    // The character between date and time, at index 10, is not checked.
    if (!date_separator(4) || !date_separator(7) || text[13] != ':' || text[16] != ':') {
        return std::nullopt;
    }
    std::tm local{};
    local.tm_year = Digits(text, 0, 4) - 1900;
    local.tm_mon = Digits(text, 5, 2) - 1;
    local.tm_mday = Digits(text, 8, 2);
    local.tm_hour = Digits(text, 11, 2);
    local.tm_min = Digits(text, 14, 2);
    local.tm_sec = Digits(text, 17, 2);
    // -1 leaves it to mktime to decide whether summer time applies at that local time.
    local.tm_isdst = -1;
    // Day 31 passes for every month; mktime then normalizes it, so day 31 of a 30-day month
    // becomes the first day of the next month.
    if (local.tm_year < 0 || local.tm_mon < 0 || local.tm_mon > 11 || local.tm_mday < 1 ||
        local.tm_mday > 31 || local.tm_hour < 0 || local.tm_hour > 23 || local.tm_min < 0 ||
        local.tm_min > 59 || local.tm_sec < 0 || local.tm_sec > 59) {
        return std::nullopt;
    }
    const std::time_t seconds = std::mktime(&local);
    // mktime returns -1 for a time it cannot represent.
    if (seconds == static_cast<std::time_t>(-1)) return std::nullopt;
    return std::chrono::system_clock::from_time_t(seconds);
}

std::string NameOf(std::string_view path) {
    // Both slash kinds count as separators; a path that ends in one yields an empty name.
    const std::size_t last = path.find_last_of("/\\");
    return std::string(last == std::string_view::npos ? path : path.substr(last + 1));
}

}  // namespace

// Encodes three bytes at a time into four symbols, padding a last group of one or two bytes with
// "="; "bdd" gives "YmRk", and 58 bytes give 80 symbols.
std::string Base64Encode(std::string_view bytes, bool line_breaks) {
    std::string out;
    std::size_t on_line = 0;
    const auto put = [&](char c) {
        // With line_breaks a CRLF goes before the 77th symbol of a line, so each line holds 76
        // symbols and no break follows the last symbol.
        if (line_breaks && on_line == 76) {
            out += "\r\n";
            on_line = 0;
        }
        out += c;
        ++on_line;
    };
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t left = bytes.size() - i;
        // Each byte is cast to unsigned char first so that bytes of 0x80 and up do not sign-extend
        // into the group.
        std::uint32_t group = static_cast<unsigned char>(bytes[i]) << 16;
        if (left > 1) group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (left > 2) group |= static_cast<unsigned char>(bytes[i + 2]);
        put(kAlphabet[(group >> 18) & 63]);
        put(kAlphabet[(group >> 12) & 63]);
        put(left > 1 ? kAlphabet[(group >> 6) & 63] : '=');
        put(left > 2 ? kAlphabet[group & 63] : '=');
    }
    return out;
}

// Blanks, tabs and line breaks are dropped first; it returns nullopt when the remaining symbols
// are not a multiple of four, padding is misplaced or a symbol is outside the alphabet.
std::optional<std::string> Base64Decode(std::string_view text) {
    std::string symbols;
    for (const char c : text) {
        if (c == ' ' || c == '\r' || c == '\n' || c == '\t') continue;
        symbols += c;
    }
    if (symbols.size() % 4 != 0) return std::nullopt;
    std::string out;
    for (std::size_t i = 0; i < symbols.size(); i += 4) {
        std::uint32_t group = 0;
        int padding = 0;
        for (std::size_t j = 0; j < 4; ++j) {
            const char c = symbols[i + j];
            if (c == '=') {
                // Padding only at the very end, at most two.
                if (i + 4 != symbols.size() || j < 2) return std::nullopt;
                ++padding;
                // A pad still shifts the group so that the decoded bytes stay in their places;
                // each pad then drops one output byte below.
                group <<= 6;
                continue;
            }
            // A symbol after a pad in the same group is refused, e.g. "AB=C" fails here at its
            // "C".
            if (padding > 0) return std::nullopt;
            const std::size_t value = kAlphabet.find(c);
            if (value == std::string_view::npos) return std::nullopt;
            group = (group << 6) | static_cast<std::uint32_t>(value);
        }
        out += static_cast<char>((group >> 16) & 0xFF);
        if (padding < 2) out += static_cast<char>((group >> 8) & 0xFF);
        if (padding < 1) out += static_cast<char>(group & 0xFF);
    }
    return out;
}

// Shifts each character by its position, +1 at even and +2 at odd indexes, keeping "|" unchanged
// but still counted, then Base64-encodes with line breaks; "abc" becomes "bdd" and then "YmRk",
// and "a|b|" becomes "b|c|".
std::string EncodeAccountParameter(std::string_view address) {
    std::string shifted;
    for (std::size_t i = 0; i < address.size(); ++i) {
        const char c = address[i];
        shifted += c == '|' ? c : static_cast<char>(c + (i % 2 == 0 ? 1 : 2));
    }
    return Base64Encode(shifted, true);
}

// Cuts the password to kPasswordCharacters characters, XORs every byte with kPasswordKey and
// Base64-encodes without line breaks, so the stored value holds no CR, LF or blank whatever the
// bytes are; an empty password gives an empty string.
std::string StoredPasswordForm(std::string_view password) {
    std::string combined(FirstCharacters(password, kPasswordCharacters));
    for (char& c : combined) c = static_cast<char>(static_cast<unsigned char>(c) ^ kPasswordKey);
    return Base64Encode(combined, false);
}

// Reverses StoredPasswordForm; a value that is not valid Base64 yields an empty password, not an
// error.
std::string PasswordFromStoredForm(std::string_view stored) {
    std::optional<std::string> combined = Base64Decode(stored);
    if (!combined) return std::string();
    for (char& c : *combined) c = static_cast<char>(static_cast<unsigned char>(c) ^ kPasswordKey);
    return *combined;
}

void StorePassword(SettingsModel& settings, const fs::path& backup_file, bool remember,
                   std::string_view password) {
    // The stored form hides the password from a glance, not from a reader:
    // the file itself is the user's alone.
    std::error_code ignored;
    // Both files are narrowed to owner read and write before the password is written, and only
    // when they exist; failures are ignored through the error code.
    for (const fs::path& file : {settings.File(), backup_file}) {
        if (fs::exists(file, ignored)) {
            fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write,
                            fs::perm_options::replace, ignored);
        }
    }
    // When the password is not remembered the stored value is empty, which overwrites any password
    // kept before.
    const std::string stored = remember ? StoredPasswordForm(password) : std::string();
    IniWrite(settings.File(), setting::kPassword.section, setting::kPassword.key, stored);
    IniWrite(settings.File(), setting::kRememberPassword.section, setting::kRememberPassword.key,
             remember ? "y" : "n");
    // The in-memory model is updated too, so it matches the file without a reload.
    settings.SetValue(setting::kPassword, stored);
    settings.SetValue(setting::kRememberPassword, remember ? "y" : "n");
}

// Posts address and password as form fields to the log-in page and reads the site's one-line
// answer; PlainLine trims and cleans the reply, so only an answer that is exactly "OK" after that
// counts as valid.
LogInResult AccountLogIn(const OnlineContext& context, AccountSession& session,
                         std::string_view address, std::string_view password) {
    LogInResult result;
    HttpRequest request;
    request.url = context.site.LogIn();
    request.limits = context.limits.log_in;
    request.cancel = context.cancel;
    const HttpResult reply = context.http.PostForm(
        request, {{"email", std::string(address)}, {"password", std::string(password)}});
    if (!reply.Ok()) {
        // A page that is missing or failing is a site that cannot take a log-in.
        result.state = context.Text(text::kSiteNotAvailable);
        result.status = result.state;
    } else {
        // reached marks that the site answered, whether or not it accepted the account.
        result.reached = true;
        const std::string answer = PlainLine(reply.body);
        if (answer == "OK") {
            result.state = "OK";
            result.status = context.Text(text::kAccountValid);
        } else {
            // An empty answer is shown as the invalid-account text; a non-empty one is kept as the
            // state and added to the status after the site-answer label.
            result.state = answer.empty() ? context.Text(text::kAccountInvalid) : answer;
            result.status = context.Text(text::kAccountInvalid);
            if (!answer.empty()) {
                result.status += " - " + context.Text(text::kSiteAnswer) + " " + answer;
            }
        }
    }
    // The session keeps the state on every path, the failed one included; callers then test it
    // through session.LoggedIn().
    session.state = result.state;
    return result;
}

// Reads items shaped as <filename>path</filename><lasttime>time</lasttime>...</item> one at a time
// from the front of the answer, and stops at the first item whose filename tags are missing or out
// of order.
FileList ParseFileList(const OnlineContext& context, std::string_view answer) {
    FileList list;
    std::string_view rest = answer;
    std::size_t skipped = 0;
    // Fewer than eight characters left, or a closing item tag at the front, ends the list.
    while (rest.size() > 7 && !rest.starts_with("</item>")) {
        const std::size_t open = rest.find("<filename>");
        const std::size_t close = rest.find("</filename>");
        if (open == std::string_view::npos || close == std::string_view::npos ||
            close < open + 10) {
            break;
        }
        const std::string path(Trim(rest.substr(open + 10, close - open - 10)));
        const std::size_t time_at = rest.find("<lasttime>");
        // Exactly 19 characters after <lasttime> are taken; a missing tag gives an empty text and
        // fewer characters a shorter one, and ReadServerTime rejects both.
        const std::string time_text(
            time_at == std::string_view::npos ? std::string_view() : rest.substr(time_at + 10, 19));
        const std::optional<std::chrono::system_clock::time_point> time = ReadServerTime(time_text);
        const std::string name = NameOf(path);
        // An entry with a bad time or an empty path is reported and left out, and it does not
        // count toward the limit.
        if (!time || path.empty()) {
            context.Activity(context.Text(text::kNameRefused) + ": " + PlainLine(path));
        } else if (list.entries.size() == kFileListEntries) {
            ++skipped;
        } else {
            context.Activity(context.Text(text::kYourFile) + " : " + name + " " +
                             context.Text(text::kFileDate) + " : " + time_text);
            list.entries.push_back({path, name, *time, time_text});
        }
        const std::size_t end = rest.find("</item>");
        if (end == std::string_view::npos) break;
        // Skips the seven-character closing tag and one character more, such as a line break after
        // it; min keeps the cut inside the text. An item without a closing tag is still kept, and
        // reading stops after it.
        rest = rest.substr(std::min(rest.size(), end + 7 + 1));
    }
    if (skipped > 0) {
        context.Activity(context.Text(text::kTooManyFiles) + " (" + std::to_string(skipped) + ")");
    }
    return list;
}

// Logs in first when the session is not logged in, returning the log-in status as the message if
// that fails; otherwise it fetches the list by GET with the encoded account address as its
// parameter.
FileList FetchFileList(const OnlineContext& context, AccountSession& session,
                       std::string_view address, std::string_view password) {
    FileList list;
    if (!session.LoggedIn()) {
        const LogInResult login = AccountLogIn(context, session, address, password);
        if (!session.LoggedIn()) {
            list.message = login.status;
            return list;
        }
    }
    HttpRequest request;
    request.url = context.site.FileList(EncodeAccountParameter(address));
    request.headers = {"Accept: text/html, */*", "Content-Type: text/html"};
    request.limits = context.limits.file_list;
    request.cancel = context.cancel;
    const HttpResult reply = context.http.Get(request);
    if (!reply.Ok()) {
        list.message = context.Text(text::kSiteNotAvailable);
        return list;
    }
    if (reply.body.empty()) {
        list.message = context.Text(text::kEmptyFileList);
        return list;
    }
    // An answer that starts with "NO F" after trimming is not parsed; its text, cleaned by
    // PlainLine, becomes the message.
    if (Trim(reply.body).starts_with("NO F")) {
        list.message = PlainLine(reply.body);
        return list;
    }
    list = ParseFileList(context, reply.body);
    return list;
}

// Produces one FileDownload per listed entry, in list order, with one outcome each: refused name,
// already current, failed or downloaded; it returns nothing when the session is not logged in.
std::vector<FileDownload> DownloadListedFiles(const OnlineContext& context,
                                              const AccountSession& session, const FileList& list) {
    std::vector<FileDownload> downloads;
    if (!session.LoggedIn()) return downloads;
    for (const ListedFile& entry : list.entries) {
        FileDownload download;
        download.name = entry.name;
        const std::optional<std::string> name =
            LocalNameFor(entry.site_path, DownloadKind::kStationery);
        if (!name) {
            download.outcome = FileDownload::Outcome::kRefused;
            download.error = "refused name from the site";
            context.Activity(context.Text(text::kNameRefused) + ": " + PlainLine(entry.site_path));
            if (context.log_event) {
                context.log_event("00703I", "Failed download file ;;;refused name from the site: " +
                                                PlainLine(entry.site_path));
            }
            downloads.push_back(std::move(download));
            continue;
        }
        // data_dir is joined by plain concatenation, so it has to end with a separator.
        download.local_path = context.data_dir + *name;
        struct stat local {};
        // lstat does not follow a symbolic link, so only a real regular file at that path can
        // count as current; anything else goes on to the download.
        if (::lstat(download.local_path.c_str(), &local) == 0 && S_ISREG(local.st_mode)) {
            const auto modified = std::chrono::system_clock::time_point(
                std::chrono::duration_cast<std::chrono::system_clock::duration>(
                    std::chrono::seconds(local.st_mtim.tv_sec) +
                    std::chrono::nanoseconds(local.st_mtim.tv_nsec)));
            // A local copy modified at or after the server's time is kept, e.g. one modified a
            // second after the listed time counts as current.
            if (modified >= entry.server_time) {
                download.outcome = FileDownload::Outcome::kCurrent;
                context.Activity(context.Text(text::kYourFile) + " : " + *name + " " +
                                 context.Text(text::kAlreadyPresent));
                downloads.push_back(std::move(download));
                continue;
            }
        }
        context.Activity(context.Text(text::kDownloadStarted) + " " + *name);
        std::string path = entry.site_path;
        while (!path.empty() && path.front() == '/') path.erase(0, 1);
        const bool ok =
            DownloadUrlToFile(context, context.site.AccountFile("/" + path), download.local_path,
                              DownloadKind::kStationery, &download.error);
        if (!ok) {
            download.outcome = FileDownload::Outcome::kFailed;
            context.Activity(context.Text(text::kDownloadFailed) + " " + *name);
            downloads.push_back(std::move(download));
            continue;
        }
        context.Activity(context.Text(text::kDownloadFinished) + " " + *name);
        // The server's time, so that the next comparison finds the file current.
        const std::time_t seconds = std::chrono::system_clock::to_time_t(entry.server_time);
        // Access and modification time both get the server time in whole seconds;
        // AT_SYMLINK_NOFOLLOW sets them on a link itself, not on its target.
        const timespec times[2] = {{seconds, 0}, {seconds, 0}};
        ::utimensat(AT_FDCWD, download.local_path.c_str(), times, AT_SYMLINK_NOFOLLOW);
        download.outcome = FileDownload::Outcome::kDownloaded;
        downloads.push_back(std::move(download));
    }
    return downloads;
}

}  // namespace papyrion
