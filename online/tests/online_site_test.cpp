// The update check and the stationery download against the loopback web
// site: the requests made, the files written, the hand-off and the settings.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "core/inifile.h"
#include "core/settings_keys.h"
#include "online/download.h"
#include "online/sampleoverlay.h"
#include "online/stationery.h"
#include "online/stationerysetup.h"
#include "online/updatecheck.h"
#include "pdfengine/pdfengine.h"
#include "platform/httpclient_curl.h"
#include "testsupport/files.h"
#include "testsupport/loopback_site.h"
#include "testsupport/pdf_tools.h"

namespace papyrion {
namespace {

namespace fs = std::filesystem;
using test::LoopbackSite;
using test::ReadFile;
using test::SiteRequest;
using test::SiteRoute;
using test::TempFolder;
using test::WriteFile;

// Absolute path to the sample letterhead PDF in the source tree; the file routes serve it, and
// downloads are compared with it byte for byte.
const std::string kLetterhead = std::string(PAPYRION_SOURCE_DIR) + "/data/Sample_Letterhead.pdf";
// Bitmap passed as the sample overlay's picture, both by the stationery download and by the
// SampleOverlay test.
const std::string kPicture = std::string(PAPYRION_SOURCE_DIR) + "/data/Sample_Picture.bmp";
// Begins with the ar archive magic and one member header, so it passes for a package; the
// "package" case serves it and compares the saved file with it.
const std::string kDeb =
    std::string("!<arch>\ndebian-binary   1700000000  0     0     100644  4 ") + "`\n2.0\n";

// Builds a route that answers one method and path with a fixed body; the status defaults to 200,
// so only error cases pass one.
SiteRoute Route(std::string method, std::string path, std::string body, int status = 200) {
    SiteRoute route;
    route.method = std::move(method);
    route.path = std::move(path);
    route.body = std::move(body);
    route.status = status;
    return route;
}

// Same as a GET route, but the body is read from a file on disk, so a real PDF can be served
// without loading it here.
SiteRoute FileRoute(std::string path, const std::string& file) {
    SiteRoute route = Route("GET", std::move(path), "");
    route.body_file = file;
    return route;
}

// A port nobody listens on.
int ClosedPort() {
    // Binding to the zero-initialised port lets the system pick a free loopback port; getsockname
    // reads back which one it chose.
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // getsockname needs the buffer size in and gives the written size out, so this must be a
    // variable, not a constant.
    socklen_t length = sizeof address;
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);
    // The port comes back in network byte order, so it is converted before it is used in a URL.
    return ntohs(address.sin_port);
}

// Gives "METHOD path" for each request in arrival order; the query and body are left out so whole
// request sequences can be compared.
std::vector<std::string> Paths(const std::vector<SiteRequest>& requests) {
    std::vector<std::string> paths;
    for (const SiteRequest& request : requests)
        paths.push_back(request.method + " " + request.path);
    return paths;
}

// Lists only the folder's direct entries and sorts them, so expectations need not follow directory
// order.
std::vector<std::string> FilesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// One data folder, one HTTP session and the log entries of one test.
class OnlineBench {
  public:
    // The context refers to http, data, log and activity, which are declared above it and so are
    // built first. The translator returns each keyword unchanged, so statuses in these tests are
    // the raw keywords.
    explicit OnlineBench(const std::string& base_url)
        : context{http,
                  MakeSiteAddresses("www.papyrion.example", base_url),
                  data.Path().string() + "/",
                  [](std::string_view keyword) { return std::string(keyword); },
                  [this](std::string_view code, std::string_view text) {
                      // Each log call becomes one "code text" string, for example "00703I Failed
                      // download file ;;;url;path", which the tests match.
                      log.push_back(std::string(code) + " " + std::string(text));
                  },
                  OnlineLimits::Defaults(),
                  nullptr,
                  [this](const std::string& line) { activity.push_back(line); }} {
        // Short limits, so that a stall ends within seconds.
        for (HttpLimits* limits : {&context.limits.version_answer, &context.limits.version_history,
                                   &context.limits.log_in, &context.limits.file_list,
                                   &context.limits.stationery, &context.limits.package}) {
            // Two, one and three seconds per request keep even the stalled case well under the
            // eight seconds allowed per case.
            limits->connect = std::chrono::seconds(2);
            limits->low_speed_time = std::chrono::seconds(1);
            limits->total = std::chrono::seconds(3);
        }
    }

