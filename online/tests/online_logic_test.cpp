// The online layer's rules without a site: addresses, names from the site,
// the update check's due rule and answers, the account parameter, the list
// reader and the stored password.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "core/inifile.h"
#include "core/settings_keys.h"
#include "online/download.h"
#include "online/site.h"
#include "online/stationery.h"
#include "online/updatecheck.h"
#include "platform/httpclient_recording.h"
#include "testsupport/files.h"

namespace papyrion {
namespace {

namespace fs = std::filesystem;
using test::ScopedEnv;
using test::TempFolder;

TEST(SiteAddresses, ComeFromTheHostOrTheOverride) {
    const struct {
        const char* host;
        const char* override_url;
        const char* site;
        const char* account;
    } cases[] = {
        {"www.papyrion.example", "", "https://www.papyrion.example", "https://papyrion.example"},
        {" WWW.Papyrion.example/ ", "", "https://WWW.Papyrion.example", "https://Papyrion.example"},
        // Only one leading "www.", never one inside the name.
        {"www.www.example", "", "https://www.www.example", "https://www.example"},
        {"shop.www.example", "", "https://shop.www.example", "https://shop.www.example"},
        {"papyrion.example", "", "https://papyrion.example", "https://papyrion.example"},
        {"www.papyrion.example", "http://127.0.0.1:8080", "http://127.0.0.1:8080",
         "http://127.0.0.1:8080"},
        {"www.papyrion.example", "https://www.own.example/", "https://www.own.example",
         "https://own.example"},
        // An override that is no site address is ignored.
        {"www.papyrion.example", "file:///tmp", "https://www.papyrion.example",
         "https://papyrion.example"},
        {"www.papyrion.example", "http://host/path", "https://www.papyrion.example",
         "https://papyrion.example"},
        {"www.papyrion.example", "http://", "https://www.papyrion.example",
         "https://papyrion.example"},
    };
    for (const auto& c : cases) {
        const SiteAddresses site = MakeSiteAddresses(c.host, c.override_url);
        EXPECT_EQ(site.site, c.site) << c.host << " " << c.override_url;
        EXPECT_EQ(site.account, c.account) << c.host << " " << c.override_url;
    }
    const SiteAddresses site = MakeSiteAddresses("www.papyrion.example", "");
    // The query text is appended after a question mark as it stands.
    EXPECT_EQ(site.VersionCheck("&pag=0&fil=0&starts=1&versie=DC2013-09-06_14:23:00"),
              "https://www.papyrion.example/update/"
              "papyrion_versie.php?&pag=0&fil=0&starts=1&versie=DC2013-09-06_14:23:00");
    EXPECT_EQ(site.VersionHistory(), "https://www.papyrion.example/update/version10t.txt");
    // The file list parameter is percent-encoded, including the +, /, = and line breaks that
    // Base64 text can hold.
    EXPECT_EQ(site.FileList("a+b/c=\r\n"),
              "https://papyrion.example/getFiles.php?t=a%2Bb%2Fc%3D%0D%0A");
    // Account file paths keep their slashes, but blanks become %20.
    EXPECT_EQ(site.AccountFile("/pdf/my letter.pdf"),
              "https://papyrion.example/pdf/my%20letter.pdf");
    EXPECT_EQ(site.CreateAccount(), "https://papyrion.example/index.php/customer/account/create/");
}

// LocalNameFor keeps only the last path part and refuses climbing, a leading dot, backslashes,
// control characters, empty names, extensions wrong for the kind and names used by the program's
// own files.
TEST(SiteNames, OnlyPlainNamesOfTheRightKindBecomeLocalFiles) {
    using K = DownloadKind;
    const struct {
        const char* path;
        K kind;
        const char* name;  // nullptr: refused
    } cases[] = {
        {"pdf/brief.pdf", K::kStationery, "brief.pdf"},
        {"Brief.PDF", K::kStationery, "Brief.PDF"},
        {"update/papyrion_2.0_amd64.deb", K::kPackage, "papyrion_2.0_amd64.deb"},
        {"update/papyrion-2.0.tar.gz", K::kPackage, "papyrion-2.0.tar.gz"},
        {"../x.pdf", K::kStationery, nullptr},
        {"pdf/../../x.pdf", K::kStationery, nullptr},
        {"./x.pdf", K::kStationery, nullptr},
        {"a\\b.pdf", K::kStationery, nullptr},
        {"Papyrion.ini", K::kStationery, nullptr},
        {"..", K::kStationery, nullptr},
        {"", K::kStationery, nullptr},
        {"pdf/", K::kStationery, nullptr},
        {".hidden.pdf", K::kStationery, nullptr},
        {"x\n.pdf", K::kStationery, nullptr},
        {"brief.pdf.exe", K::kStationery, nullptr},
        {"update/setup.deb", K::kStationery, nullptr},  // not a PDF
        {"update/brief.pdf", K::kPackage, nullptr},     // not a package
        {"update/setup.msi", K::kPackage, nullptr},
        {"Email_user031.pdf", K::kStationery, nullptr},  // the mail templates' names
        {"version10t.txt", K::kStationery, nullptr},
    };
    for (const auto& c : cases) {
        const auto name = LocalNameFor(c.path, c.kind);
        if (c.name == nullptr) {
            EXPECT_FALSE(name) << c.path;
        } else {
            EXPECT_EQ(name.value_or("<refused>"), c.name) << c.path;
        }
    }
    // A name of 255 characters, 251 plus ".pdf", is accepted; one of 256 is refused.
    EXPECT_TRUE(LocalNameFor(std::string(251, 'a') + ".pdf", K::kStationery));
    EXPECT_FALSE(LocalNameFor(std::string(252, 'a') + ".pdf", K::kStationery));
}

TEST(UpdateCheckDue, FollowsTheIntervalOncePerRun) {
    // today is only a base for the offsets below.
    const int today = 46000;
    const struct {
        int interval_item;
        int check_day;
        bool checked;
        bool due;
    } cases[] = {
        {0, today, false, true},       // "0 ": every start
        {-1, today, false, true},      // none selected reads as 0
        {0, today, true, false},       // at most once per run
        {1, today - 3, false, false},  // 7 days, checked 3 days ago
        {1, today - 7, false, true},
        {2, today - 13, false, false},  // 14
        {2, today - 14, false, true},
        {3, today - 27, false, false},  // 28
        {3, today - 28, false, true},
        {4, today - 30, false, false},  // 31
        {4, today - 31, false, true},
        {5, 0, false, false},  // never
        {5, today + 3, false, false},
        {1, today + 1, false, true},  // a check day in the future counts as due
        {1, 0, false, true},          // never checked
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UpdateCheckDue(c.interval_item, c.check_day, today, c.checked), c.due)
            << "item " << c.interval_item << " day " << c.check_day << " checked " << c.checked;
    }
    // Item 5 is the never item with no interval at all; item 4 is 31 days.
    EXPECT_EQ(UpdateIntervalDays(5), std::nullopt);
    EXPECT_EQ(UpdateIntervalDays(4), 31);
}

// Builds a local time with zero seconds through mktime, the same way ReadServerTime turns server
// text into a time.
std::chrono::system_clock::time_point LocalTime(int year, int month, int day, int hour, int min) {
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = min;
    local.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&local));
}

