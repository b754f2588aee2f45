// The run's online services over the recording HTTP client: one check per
// run, the package offered at the end, one account session.

#include "online/onlineservices.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/httpclient_recording.h"
#include "testsupport/files.h"

namespace papyrion {
namespace {

using test::TempFolder;

// Same bytes as the package served in the site test.
const std::string kDeb = "!<arch>\ndebian-binary   1700000000  0     0     100644  4 `\n2.0\n";

// Gives OnlineServices a factory for recording clients; every request is logged as "METHOD url"
// before the test's answer function sees it.
struct Services {
    explicit Services(RecordingHttpClient::Answer answer) {
        OnlineServicesSetup setup;
        setup.site_host = "www.papyrion.example";
        setup.data_dir = folder.Path().string() + "/";
        setup.translate = [](std::string_view keyword) { return std::string(keyword); };
        // Captures this to reach urls, so a Services value must stay where it was built and never
        // be copied or moved.
        setup.make_client = [this, answer] {
            auto client = std::make_unique<RecordingHttpClient>();
            client->answer = [this, answer](const RecordedHttpRequest& request) {
                urls.push_back(request.method + " " + request.url);
                return answer(request);
            };
            return client;
        };
        services = std::make_unique<OnlineServices>(std::move(setup));
    }

    TempFolder folder;
    std::vector<std::string> urls;
    std::unique_ptr<OnlineServices> services;
};

TEST(OnlineServices, ChecksOncePerRunAndOffersOnlyAWholePackage) {
    Services s([](const RecordedHttpRequest& request) {
        if (request.url.find("papyrion_versie.php") != std::string::npos) {
            return RecordingHttpClient::Ok("W update/papyrion_2.0_amd64.deb");
        }
        if (request.url.ends_with(".deb")) return RecordingHttpClient::Ok(kDeb);
        return RecordingHttpClient::Unreachable();
    });
    SettingsModel settings(s.folder / "Papyrion.ini", nullptr,
                           [](std::string_view) { return std::string(); });
    EXPECT_EQ(s.services->UpdateStatus(), "");
    const UpdateCheckPlan plan =
        s.services->PlanUpdateCheck(settings, std::chrono::system_clock::now());
    ASSERT_TRUE(plan.due);
    s.services->ApplyUpdateCheck(settings, s.services->CheckForUpdate(plan), plan);
    EXPECT_EQ(s.services->UpdateStatus(), "W update/papyrion_2.0_amd64.deb");
    // The package to offer is the .deb saved in the data folder, under the name from the answer.
    EXPECT_EQ(s.services->PackageToOffer(), s.folder.Path().string() + "/papyrion_2.0_amd64.deb");
    EXPECT_EQ(s.services->PackageName(), "papyrion_2.0_amd64.deb");
    EXPECT_FALSE(s.services->PlanUpdateCheck(settings, std::chrono::system_clock::now()).due);
    // A package removed since is not offered.
    std::filesystem::remove(s.services->PackageToOffer());
    EXPECT_EQ(s.services->PackageToOffer(), "");
    // The first request is the history download, made over https to the www host.
    EXPECT_EQ(s.urls.front(), "DOWNLOAD https://www.papyrion.example/update/version10t.txt");
}

TEST(OnlineServices, KeepsTheAccountSessionUntilTheAddressChanges) {
    Services s([](const RecordedHttpRequest& request) {
        if (request.method == "POST") return RecordingHttpClient::Ok("OK");
        if (request.url.find("getFiles.php") != std::string::npos) {
            return RecordingHttpClient::Ok("NO FILES");
        }
        return RecordingHttpClient::Unreachable();
    });
    EXPECT_EQ(s.services->DownloadStationery("a@b.nl", "pw", false).list.message, "NO FILES");
    EXPECT_TRUE(s.services->LoggedIn());
    // The second run reuses the session, so it makes no new log-in.
    s.services->DownloadStationery("a@b.nl", "pw", false);
    // A changed address drops the session, so the next run logs in again.
    s.services->AccountAddressChanged();
    EXPECT_FALSE(s.services->LoggedIn());
    s.services->DownloadStationery("c@b.nl", "pw", false);
    std::vector<std::string> posts;
    for (const std::string& url : s.urls) {
        if (url.starts_with("POST")) posts.push_back(url);
    }
    // Two log-ins for three runs; log-ins go to the host without www, unlike the update check.
    EXPECT_EQ(posts, std::vector<std::string>(2, "POST https://papyrion.example/login.php"));
}

}  // namespace
}  // namespace papyrion