    // Always ends in a slash, so a file name can be appended directly, as the context's data
    // folder is given.
    std::string Dir() const { return data.Path().string() + "/"; }

    // A new temporary folder per bench, so each case sees only the files its own run wrote.
    TempFolder data;
    CurlHttpClient http;
    std::vector<std::string> log;
    std::vector<std::string> activity;
    // Must stay the last member: its initialiser reads http and data, and its lambdas capture this
    // to reach log and activity.
    OnlineContext context;
};

// Strings in the form Paths() returns; the history file is always fetched before the check.
constexpr const char* kCheck = "GET /update/papyrion_versie.php";
constexpr const char* kHistory = "GET /update/version10t.txt";

TEST(UpdateCheckSite, AnswersGiveTheirStatusRequestsFilesAndHandOff) {
    SiteRoute stall = Route("GET", "/update/papyrion_versie.php", "late");
    stall.mode = "stall";
    // Each case reads as follows. A "you_w" answer in any case gives the up-to-date status. Up to
    // 299 characters are shown as given, and 300 are refused with "?". A "W update/" path ending
    // in .deb is fetched, while .msi or .exe only name a newer version. A ".." path is never
    // requested. A missing or HTML package is asked for but neither kept nor handed off.
    const struct {
        std::string name;
        SiteRoute answer;
        std::vector<SiteRoute> more;
        std::string status;  // Label69
        std::vector<std::string> requests;
        std::vector<std::string> files;  // besides version10t.txt
        bool handed_off;
        bool answered;
    } cases[] = {
        {"up to date",
         Route("GET", "/update/papyrion_versie.php", "YOU_WORK_WITH_THE_LATEST"),
         {},
         "YouareUpToDate",
         {kHistory, kCheck},
         {},
         false,
         true},
        {"lower case",
         Route("GET", "/update/papyrion_versie.php", "you_w"),
         {},
         "YouareUpToDate",
         {kHistory, kCheck},
         {},
         false,
         true},
        {"299 characters",
         Route("GET", "/update/papyrion_versie.php", std::string(299, 'y')),
         {},
         std::string(299, 'y'),
         {kHistory, kCheck},
         {},
         false,
         true},
        {"300 characters",
         Route("GET", "/update/papyrion_versie.php", std::string(300, 'y')),
         {},
         "?",
         {kHistory, kCheck},
         {},
         false,
         false},
        {"empty",
         Route("GET", "/update/papyrion_versie.php", ""),
         {},
         "",
         {kHistory, kCheck},
         {},
         false,
         true},
        {"404",
         Route("GET", "/update/papyrion_versie.php", "<html>404</html>", 404),
         {},
         "?",
         {kHistory, kCheck},
         {},
         false,
         false},
        {"x",
         Route("GET", "/update/papyrion_versie.php", "x"),
         {},
         "x",
         {kHistory, kCheck},
         {},
         false,
         true},
        {"abc",
         Route("GET", "/update/papyrion_versie.php", "abc"),
         {},
         "abc",
         {kHistory, kCheck},
         {},
         false,
         true},
        {"package",
         Route("GET", "/update/papyrion_versie.php", "W update/papyrion_2.0_amd64.deb"),
         {Route("GET", "/update/papyrion_2.0_amd64.deb", kDeb)},
         "W update/papyrion_2.0_amd64.deb",
         {kHistory, kCheck, "GET /update/papyrion_2.0_amd64.deb"},
         {"papyrion_2.0_amd64.deb"},
         true,
         true},
        {"package missing",
         Route("GET", "/update/papyrion_versie.php", "W update/p_2.0.deb"),
         {},
         "W update/p_2.0.deb",
         {kHistory, kCheck, "GET /update/p_2.0.deb"},
         {},
         false,
         true},
        {"package is a page",
         Route("GET", "/update/papyrion_versie.php", "W update/p_2.0.deb"),
         {Route("GET", "/update/p_2.0.deb", "<html>sorry</html>")},
         "W update/p_2.0.deb",
         {kHistory, kCheck, "GET /update/p_2.0.deb"},
         {},
         false,
         true},
        {".msi",
         Route("GET", "/update/papyrion_versie.php", "W update/setup.msi"),
         {},
         "NieuweVersieSite setup.msi",
         {kHistory, kCheck},
         {},
         false,
         true},
        {".exe",
         Route("GET", "/update/papyrion_versie.php", "W update/setup.exe"),
         {},
         "NieuweVersieSite setup.exe",
         {kHistory, kCheck},
         {},
         false,
         true},
        {"..",
         Route("GET", "/update/papyrion_versie.php", "W update/../../../x.deb"),
         {},
         "W update/../../../x.deb",
         {kHistory, kCheck},
         {},
         false,
         true},
        {"stall", stall, {}, "?", {kHistory, kCheck}, {}, false, false},
    };
    // One site serves every case; its routes are swapped per case, but its request log keeps
    // growing, hence the count taken before each run.
    LoopbackSite site;
    for (const auto& c : cases) {
        // The history route comes first in every case, so version10t.txt is written in each case's
        // folder.
        std::vector<SiteRoute> routes = {Route("GET", "/update/version10t.txt", "2.0: news")};
        routes.push_back(c.answer);
        routes.insert(routes.end(), c.more.begin(), c.more.end());
        site.SetRoutes(routes);
        // Index where this case's requests start in the shared log.
        const std::size_t before = site.Requests().size();
        OnlineBench bench(site.BaseUrl());
        SettingsModel settings(bench.data / "Papyrion.ini", nullptr,
                               [](std::string_view) { return std::string(); });
        // One program start; it shows up as starts=1 in the check's query.
        settings.SetValue(setting::kProgramStarts, "1");
        // A fresh run state, so the plan must be due; the same state is checked below for
        // once-per-run.
        UpdateRunState run;
        const UpdateCheckPlan plan =
            PlanUpdateCheck(settings, run, std::chrono::system_clock::now());
        ASSERT_TRUE(plan.due) << c.name;

        // Measures the whole check, so a stall that ignored the short limits fails here instead of
        // hanging.
        const auto start = std::chrono::steady_clock::now();
        const UpdateCheckResult result = CheckForUpdate(bench.context, plan.query);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8)) << c.name;
        // Moves the result into the run state and settings; run.status, the hand-off and the last
        // check date are all read from there below.
        ApplyUpdateCheck(settings, run, result, plan.today);

