#pragma once
// The online services of one run, for the windows: the update check with
// what `Label69` shows and the package offered at the end, and the account
// session with "download stationery now". Calls marked "blocking" talk to
// the site: run them off the window thread, one at a time; Cancel may come
// from any thread. Everything else belongs to the window thread.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "core/settings.h"
#include "online/online.h"
#include "online/stationerysetup.h"
#include "online/updatecheck.h"
#include "platform/httpclient.h"

namespace papyrion {

struct OnlineServicesSetup {
    std::string site_host;          // the translation of `ZiviRAVSite`
    std::string site_url_override;  // PAPYRION_SITE_URL, "" when unset
    std::string data_dir;           // ends in "/"
    std::string program_folder;     // ends in "/"; holds the sample picture
    TranslateFn translate;
    LogEventFn log_event;
    // A new HTTP session; by default the libcurl client.
    std::function<std::unique_ptr<HttpClient>()> make_client;
    OnlineLimits limits = OnlineLimits::Defaults();
};

class OnlineServices {
  public:
    explicit OnlineServices(OnlineServicesSetup setup);
    ~OnlineServices();
    OnlineServices(const OnlineServices&) = delete;
    OnlineServices& operator=(const OnlineServices&) = delete;

    const SiteAddresses& Site() const { return site_; }

    // The update check: Plan and Apply on the window thread, Check (blocking)
    // between them.
    UpdateCheckPlan PlanUpdateCheck(const SettingsModel& settings,
                                    std::chrono::system_clock::time_point now) const;
    UpdateCheckResult CheckForUpdate(const UpdateCheckPlan& plan);
    void ApplyUpdateCheck(SettingsModel& settings, const UpdateCheckResult& result,
                          const UpdateCheckPlan& plan);
    // What `Label69` shows: "" until a check ran this run.
    const std::string& UpdateStatus() const { return update_.status; }
    // The package to offer at the end; "" when this run downloaded none whole.
    std::string PackageToOffer() const;
    const std::string& PackageName() const { return update_.package_name; }

    // "Download stationery now" (blocking): log-in unless the session is,
    // list, download what is newer, and "Sample.pdf" when `make_sample`.
    StationeryDownloadReport DownloadStationery(const std::string& address,
                                                const std::string& password, bool make_sample);
    // The account address changed: the next download logs in again.
    void AccountAddressChanged();
    bool LoggedIn() const;

    // Ends the requests under way and any started before ResetCancel.
    void Cancel() { cancel_ = true; }
    void ResetCancel() { cancel_ = false; }

  private:
    OnlineContext Context(HttpClient& http) const;

    OnlineServicesSetup setup_;
    SiteAddresses site_;
    std::atomic<bool> cancel_{false};
    UpdateRunState update_;
    // The account's session: its cookies live in this client. The state is
    // shared with the window thread, which may change the address while a
    // download runs; that download's log-in then does not count.
    std::unique_ptr<HttpClient> account_http_;
    mutable std::mutex session_mutex_;
    AccountSession session_;
    unsigned address_changes_ = 0;
};

}  // namespace papyrion