TEST(UpdateCheckDue, TheDayNumberIsTheLocalDateRoundedToTheNearestDay) {
    // A fixed zone makes local midnight and summer time predictable; tzset makes the C library
    // read the changed TZ.
    ScopedEnv zone("TZ", "Europe/Amsterdam");
    tzset();
    // 2026-01-05 is day 46027 after 30 December 1899.
    EXPECT_EQ(UpdateDayNumber(LocalTime(2026, 1, 5, 11, 59)), 46027);
    EXPECT_EQ(UpdateDayNumber(LocalTime(2026, 1, 5, 12, 1)), 46028);
    // Half past midnight rounds down to its own date even while summer time is in force.
    EXPECT_EQ(UpdateDayNumber(LocalTime(2026, 7, 5, 0, 30)), 46208);  // summer time
    // A day number over 16 bits keeps its low 16 bits.
    EXPECT_EQ(UpdateDayNumber(LocalTime(2079, 6, 5, 0, 0)), 0);
    tzset();
}

TEST(UpdateCheckDue, AStoredDayKeepsItsLow16Bits) {
    TempFolder folder;
    const fs::path ini = folder / "Papyrion.ini";
    // 70000 is written straight into the file to see how the settings model reads a number beyond
    // 16 bits.
    IniWrite(ini, "Run", "Checkdate", "70000");
    SettingsModel settings(ini, nullptr, [&](std::string_view name) {
        return std::string(name) == "DIR" ? folder.Path().string() + "/" : std::string();
    });
    settings.Load();
    // The model keeps 70000 - 65536 = 4464, the same low 16 bits UpdateDayNumber returns.
    EXPECT_EQ(settings.Number(setting::kLastUpdateCheck), 70000 - 65536);
    IniWrite(ini, "Run", "CheckForUpdates", "5");
    settings.Load();
    // A stored interval of 5 reads as the never item.
    EXPECT_EQ(settings.ItemIndex(setting::kUpdateCheckInterval), kNeverCheckForUpdates);
}