        EXPECT_EQ(run.status, c.status) << c.name;
        const std::vector<SiteRequest> all = site.Requests();
        // Only the requests this case made, from the offset saved before the run.
        const std::vector<SiteRequest> made(all.begin() + static_cast<long>(before), all.end());
        EXPECT_EQ(Paths(made), c.requests) << c.name;
        // version10t.txt is added here, since the table lists only the files beyond it.
        std::vector<std::string> files = c.files;
        files.push_back("version10t.txt");
        std::sort(files.begin(), files.end());
        EXPECT_EQ(FilesIn(bench.data.Path()), files) << c.name;
        EXPECT_EQ(OfferPackageAtEnd(run), c.handed_off) << c.name;
        EXPECT_EQ(result.answered, c.answered) << c.name;
        // The date is stored only for an answered check; "?" answers, which have answered false,
        // leave the setting at zero.
        EXPECT_EQ(settings.Number(setting::kLastUpdateCheck), c.answered ? plan.today : 0)
            << c.name;
        // A second plan in the same run is never due, whether or not the first check was answered.
        EXPECT_FALSE(PlanUpdateCheck(settings, run, std::chrono::system_clock::now()).due)
            << c.name << ": once per run";
        if (c.handed_off) {
            EXPECT_EQ(run.package_name, "papyrion_2.0_amd64.deb");
            EXPECT_EQ(ReadFile(run.package_path), kDeb);
        }
        // made[0] is the history download, so made[1] is the version check.
        ASSERT_GE(made.size(), 2u) << c.name;
        // The starts value comes from the setting written above.
        EXPECT_EQ(made[1].query, "&pag=0&fil=0&starts=1&versie=DC2013-09-06_14:23:00") << c.name;
        EXPECT_EQ(made[1].Header("user-agent"), "Mozilla/3.0 (compatible; Indy Library)");
    }
}

