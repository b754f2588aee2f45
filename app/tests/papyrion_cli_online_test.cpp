// papyrion-cli --check-update and --fetch-stationery end to end against the
// loopback web site.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cli_options.h"
#include "core/inifile.h"
#include "core/settings_keys.h"
#include "online/stationery.h"
#include "support/run_test_support.h"
#include "testsupport/loopback_site.h"

namespace papyrion {
namespace {

namespace fs = std::filesystem;
using test::CliResult;
using test::LoopbackSite;
using test::ReadFile;
using test::RunCli;
using test::RunFolder;
using test::SiteRoute;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// A real PDF served as the stationery file, so the downloaded copy can be compared byte for byte.
const std::string kLetterhead = std::string(PAPYRION_SOURCE_DIR) + "/data/Sample_Letterhead.pdf";
// Served as the update package; the test checks that the saved file holds exactly these bytes.
const std::string kDeb = "!<arch>\ndebian-binary   1700000000  0     0     100644  4 `\n2.0\n";

// Builds a route that answers this method and path with the body and status (200 unless given).
// Callers add conditions and headers to the result.
SiteRoute Route(std::string method, std::string path, std::string body, int status = 200) {
    SiteRoute route;
    route.method = std::move(method);
    route.path = std::move(path);
    route.body = std::move(body);
    route.status = status;
    return route;
}

// Parsing only, with no program run. The online options take no paths, --email belongs with
// --fetch-stationery and needs a value, and --check-update takes none.
TEST(CliOnlineOptions, TakeNoFilesAndTheAddressOnlyWithTheFetch) {
    const struct {
        std::vector<std::string> arguments;
        const char* error;  // "" when accepted
    } cases[] = {
        {{"--check-update"}, ""},
        {{"--fetch-stationery", "--email", "jan@x.nl"}, ""},
        {{"--check-update", "--fetch-stationery"}, ""},
        {{"--check-update", "a.pdf"}, "take no files"},
        {{"--email", "jan@x.nl", "a.pdf"}, "--email goes with --fetch-stationery"},
        {{"--fetch-stationery", "--email"}, "--email wants an address"},
        {{"--check-update=yes"}, "takes no value"},
    };
    for (const auto& c : cases) {
        const CliParse parse = ParseCliArguments(c.arguments);
        if (std::string(c.error).empty()) {
            EXPECT_TRUE(parse.options) << parse.error;
        } else {
            EXPECT_FALSE(parse.options) << c.arguments.front();
            EXPECT_THAT(parse.error, HasSubstr(c.error));
        }
    }
}

class CliOnlineTest : public ::testing::Test {
  protected:
    CliOnlineTest() {
        fs::create_directories(data_dir);
        // Logging on, both boxes ticked, so every entry is written.
        Ini(setting::kLogSize, "1");
        Ini(setting::kLogBox, "1");
        Ini(setting::kTraceBox, "1");
    }

    void Ini(SettingKey key, const std::string& value) const {
        IniWrite(data_dir + "Papyrion.ini", key.section, key.key, value);
    }
    std::string Setting(SettingKey key) const {
        return IniRead(data_dir + "Papyrion.ini", key.section, key.key, "<none>");
    }

    // The site address is appended after the caller's variables, so every run talks to this test's
    // loopback site.
    CliResult Cli(std::vector<std::string> arguments, std::vector<std::string> env = {}) {
        env.push_back("PAPYRION_SITE_URL=" + site.BaseUrl());
        return RunCli(folder, xdg, arguments, env);
    }

    // One account. The log-in succeeds only with the expected form and hands out a session cookie,
    // and the file list and the file answer only requests carrying that cookie. The unconditional
    // /login.php route returns the refusal text that the last test expects on stderr.
    void Account() {
        SiteRoute login = Route("POST", "/login.php", "OK");
        login.when_form = {{"email", "jan@papyrion.example"}, {"password", "geheim 1"}};
        login.headers = {{"Set-Cookie", "session=s7; Path=/"}};
        SiteRoute list = Route("GET", "/getFiles.php",
                               "<item><filename>pdf/brief.pdf</filename><lasttime>2025/03/04 "
                               "05:06:07</lasttime></item>\n");
        list.when_cookie = "session=s7";
        SiteRoute file = Route("GET", "/pdf/brief.pdf", "");
        file.body_file = kLetterhead;
        file.when_cookie = "session=s7";
        site.SetRoutes({login, Route("POST", "/login.php", "Unknown account"), list, file});
    }

