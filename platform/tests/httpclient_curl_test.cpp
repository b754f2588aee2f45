// The libcurl client against the loopback web site: what it sends, what it
// keeps, and where it stops.

#include "platform/httpclient_curl.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/httpclient_recording.h"
#include "testsupport/files.h"
#include "testsupport/loopback_site.h"

namespace papyrion {
namespace {

namespace fs = std::filesystem;
using Outcome = HttpResult::Outcome;
using test::LoopbackSite;
using test::ReadFile;
using test::SiteRoute;
using test::TempFolder;
using test::WriteFile;

// Builds a route that answers the given path with a body and status, and leaves the other
// SiteRoute fields at their defaults.
SiteRoute Route(std::string path, std::string body, int status = 200) {
    SiteRoute route;
    route.path = std::move(path);
    route.body = std::move(body);
    route.status = status;
    return route;
}

SiteRoute Redirect(std::string path, std::string location) {
    // A 302 answer whose Location header is the target; the "moved" body only matters when the
    // redirect is refused.
    SiteRoute route = Route(std::move(path), "moved", 302);
    route.headers = {{"Location", std::move(location)}};
    return route;
}

// Small limits, so that the stalls below end in a second or two.
HttpRequest Request(const std::string& url, std::uint64_t max_bytes = 1024) {
    // The 4 s total limit is what lets StopsAtEveryLimit require each case to end within 6 s. The
    // default cap of 1024 bytes is below the "/big" and "/chunked" bodies.
    HttpRequest request;
    request.url = url;
    request.limits.connect = std::chrono::seconds(2);
    request.limits.low_speed_time = std::chrono::seconds(1);
    request.limits.total = std::chrono::seconds(4);
    request.limits.max_bytes = max_bytes;
    return request;
}

// Files in a folder, hidden side files included.
std::vector<std::string> Names(const fs::path& folder) {
    // directory_iterator also lists dot files, so a leftover temporary side file shows up. Sorting
    // makes the comparison independent of listing order.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Unlike FileUrlFromPath, "/" is escaped here as %2F, and a space becomes %20 rather than "+".
// Multi-byte UTF-8 is escaped one byte at a time.
TEST(HttpForm, EncodesEverythingButUnreservedCharacters) {
    EXPECT_EQ(PercentEncode("aZ09-._~"), "aZ09-._~");
    EXPECT_EQ(PercentEncode("a+b/c=d e\r\n"), "a%2Bb%2Fc%3Dd%20e%0D%0A");
    EXPECT_EQ(PercentEncode("\xc3\xa9"), "%C3%A9");
    EXPECT_EQ(EncodeForm({{"email", "jan@x.nl"}, {"password", "p&w=1"}}),
              "email=jan%40x.nl&password=p%26w%3D1");
}

TEST(CurlHttpClient, GetSendsTheUserAgentAndHeadersAndReturnsStatusAndBody) {
    LoopbackSite site({Route("/a", "hello"), Route("/gone", "<html>missing</html>", 404)});
    CurlHttpClient client;
    HttpRequest request = Request(site.BaseUrl() + "/a?x=1&y=2");
    request.headers = {"Accept: text/html, */*", "Content-Type: text/html"};
    const HttpResult ok = client.Get(request);
    EXPECT_TRUE(ok.Ok()) << ok.error;
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(ok.body, "hello");

    const HttpResult missing = client.Get(Request(site.BaseUrl() + "/gone"));
    // A 404 counts as answered, since the server replied, but not as Ok.
    EXPECT_TRUE(missing.Answered());
    EXPECT_FALSE(missing.Ok());
    EXPECT_EQ(missing.status, 404);

    const auto requests = site.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, "/a");
    EXPECT_EQ(requests[0].query, "x=1&y=2");
    // Headers are looked up by lowercase name. The Host header must carry the numeric loopback
    // address and the port.
    EXPECT_EQ(requests[0].Header("user-agent"), "Mozilla/3.0 (compatible; Indy Library)");
    EXPECT_EQ(requests[0].Header("accept"), "text/html, */*");
    EXPECT_EQ(requests[0].Header("content-type"), "text/html");
    EXPECT_EQ(requests[0].Header("host"), "127.0.0.1:" + std::to_string(site.Port()));
}

// The site answers with the first route whose conditions match. So login (exact form) comes before
// the catch-all refused POST, and the cookie-gated list comes before the 403 fallback.
TEST(CurlHttpClient, KeepsCookiesForItsSessionOnly) {
    SiteRoute login = Route("/login", "OK");
    login.method = "POST";
    login.when_form = {{"email", "jan@x.nl"}, {"password", "p&w=1"}};
    login.headers = {{"Set-Cookie", "session=s42; Path=/"}};
    SiteRoute refused = Route("/login", "Unknown account");
    refused.method = "POST";
    SiteRoute list = Route("/list", "the list");
    list.when_cookie = "session=s42";
    LoopbackSite site({login, refused, list, Route("/list", "NO ACCESS", 403)});

    CurlHttpClient client;
    const HttpResult answer = client.PostForm(Request(site.BaseUrl() + "/login"),
                                              {{"email", "jan@x.nl"}, {"password", "p&w=1"}});
    EXPECT_EQ(answer.body, "OK");
    EXPECT_EQ(client.Get(Request(site.BaseUrl() + "/list")).body, "the list");

    // A fresh client has no session cookie, so it gets the 403 fallback, and its partial form
    // falls through to "Unknown account".
    CurlHttpClient other;
    EXPECT_EQ(other.Get(Request(site.BaseUrl() + "/list")).status, 403);
    EXPECT_EQ(other.PostForm(Request(site.BaseUrl() + "/login"), {{"email", "jan@x.nl"}}).body,
              "Unknown account");
    const auto requests = site.Requests();
    ASSERT_EQ(requests.size(), 4u);
    // The first request, the login, shows that the form body is percent-encoded.
    EXPECT_EQ(requests[0].body, "email=jan%40x.nl&password=p%26w%3D1");
    EXPECT_EQ(requests[0].Header("content-type"), "application/x-www-form-urlencoded");
}

// Every case must fail with its own outcome, keep at most 1024 body bytes and end within 6 s.
TEST(CurlHttpClient, StopsAtEveryLimit) {
    SiteRoute stall = Route("/stall", "late");
    stall.mode = "stall";
    SiteRoute trickle = Route("/trickle", "slow body");
    trickle.mode = "trickle";
    trickle.seconds = 3;
    SiteRoute endless = Route("/endless", "");
    endless.mode = "endless";
    SiteRoute chunked = Route("/chunked", "y");
    chunked.mode = "chunked";
    // The 5000 repeated bytes are sent without a Content-Length, so only counting received bytes
    // can catch the cap.
    chunked.repeat = 5000;
    SiteRoute truncated = Route("/truncated", "half");
    truncated.mode = "truncated";
    SiteRoute big = Route("/big", "z");
    // 2000 bytes are announced up front, which is over the 1024 cap.
    big.repeat = 2000;
    LoopbackSite site({stall, trickle, endless, chunked, truncated, big});

    // A port nobody listens on: bound, then closed again.
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    // The address has port 0, so bind lets the kernel choose a free port. Closing the socket
    // leaves that port with no listener, so the connection is refused.
    const int closed_port = ntohs(address.sin_port);
    ::close(probe);

    const struct {
        std::string url;
        Outcome outcome;
    } cases[] = {
        {site.BaseUrl() + "/stall", Outcome::kTimedOut},
        {site.BaseUrl() + "/trickle", Outcome::kTimedOut},
        {site.BaseUrl() + "/endless", Outcome::kTooLarge},
        {site.BaseUrl() + "/chunked", Outcome::kTooLarge},  // length never announced
        {site.BaseUrl() + "/big", Outcome::kTooLarge},      // announced over the cap
        {site.BaseUrl() + "/truncated", Outcome::kIncomplete},
        {"http://127.0.0.1:" + std::to_string(closed_port) + "/", Outcome::kUnreachable},
        // https is never answered by plain http: no silent fall-back.
        {"https://127.0.0.1:" + std::to_string(site.Port()) + "/big", Outcome::kUnreachable},
        {"file:///etc/passwd", Outcome::kBadRequest},
        {"ftp://127.0.0.1/x", Outcome::kBadRequest},
    };
    CurlHttpClient client;
    // One client serves all cases, so a failed request must not disturb the next one.
    for (const auto& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        const HttpResult result = client.Get(Request(c.url));
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(result.outcome, c.outcome) << c.url << ": " << result.error;
        EXPECT_FALSE(result.Ok()) << c.url;
        EXPECT_LE(result.body.size(), 1024u) << c.url;
        // 6 s is the 4 s total limit plus a margin.
        EXPECT_LT(took, std::chrono::seconds(6)) << c.url;
    }
}

TEST(CurlHttpClient, FollowsRedirectsOnlyWithinTheSite) {
    LoopbackSite site;
    const std::string base = site.BaseUrl();
    // This is the same server reached under another host name. A refusal here shows that the host
    // text is compared, not the address.
    const std::string other_host = "http://localhost:" + std::to_string(site.Port());
    site.SetRoutes({Redirect("/hop1", "/hop2"), Redirect("/hop2", base + "/end"),
                    Route("/end", "arrived"), Redirect("/file", "file:///etc/passwd"),
                    Redirect("/away", other_host + "/end"), Redirect("/loop", "/loop"),
                    Redirect("/tls", "https://127.0.0.1:" + std::to_string(site.Port()) + "/end")});
    CurlHttpClient client;

    const HttpResult followed = client.Get(Request(base + "/hop1"));
    EXPECT_TRUE(followed.Ok()) << followed.error;
    EXPECT_EQ(followed.body, "arrived");
    // final_url reports the end of two hops, one relative and one absolute.
    EXPECT_EQ(followed.final_url, base + "/end");

    // These cover a file scheme, another host, a redirect to itself, and a switch to https. Each
    // is refused with no body kept.
    for (const char* path : {"/file", "/away", "/loop", "/tls"}) {
        const HttpResult refused = client.Get(Request(base + path));
        EXPECT_EQ(refused.outcome, Outcome::kRedirectRefused) << path << ": " << refused.error;
        EXPECT_TRUE(refused.body.empty()) << path;
    }
    // The refused targets were never asked.
    for (const auto& request : site.Requests()) {
        EXPECT_EQ(request.Header("host"), "127.0.0.1:" + std::to_string(site.Port()));
    }
}

TEST(CurlHttpClient, DownloadReplacesTheTargetOnlyWithACompleteGoodAnswer) {
    SiteRoute chunked = Route("/chunked", "c");
    chunked.mode = "chunked";
    chunked.repeat = 5000;
    SiteRoute truncated = Route("/truncated", "half");
    truncated.mode = "truncated";
    LoopbackSite site({Route("/new.pdf", "%PDF-new"),
                       Route("/missing.pdf", "<html>404</html>", 404), chunked, truncated});
    TempFolder folder;
    const fs::path target = folder / "file.pdf";
    CurlHttpClient client;

    const struct {
        std::string path;
        bool accept;
        Outcome outcome;
    } refused[] = {
        {"/missing.pdf", true, Outcome::kAnswered},  // a 404 page is no file
        {"/chunked", true, Outcome::kTooLarge},
        {"/truncated", true, Outcome::kIncomplete},
        {"/new.pdf", false, Outcome::kRejected},
    };
    for (const auto& c : refused) {
        // The target is rewritten and then backdated five hours, so any write during the download
        // would change its time even if the content matched.
        WriteFile(target, "old");
        const auto old_time = fs::last_write_time(target) - std::chrono::hours(5);
        fs::last_write_time(target, old_time);
        // The accept callback decides per case; returning false must give kRejected even though
        // the answer was good.
        const HttpResult result = client.Download(Request(site.BaseUrl() + c.path), target,
                                                  [&](const fs::path&) { return c.accept; });
        EXPECT_EQ(result.outcome, c.outcome) << c.path;
        EXPECT_FALSE(result.Ok() && c.accept) << c.path;
        EXPECT_EQ(ReadFile(target), "old") << c.path;
        EXPECT_EQ(fs::last_write_time(target), old_time) << c.path;
        // Only the target remains, so no side file is left behind after any refusal.
        EXPECT_EQ(Names(folder.Path()), std::vector<std::string>{"file.pdf"}) << c.path;
    }
    fs::remove(target);
    // There is no prior target and no callback here; a body over the cap must not create a file at
    // all.
    EXPECT_EQ(client.Download(Request(site.BaseUrl() + "/chunked"), target).outcome,
              Outcome::kTooLarge);
    EXPECT_TRUE(Names(folder.Path()).empty()) << "no file after a body over the cap";

    fs::path seen;
    const HttpResult good =
        client.Download(Request(site.BaseUrl() + "/new.pdf"), target, [&](const fs::path& side) {
            seen = side;
            return ReadFile(side) == "%PDF-new";
        });
    EXPECT_TRUE(good.Ok()) << good.error;
    // The side file is written in the target's own folder.
    EXPECT_EQ(seen.parent_path(), folder.Path()) << "written beside the target";
    EXPECT_EQ(ReadFile(target), "%PDF-new");
    EXPECT_EQ(Names(folder.Path()), std::vector<std::string>{"file.pdf"});
}

TEST(CurlHttpClient, DownloadReplacesALinkAtTheTargetInsteadOfWritingThroughIt) {
    LoopbackSite site({Route("/new.pdf", "%PDF-new")});
    TempFolder folder;
    const fs::path elsewhere = folder / "elsewhere.txt";
    WriteFile(elsewhere, "precious");
    // The target is a symbolic link to another file, whose content must stay untouched.
    fs::create_symlink(elsewhere, folder / "file.pdf");
    CurlHttpClient client;
    EXPECT_TRUE(client.Download(Request(site.BaseUrl() + "/new.pdf"), folder / "file.pdf").Ok());
    EXPECT_FALSE(fs::is_symlink(folder / "file.pdf"));
    EXPECT_EQ(ReadFile(folder / "file.pdf"), "%PDF-new");
    EXPECT_EQ(ReadFile(elsewhere), "precious");
}

TEST(CurlHttpClient, ACancelledRequestEndsAtOnce) {
    SiteRoute stall = Route("/stall", "late");
    stall.mode = "stall";
    LoopbackSite site({stall});
    CurlHttpClient client;
    std::atomic<bool> cancel{false};
    HttpRequest request = Request(site.BaseUrl() + "/stall");
    // Total and low-speed limits are raised to 30 s, so only the cancel flag can end the stall.
    request.limits.total = std::chrono::seconds(30);
    request.limits.low_speed_time = std::chrono::seconds(30);
    request.cancel = &cancel;
    std::thread canceller([&cancel] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        cancel = true;
    });
    const auto start = std::chrono::steady_clock::now();
    const HttpResult result = client.Get(request);
    // The thread is joined before the checks, so it never outlives cancel.
    canceller.join();
    EXPECT_EQ(result.outcome, Outcome::kCancelled) << result.error;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(RecordingHttpClient, RecordsRequestsAndDownloadsOnlyGoodAnswers) {
    TempFolder folder;
    RecordingHttpClient client;
    // The canned answer is 200 for URLs ending in "/good" and 404 for everything else.
    client.answer = [](const RecordedHttpRequest& request) {
        if (request.url.ends_with("/good")) return RecordingHttpClient::Ok("body");
        HttpResult missing = RecordingHttpClient::Ok("<html>404</html>");
        missing.status = 404;
        return missing;
    };
    WriteFile(folder / "f", "old");
    // A 404 answer must leave the existing file as it was.
    EXPECT_FALSE(client.Download(Request("http://site/bad"), folder / "f").Ok());
    EXPECT_EQ(ReadFile(folder / "f"), "old");
    EXPECT_TRUE(client.Download(Request("http://site/good"), folder / "f").Ok());
    EXPECT_EQ(ReadFile(folder / "f"), "body");
    client.PostForm(Request("http://site/login"), {{"a", "b c"}});
    // Both downloads and the post are recorded, three in all.
    ASSERT_EQ(client.requests.size(), 3u);
    EXPECT_EQ(client.requests[2].method, "POST");
    // The recorded form is percent-encoded, so the space in "b c" becomes %20.
    EXPECT_EQ(client.requests[2].form, "a=b%20c");
}

}  // namespace
}  // namespace papyrion