TEST(UpdateCheckSite, AnUnreachableSiteGivesAQuestionMarkAndLogsTheFailedHistory) {
    OnlineBench bench("http://127.0.0.1:" + std::to_string(ClosedPort()));
    // Nothing listens on the port, so both the history and the check fail to connect.
    const UpdateCheckResult result = CheckForUpdate(bench.context, UpdateQuery(0, 0, 1));
    EXPECT_FALSE(result.answered);
    EXPECT_EQ(result.status, "?");
    // A failed history download leaves no partial version10t.txt behind.
    EXPECT_TRUE(FilesIn(bench.data.Path()).empty());
    // Log entries give the URL and the local target, joined by a semicolon after the ";;;" prefix.
    const std::string where =
        bench.context.site.VersionHistory() + ";" + bench.Dir() + "version10t.txt";
    EXPECT_EQ(bench.log, (std::vector<std::string>{"00701I Start  download file ;;;" + where,
                                                   "00703I Failed download file ;;;" + where}));
}

// The account: a log-in that sets a session cookie, a list and files that
// are given only with that cookie.
class StationerySite : public ::testing::Test {
  protected:
    // site is declared before bench, so it is already serving when bench reads its base URL.
    StationerySite() : bench(site.BaseUrl()) { SetList(TwoItems()); }

    // One list entry in the form the list parser reads: a path on the site and the server's last
    // change time.
    static std::string Item(const std::string& path, const std::string& time) {
        return "<item><filename>" + path + "</filename><lasttime>" + time + "</lasttime></item>\n";
    }
    // Two files a day apart; the tests pin local files to these exact times.
    static std::string TwoItems() {
        return Item("pdf/first.pdf", "2025/03/04 05:06:07") +
               Item("pdf/second.pdf", "2025/03/05 08:09:10");
    }

    // The first login route answers only the exact form fields and sets the cookie. The bare login
    // route answers any other form with a refusal. The list and every file route answer only with
    // that cookie.
    void SetList(const std::string& list, std::vector<SiteRoute> files = {}) {
        SiteRoute login = Route("POST", "/login.php", "OK\r\n");
        login.when_form = {{"email", kAddress}, {"password", kPassword}};
        login.headers = {{"Set-Cookie", "session=s42; Path=/"}};
        SiteRoute listed = Route("GET", "/getFiles.php", list);
        listed.when_cookie = "session=s42";
        std::vector<SiteRoute> routes = {login, Route("POST", "/login.php", "Unknown account"),
                                         listed};
        // An empty vector means both default files, so a caller cannot ask for a list with no file
        // routes.
        if (files.empty()) {
            files = {FileRoute("/pdf/first.pdf", kLetterhead),
                     FileRoute("/pdf/second.pdf", kLetterhead)};
        }
        for (SiteRoute& file : files) {
            file.when_cookie = "session=s42";
            routes.push_back(file);
        }
        site.SetRoutes(routes);
    }