    LoopbackSite site;
    RunFolder folder;
    // data_dir ends with a slash because file names are appended to it directly.
    std::string xdg = folder / "xdg";
    std::string data_dir = xdg + "/Papyrion/";
};

// Three requests are expected, and the second carries the query checked below. The answer is
// printed as received, followed by the saved package path after "downloaded".
TEST_F(CliOnlineTest, CheckUpdatePrintsTheAnswerAndDownloadsThePackage) {
    site.SetRoutes({Route("GET", "/update/version10t.txt", "2.0 news"),
                    Route("GET", "/update/papyrion_versie.php", "W update/papyrion_2.0_amd64.deb"),
                    Route("GET", "/update/papyrion_2.0_amd64.deb", kDeb)});
    const CliResult result = Cli({"--check-update"});
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.out, "W update/papyrion_2.0_amd64.deb\ndownloaded\t" + data_dir +
                              "papyrion_2.0_amd64.deb\n");
    EXPECT_EQ(ReadFile(data_dir + "papyrion_2.0_amd64.deb"), kDeb);
    EXPECT_EQ(ReadFile(data_dir + "version10t.txt"), "2.0 news");
    const auto requests = site.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1].query, "&pag=0&fil=0&starts=1&versie=DC2013-09-06_14:23:00");
    EXPECT_NE(Setting(setting::kLastUpdateCheck), "<none>");
    EXPECT_NE(Setting(setting::kLastUpdateCheck), "0");
    EXPECT_THAT(ReadFile(data_dir + "Papyrion_Log.csv"), HasSubstr("00703I;"));
}

// A 404 counts as no answer: stdout gets "?", the exit code is 1, and the stored check day stays
// as it was.
TEST_F(CliOnlineTest, CheckUpdateWithoutAnAnswerPrintsAQuestionMarkAndKeepsTheCheckDay) {
    Ini(setting::kLastUpdateCheck, "45000");
    site.SetRoutes({Route("GET", "/update/papyrion_versie.php", "<html>404</html>", 404)});
    const CliResult result = Cli({"--check-update"});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.out, "?\n");
    EXPECT_EQ(Setting(setting::kLastUpdateCheck), "45000");
}

// The --email address replaces the saved one for the log-in, and the password comes from
// PAPYRION_SITE_PASSWORD. The second run finds the file already saved and reports it as current
// instead of downloading it.
TEST_F(CliOnlineTest, FetchStationeryLogsInWithTheEnvironmentsPasswordAndPrintsEachFile) {
    Account();
    Ini(setting::kAccountEmail, "saved@papyrion.example");
    const std::vector<std::string> env = {"PAPYRION_SITE_PASSWORD=geheim 1"};
    const CliResult first = Cli({"--fetch-stationery", "--email", "jan@papyrion.example"}, env);
    EXPECT_EQ(first.exit_code, 0) << first.err;
    EXPECT_EQ(first.out, "downloaded\t" + data_dir + "brief.pdf\n");
    EXPECT_EQ(ReadFile(data_dir + "brief.pdf"), ReadFile(kLetterhead));
    const CliResult second = Cli({"--fetch-stationery", "--email", "jan@papyrion.example"}, env);
    EXPECT_EQ(second.exit_code, 0) << second.err;
    EXPECT_EQ(second.out, "current\t" + data_dir + "brief.pdf\n");
    // The address was for those runs only; the password went in no URL.
    EXPECT_EQ(Setting(setting::kAccountEmail), "saved@papyrion.example");
    for (const auto& request : site.Requests()) {
        EXPECT_EQ(request.query.find("geheim"), std::string::npos) << request.query;
    }
    EXPECT_THAT(ReadFile(data_dir + "Papyrion_Log.csv"), ::testing::Not(HasSubstr("geheim")));
}

// With a remembered password in its stored form, no environment password is needed. A wrong
// password from the environment takes its place and is refused: exit 1, nothing on stdout, the
// site's text on stderr, and only the log-in request is made.
TEST_F(CliOnlineTest, FetchStationeryUsesTheSavedAccountAndStopsAtARefusal) {
    Account();
    Ini(setting::kAccountEmail, "jan@papyrion.example");
    Ini(setting::kRememberPassword, "y");
    Ini(setting::kPassword, StoredPasswordForm("geheim 1"));
    const CliResult saved = Cli({"--fetch-stationery"});
    EXPECT_EQ(saved.exit_code, 0) << saved.err;
    EXPECT_EQ(saved.out, "downloaded\t" + data_dir + "brief.pdf\n");

    const std::size_t before = site.Requests().size();
    const CliResult refused = Cli({"--fetch-stationery"}, {"PAPYRION_SITE_PASSWORD=wrong"});
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_THAT(refused.out, IsEmpty());
    EXPECT_THAT(refused.err, HasSubstr("Unknown account"));
    EXPECT_EQ(site.Requests().size(), before + 1) << "no list after a refused log-in";
}

}  // namespace
}  // namespace papyrion
