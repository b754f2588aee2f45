#pragma once
// The user's stationery on the site: the account log-in, the list of the
// account's PDF files and their download into the application data folder,
// and the password as the settings file keeps it.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings.h"
#include "online/online.h"

namespace papyrion {

// The account address as the list request carries it: every character but
// "|" raised by 1 at even and by 2 at odd (0-based) positions, then Base64
// with a CR LF after every 76 characters.
std::string EncodeAccountParameter(std::string_view address);

// Standard Base64 with "=" padding; with `line_breaks` a CR LF after every
// 76 output characters.
std::string Base64Encode(std::string_view bytes, bool line_breaks);
// nullopt for text that is not Base64 (blanks and line breaks are skipped).
std::optional<std::string> Base64Decode(std::string_view text);

// The stored form of a password (setting::kPassword): its first 255
// characters combined with one fixed byte by exclusive-or, then Base64, so
// that the value can hold no line break and lose no blank in the settings
// file. "" for no password.
std::string StoredPasswordForm(std::string_view password);
// The password back; "" for an empty or damaged value.
std::string PasswordFromStoredForm(std::string_view stored);

// Writes the password (its stored form when `remember`, else "") and
// setting::kRememberPassword ("y"/"n") to the settings file and the live
// settings. The settings file and its backup are made readable by the user
// alone first. Throws as IniWrite does.
void StorePassword(SettingsModel& settings, const std::filesystem::path& backup_file, bool remember,
                   std::string_view password);

// The log-in state of one run: "OK" after a log-in the site accepted; two
// blanks after the account address changed, so that the next download logs
// in again.
struct AccountSession {
    std::string state;
    bool LoggedIn() const { return state == "OK"; }
    void AddressChanged() { state = "  "; }
};

struct LogInResult {
    std::string state;   // "OK", the site's refusal, or the `sitenotavail` text
    std::string status;  // for `Label4`
    bool reached = false;
};

// POSTs the address and the password to the site's log-in path (never in a
// URL: the log records URLs). The session cookie the site sets goes with the
// later requests of the same HTTP client.
LogInResult AccountLogIn(const OnlineContext& context, AccountSession& session,
                         std::string_view address, std::string_view password);

inline constexpr std::size_t kFileListEntries = 10;

struct ListedFile {
    std::string site_path;
    std::string name;  // after the last "/" or "\"
    std::chrono::system_clock::time_point server_time;
    std::string time_text;
};

struct FileList {
    std::vector<ListedFile> entries;  // at most kFileListEntries
    // A message for the user: the empty answer's, a "NO F..." answer itself,
    // or why the list could not be had. Empty when entries were read.
    std::string message;
    // The number of entries plus 1; 0 when the request gave nothing.
    int Counter() const { return entries.empty() ? 0 : static_cast<int>(entries.size()) + 1; }
};

// Reads a list answer. Each item is "<filename>path</filename>" and
// "<lasttime>yyyy/mm/dd hh:mm:ss" (local time; blanks or "-" may separate
// the date), ended by "</item>". Items without a readable time or name are
// skipped, and so is every item after the tenth; each is noted in the
// activity log.
FileList ParseFileList(const OnlineContext& context, std::string_view answer);

// Logs in first unless the session is; then requests and reads the list.
FileList FetchFileList(const OnlineContext& context, AccountSession& session,
                       std::string_view address, std::string_view password);

struct FileDownload {
    enum class Outcome { kCurrent, kDownloaded, kFailed, kRefused };
    std::string name;
    std::string local_path;
    Outcome outcome = Outcome::kFailed;
    std::string error;
};

// Brings every listed file up to date in the data folder: a local file as
// new as the server's is left alone; any other is downloaded and gets the
// server's time. A failure keeps the old file and its time and the loop goes
// on. Nothing happens unless the session is logged in.
std::vector<FileDownload> DownloadListedFiles(const OnlineContext& context,
                                              const AccountSession& session, const FileList& list);

}  // namespace papyrion