    // Passes false for the sample flag, so only the fresh-install test makes Sample.pdf.
    StationeryDownloadReport Download(const std::string& password = kPassword) {
        return DownloadStationery(bench.context, session, kAddress, password, false, kPicture);
    }

    // Reads the text as local time, as the downloader must for a file's time to match. tm_isdst of
    // -1 lets mktime pick the daylight saving rule for that date.
    static std::chrono::system_clock::time_point LocalTime(const char* text) {
        std::tm local{};
        strptime(text, "%Y/%m/%d %H:%M:%S", &local);
        local.tm_isdst = -1;
        return std::chrono::system_clock::from_time_t(std::mktime(&local));
    }

    static constexpr const char* kAddress = "jan@papyrion.example";
    // Holds +, space, = and /, which all need percent-encoding, so both the encoding and any leak
    // of it can be seen.
    static constexpr const char* kPassword = "p+ss w=rd/";
    LoopbackSite site;
    OnlineBench bench;
    // Persists across Download calls within one test; the tests that need a fresh log-in make
    // their own.
    AccountSession session;
};

TEST_F(StationerySite, LogsInListsAndDownloadsWithTheSessionNeverPuttingThePasswordInAUrl) {
    const StationeryDownloadReport report = Download();
    EXPECT_EQ(report.login.state, "OK");
    EXPECT_EQ(report.status, "2 f5FilesFound");
    EXPECT_EQ(report.list.Counter(), 3);
    ASSERT_EQ(report.files.size(), 2u);
    for (const FileDownload& file : report.files) {
        EXPECT_EQ(file.outcome, FileDownload::Outcome::kDownloaded) << file.name << file.error;
    }
    EXPECT_EQ(ReadFile(bench.Dir() + "first.pdf"), ReadFile(kLetterhead));
    // A downloaded file gets the server's lasttime as its modification time.
    EXPECT_EQ(fs::last_write_time(bench.Dir() + "second.pdf"),
              fs::file_time_type::clock::from_sys(LocalTime("2025/03/05 08:09:10")));
    EXPECT_EQ(report.first_pdf, bench.Dir() + "first.pdf");

    const std::vector<SiteRequest> requests = site.Requests();
    EXPECT_EQ(Paths(requests),
              (std::vector<std::string>{"POST /login.php", "GET /getFiles.php",
                                        "GET /pdf/first.pdf", "GET /pdf/second.pdf"}));
    // Each special character is percent-encoded, @ and + included, so the server reads the exact
    // address and password.
    EXPECT_EQ(requests[0].body, "email=jan%40papyrion.example&password=p%2Bss%20w%3Drd%2F");
    EXPECT_EQ(requests[1].query, "t=a2NvQnFjcXtza3BwL2d5Y25ybWc%3D");
    EXPECT_EQ(requests[1].Header("accept"), "text/html, */*");
    EXPECT_EQ(requests[1].Header("content-type"), "text/html");
    // Every request after the log-in carries the session cookie, and no query holds "ss", a piece
    // of the password.
    for (std::size_t i = 1; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i].Header("cookie"), "session=s42") << requests[i].path;
        EXPECT_EQ(requests[i].query.find("ss"), std::string::npos) << requests[i].query;
    }
    // No log line holds the password, plain or encoded.
    for (const std::string& entry : bench.log) {
        EXPECT_EQ(entry.find("w=rd"), std::string::npos) << entry;
        EXPECT_EQ(entry.find("w%3Drd"), std::string::npos) << entry;
    }
    EXPECT_EQ(bench.log.size(), 4u);
}