// Each case fixes kind, path and name; for every case text equals the body, or "?" when there is
// none.
TEST(UpdateAnswer, ReadsTheAnswerGrammar) {
    using K = UpdateAnswer::Kind;
    const struct {
        std::optional<std::string> body;
        K kind;
        const char* path;
        const char* name;
    } cases[] = {
        {std::nullopt, K::kNone, "", ""},
        {"YOU_WORK_WITH_THE_LATEST", K::kUpToDate, "", ""},
        {"you_w", K::kUpToDate, "", ""},
        {"", K::kNothing, "", ""},
        {"x", K::kNothing, "", ""},
        {"abc", K::kRefused, "/abc", "abc"},
        {"W update/papyrion_2.0_amd64.deb", K::kPackage, "/update/papyrion_2.0_amd64.deb",
         "papyrion_2.0_amd64.deb"},
        {"W  update/papyrion_2.0_amd64.deb  ", K::kPackage, "/ update/papyrion_2.0_amd64.deb",
         "papyrion_2.0_amd64.deb"},
        {"W update/papyrion_2.0_amd64.deb\r\n", K::kPackage, "/update/papyrion_2.0_amd64.deb",
         "papyrion_2.0_amd64.deb"},  // a line break after the answer is trimmed
        {"W update/setup.msi", K::kOtherSystem, "/update/setup.msi", "setup.msi"},
        {"W update/SETUP.EXE", K::kOtherSystem, "/update/SETUP.EXE", "SETUP.EXE"},
        {"W update/../../x.deb", K::kRefused, "/update/../../x.deb", "x.deb"},
        {"W update/Papyrion.ini", K::kRefused, "/update/Papyrion.ini", "Papyrion.ini"},
    };
    for (const auto& c : cases) {
        const UpdateAnswer answer = ReadUpdateAnswer(c.body);
        EXPECT_EQ(answer.kind, c.kind) << c.body.value_or("<none>");
        EXPECT_EQ(answer.site_path, c.path) << c.body.value_or("<none>");
        EXPECT_EQ(answer.name, c.name) << c.body.value_or("<none>");
        EXPECT_EQ(answer.text, c.body.value_or("?"));
    }
    // The counters and build stamp come in that order, with no blanks left.
    EXPECT_EQ(UpdateQuery(0, 0, 1), "&pag=0&fil=0&starts=1&versie=DC2013-09-06_14:23:00");
}

TEST(AccountParameter, ShiftsAndEncodes) {
    // "abc" shifts to "bdd", whose three bytes make the four symbols "YmRk".
    EXPECT_EQ(EncodeAccountParameter("abc"), "YmRk");
    EXPECT_EQ(EncodeAccountParameter("jan@papyrion.example"), "a2NvQnFjcXtza3BwL2d5Y25ybWc=");
    EXPECT_EQ(EncodeAccountParameter("a|b|"), Base64Encode("b|c|", false));
    // 58 bytes make 80 symbols, so one CRLF follows the 76th and the last four, padding included,
    // follow it.
    const std::string long_one = EncodeAccountParameter(std::string(58, 'a'));
    ASSERT_EQ(long_one.size(), 76u + 2 + 4);
    EXPECT_EQ(long_one.substr(76), "\r\nYw==");
    // Each "a" shifts by 1 or 2 by its position, so the shifted text is "bc" 29 times; decoding
    // skips the CRLF.
    std::string shifted;
    for (int i = 0; i < 29; ++i) shifted += "bc";
    EXPECT_EQ(Base64Decode(long_one), shifted);
    // A length that is not a multiple of four, a pad in the first two places of a group and a
    // symbol outside the alphabet are all refused.
    for (const char* bad : {"Y", "Y===", "Y=ab", "a*bc"}) EXPECT_FALSE(Base64Decode(bad)) << bad;
}

TEST(StoredPassword, RoundTripsAnyPassword) {
    std::string utf8;
    for (int i = 0; i < 255; ++i) utf8 += "\xc3\xa9";  // 255 characters, 510 bytes
    // These bytes become CR, LF and a blank after the XOR, so the Base64 stored form must still
    // hide them.
    const std::string key_cr(1, static_cast<char>(0xA7 ^ '\r'));
    const std::string key_lf(1, static_cast<char>(0xA7 ^ '\n'));
    const std::string key_blank(1, static_cast<char>(0xA7 ^ ' '));
    for (const std::string& password :
         {std::string("geheim"), key_cr + "mid" + key_lf, key_blank + "x" + key_blank,
          std::string(" spaces at both ends "), utf8, std::string()}) {
        const std::string stored = StoredPasswordForm(password);
        EXPECT_EQ(stored.find_first_of("\r\n "), std::string::npos) << stored;
        EXPECT_EQ(PasswordFromStoredForm(stored), password);
    }
    // A password of 258 characters keeps its first 255.
    EXPECT_EQ(PasswordFromStoredForm(StoredPasswordForm(utf8 + "xyz")), utf8);
    // Text that is not Base64 reads as an empty password.
    EXPECT_EQ(PasswordFromStoredForm("not base64!"), "");
}