// Equal time counts as current and is kept; one second older is enough to fetch again.
TEST_F(StationerySite, AFileAsNewAsTheServersStaysAndOneSecondOlderIsFetched) {
    WriteFile(bench.Dir() + "first.pdf", "%PDF-local");
    WriteFile(bench.Dir() + "second.pdf", "%PDF-local");
    const auto first_time = LocalTime("2025/03/04 05:06:07");
    fs::last_write_time(bench.Dir() + "first.pdf", fs::file_time_type::clock::from_sys(first_time));
    fs::last_write_time(bench.Dir() + "second.pdf",
                        fs::file_time_type::clock::from_sys(LocalTime("2025/03/05 08:09:09")));
    const StationeryDownloadReport report = Download();
    ASSERT_EQ(report.files.size(), 2u);
    EXPECT_EQ(report.files[0].outcome, FileDownload::Outcome::kCurrent);
    EXPECT_EQ(report.files[1].outcome, FileDownload::Outcome::kDownloaded);
    EXPECT_EQ(ReadFile(bench.Dir() + "first.pdf"), "%PDF-local");
    EXPECT_EQ(ReadFile(bench.Dir() + "second.pdf"), ReadFile(kLetterhead));
    EXPECT_NE(
        std::find(bench.activity.begin(), bench.activity.end(), "f5uwfile : first.pdf f5allready"),
        bench.activity.end());
    // The last request is second.pdf, so first.pdf was never asked for.
    EXPECT_EQ(Paths(site.Requests()).back(), "GET /pdf/second.pdf");
}

TEST_F(StationerySite, ARefusedOrUnreachableLogInRequestsNoList) {
    const StationeryDownloadReport refused = Download("wrong");
    EXPECT_EQ(refused.login.state, "Unknown account");
    // The status joins two keywords with the server's own refusal text.
    EXPECT_EQ(refused.status, "f5Accongeldig - f5logonantw Unknown account");
    // A refused log-in stops the run before the list is asked for.
    EXPECT_EQ(Paths(site.Requests()), std::vector<std::string>{"POST /login.php"});
    EXPECT_TRUE(refused.files.empty());

    // A second bench on a closed port, to show the connection failure state apart from a refusal.
    OnlineBench away("http://127.0.0.1:" + std::to_string(ClosedPort()));
    AccountSession other;
    const LogInResult result = AccountLogIn(away.context, other, kAddress, kPassword);
    EXPECT_EQ(result.state, "sitenotavail");
    EXPECT_FALSE(other.LoggedIn());
}

TEST_F(StationerySite, AnEmptyOrNoFilesListShowsItsMessage) {
    const struct {
        std::string list;
        std::string message;
    } cases[] = {
        {"", "f5leeglijst"},
        {"  NO FILES FOR THIS ACCOUNT\r\n", "NO FILES FOR THIS ACCOUNT"},
    };
    for (const auto& c : cases) {
        // A fresh session per case, so each case logs in again against the newly set routes.
        SetList(c.list);
        AccountSession fresh;
        const FileList list = FetchFileList(bench.context, fresh, kAddress, kPassword);
        // A "NO FILES" answer is shown without its leading spaces and line end; an empty list gets
        // its own keyword.
        EXPECT_EQ(list.message, c.message);
        EXPECT_EQ(list.Counter(), 0);
    }
}

TEST_F(StationerySite, NamesThatBreakTheRulesAreRefusedAndTheLoopGoesOn) {
    // A parent path, a backslash, the settings file's own name, a bare "..", an empty name, and
    // one valid file last.
    SetList(Item("../x.pdf", "2025/03/04 05:06:07") + Item("a\\b.pdf", "2025/03/04 05:06:07") +
                Item("Papyrion.ini", "2025/03/04 05:06:07") + Item("..", "2025/03/04 05:06:07") +
                Item("", "2025/03/04 05:06:07") + Item("pdf/second.pdf", "2025/03/05 08:09:10"),
            {FileRoute("/x.pdf", kLetterhead), FileRoute("/pdf/second.pdf", kLetterhead)});
    const TempFolder outside;
    const StationeryDownloadReport report = Download();
    // Four refusals plus the valid file, so a refused name does not end the loop.
    ASSERT_EQ(report.files.size(), 5u);  // the empty name is no entry
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(report.files[i].outcome, FileDownload::Outcome::kRefused) << report.files[i].name;
    }
    EXPECT_EQ(report.files[4].outcome, FileDownload::Outcome::kDownloaded);
    // Nothing but the valid file is written; Papyrion.ini in particular is neither created nor
    // overwritten.
    EXPECT_EQ(FilesIn(bench.data.Path()), std::vector<std::string>{"second.pdf"});
    // A /x.pdf route exists, so a download out of the folder would be visible here; the request
    // list below shows it was never asked for.
    EXPECT_FALSE(fs::exists(bench.data.Path().parent_path() / "x.pdf"));
    EXPECT_EQ(
        Paths(site.Requests()),
        (std::vector<std::string>{"POST /login.php", "GET /getFiles.php", "GET /pdf/second.pdf"}));
    // A later download does not fill first_pdf when the list's first entries were refused.
    EXPECT_TRUE(report.first_pdf.empty());
}

TEST_F(StationerySite, AFailedDownloadKeepsTheOldFileAndItsTime) {
    SiteRoute endless = Route("GET", "/pdf/second.pdf", "");
    endless.mode = "chunked";
    endless.body = "%PDF-";
    // 10000 chunks of five bytes make 50000 bytes, well over the 20000-byte cap set below.
    endless.repeat = 10000;
    // A redirect to a local file URL must be refused, not followed.
    SiteRoute redirect = Route("GET", "/pdf/third.pdf", "", 302);
    redirect.headers = {{"Location", "file:///etc/passwd"}};
    SetList(TwoItems() + Item("pdf/third.pdf", "2025/03/05 08:09:10") +
                Item("pdf/fourth.pdf", "2025/03/05 08:09:10"),
            {Route("GET", "/pdf/first.pdf", "<html>404</html>", 404), endless, redirect,
             FileRoute("/pdf/fourth.pdf", kLetterhead)});
    bench.context.limits.stationery.max_bytes = 20000;
    // An existing file with an old time, so a failed fetch of first.pdf must leave both content
    // and time as they were.
    WriteFile(bench.Dir() + "first.pdf", "%PDF-old");
    const auto old_time = fs::file_time_type::clock::from_sys(LocalTime("2020/01/01 00:00:00"));
    fs::last_write_time(bench.Dir() + "first.pdf", old_time);

    const StationeryDownloadReport report = Download();
    ASSERT_EQ(report.files.size(), 4u);
    EXPECT_EQ(report.files[0].outcome, FileDownload::Outcome::kFailed);
    EXPECT_EQ(report.files[1].outcome, FileDownload::Outcome::kFailed);  // over the cap
    EXPECT_EQ(report.files[2].outcome, FileDownload::Outcome::kFailed);  // to file://
    EXPECT_EQ(report.files[3].outcome, FileDownload::Outcome::kDownloaded);
    EXPECT_EQ(ReadFile(bench.Dir() + "first.pdf"), "%PDF-old");
    EXPECT_EQ(fs::last_write_time(bench.Dir() + "first.pdf"), old_time);
    // No partial second.pdf or third.pdf is left behind after a failure.
    EXPECT_EQ(FilesIn(bench.data.Path()), (std::vector<std::string>{"first.pdf", "fourth.pdf"}));
    int failed = 0;
    for (const std::string& entry : bench.log) {
        failed += entry.starts_with("00703I Failed download file ;;;") ? 1 : 0;
    }
    // Each of the three failures logs its own failure line.
    EXPECT_EQ(failed, 3);
}