TEST(StoredPassword, IsWrittenOnlyWhenRememberedInFilesOnlyTheUserReads) {
    TempFolder folder;
    const fs::path ini = folder / "Papyrion.ini";
    const fs::path backup = folder / "Papyrion.ono";
    test::WriteFile(ini, "[Run]\nSaveWW=y\n");
    test::WriteFile(backup, "[Run]\nSaveWW=y\n");
    // Both files start readable by others (0644) so that the narrowing to 0600 can be seen.
    fs::permissions(ini, fs::perms(0644));
    fs::permissions(backup, fs::perms(0644));
    SettingsModel settings(ini, nullptr, [](std::string_view) { return std::string(); });
    settings.Load();

    StorePassword(settings, backup, true, " pass word ");
    EXPECT_EQ(fs::status(ini).permissions() & fs::perms::all, fs::perms(0600));
    EXPECT_EQ(fs::status(backup).permissions() & fs::perms::all, fs::perms(0600));
    // Reloading reads the stored form back from the file, with the blanks at both ends of the
    // password kept.
    settings.Load();
    EXPECT_EQ(PasswordFromStoredForm(settings.Value(setting::kPassword)), " pass word ");

    // Not remembering clears the stored value in the file and writes "n" for the remember flag.
    StorePassword(settings, backup, false, "pass");
    EXPECT_EQ(IniRead(ini, "Run", "WachtWoord", "<none>"), "");
    EXPECT_EQ(IniRead(ini, "Run", "SaveWW", "<none>"), "n");
    settings.Load();
    EXPECT_EQ(settings.Value(setting::kPassword), "");
}

TEST(FileList, ReadsItemsUpToTenAndStopsOnBrokenOnes) {
    RecordingHttpClient http;
    std::vector<std::string> activity;
    // Text returns each key itself, so the activity lines below hold key names, and every line is
    // collected in activity.
    OnlineContext context{http,    MakeSiteAddresses("www.papyrion.example", ""),
                          "/tmp/", [](std::string_view k) { return std::string(k); },
                          nullptr, OnlineLimits::Defaults(),
                          nullptr, [&](const std::string& line) { activity.push_back(line); }};
    // Builds one item in the shape ParseFileList reads, with a line break after the closing tag.
    const auto item = [](const std::string& path, const std::string& time) {
        return "<item><filename>" + path + "</filename><lasttime>" + time + "</lasttime></item>\n";
    };

    // Two items that use the two different date separators and lie one second apart.
    FileList two = ParseFileList(context, item("pdf/a.pdf", "2025/03/04 05:06:07") +
                                              item("pdf/b.pdf", "2025-03-04 05:06:08"));
    ASSERT_EQ(two.entries.size(), 2u);
    EXPECT_EQ(two.Counter(), 3);
    EXPECT_EQ(two.entries[0].site_path, "pdf/a.pdf");
    EXPECT_EQ(two.entries[0].name, "a.pdf");
    EXPECT_EQ(two.entries[1].server_time - two.entries[0].server_time, std::chrono::seconds(1));
    // The first activity line names the file and shows its time text as it was sent.
    EXPECT_EQ(activity.front(), "f5uwfile : a.pdf f5datum : 2025/03/04 05:06:07");

    std::string eleven;
    for (int i = 1; i <= 11; ++i) {
        eleven += item("f" + std::to_string(i) + ".pdf", "2025/03/04 05:06:07");
    }
    // Of eleven good items the first ten are kept; the eleventh is only counted in the last
    // activity line.
    FileList ten = ParseFileList(context, eleven);
    EXPECT_EQ(ten.entries.size(), 10u);
    EXPECT_EQ(ten.entries.back().name, "f10.pdf");
    EXPECT_EQ(activity.back(), "f5temveel (1)");

    // Each broken text fails in its own way: filename tags that are unclosed, absent or out of
    // order end reading, while a missing or short time text or month 13 refuses the item.
    for (const std::string& broken :
         {std::string("<item><filename>a.pdf"), std::string("<item><filename>a.pdf</filename>"),
          std::string("<item><filename>a.pdf</filename><lasttime>2025/03"),
          std::string("</filename><filename>"), std::string("garbage that is long enough"),
          std::string("<item><filename>a.pdf</filename><lasttime>2025/13/04 05:06:07</item>")}) {
        EXPECT_TRUE(ParseFileList(context, broken).entries.empty()) << broken;
    }
    // An item without the closing item tag is read, then reading ends.
    FileList open = ParseFileList(context,
                                  "<filename>x.pdf</filename><lasttime>2025/03/04 "
                                  "05:06:07</lasttime>");
    EXPECT_EQ(open.entries.size(), 1u);
}

}  // namespace
}  // namespace papyrion