TEST_F(StationerySite, AFreshInstallationMakesTheSampleAndTheFirstFileTheLetterhead) {
    SettingsModel settings(bench.data / "Papyrion.ini", nullptr,
                           [](std::string_view) { return std::string(); });
    const StationeryDownloadReport report =
        DownloadStationery(bench.context, session, kAddress, kPassword, true, kPicture);
    EXPECT_TRUE(report.sample_made);
    const std::string sample = bench.Dir() + "Sample.pdf";
    EXPECT_EQ(test::QpdfProblems(sample), "");
    EXPECT_EQ(test::QpdfPageCount(sample), 1);
    pdf::PdfEngine engine;
    ASSERT_EQ(engine.OpenFile(sample), 1);
    EXPECT_EQ(engine.GetDocInfo(pdf::kInfoAuthor), "Papyrion drag-and-drop");
    EXPECT_EQ(engine.GetDocInfo(pdf::kInfoTitle), "Sample overlay");
    EXPECT_EQ(engine.GetDocInfo(pdf::kInfoSubject), "ZiviRAVSite");

    // Puts the first downloaded PDF into the settings as the letterhead; the lines below check
    // each key and the ini sections they land in.
    EXPECT_TRUE(TakeFirstDownload(settings, report));
    EXPECT_EQ(settings.Value(setting::kSetupStatus), "1");
    EXPECT_EQ(settings.Value(setting::kWithStationery), "1");
    EXPECT_EQ(settings.Value(setting::kLetterheadFile), bench.Dir() + "first.pdf");
    EXPECT_EQ(settings.ItemIndex(setting::kLetterheadMode), 1);
    EXPECT_EQ(IniRead(settings.File(), "Overlay", "Brief papier", ""), bench.Dir() + "first.pdf");
    EXPECT_EQ(IniRead(settings.File(), "Opties", "BriefPapier", ""), "1");
}

TEST_F(StationerySite, AFirstFileThatIsNoPdfNeverBecomesTheLetterhead) {
    // The first file answers 200 with HTML, so only its content shows that it is no PDF.
    SetList(TwoItems(), {Route("GET", "/pdf/first.pdf", "<html>Welcome</html>"),
                         FileRoute("/pdf/second.pdf", kLetterhead)});
    SettingsModel settings(bench.data / "Papyrion.ini", nullptr,
                           [](std::string_view) { return std::string(); });
    const StationeryDownloadReport report = Download();
    // A body that is no PDF is not saved under the PDF's name.
    EXPECT_FALSE(fs::exists(bench.Dir() + "first.pdf"));
    EXPECT_FALSE(TakeFirstDownload(settings, report));
    // The setup status is still set even when no letterhead is taken.
    EXPECT_EQ(settings.Value(setting::kSetupStatus), "1");
    EXPECT_NE(settings.Value(setting::kLetterheadFile), bench.Dir() + "first.pdf");
}

TEST(SampleOverlay, DrawsThePictureAndRingsOnOnePage) {
    TempFolder folder;
    const std::string dir = folder.Path().string() + "/";
    ASSERT_TRUE(CreateSampleOverlay(dir, kPicture, "www.papyrion.example"));
    EXPECT_EQ(test::QpdfProblems(dir + "Sample.pdf"), "");
    const std::string text = test::PdfText(dir + "Sample.pdf");
    EXPECT_NE(text.find("Visit our site to create your own overlay"), std::string::npos) << text;
    EXPECT_NE(text.find("WWW.PAPYRION.EXAMPLE"), std::string::npos) << text;
    // The picture's letterhead band (dark blue) sits at left 110, top 580.
    const test::Raster page = test::RenderPage(dir + "Sample.pdf", 1, 72);
    ASSERT_GT(page.width, 0);
    // At 72 dpi one pixel is one point; the page height minus the PDF top gives the raster row,
    // and the offsets land inside the band.
    const auto band = page.At(110 + 50, page.height - 580 + 25);
    // Low red and high blue, as dark blue needs.
    EXPECT_LT(band[0], 120);
    EXPECT_GT(band[2], 150);
    // Only the sample is left in the folder, with no work files.
    EXPECT_EQ(FilesIn(folder.Path()), std::vector<std::string>{"Sample.pdf"});
    // Without its picture the sample is still made.
    ASSERT_TRUE(CreateSampleOverlay(dir, dir + "missing.bmp", "x"));
}

}  // namespace
}  // namespace papyrion
