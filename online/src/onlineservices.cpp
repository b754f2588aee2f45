/*
 * Binds the free online functions to the state of one run: the site addresses, a cancel flag, the
 * update-check state and a long-lived HTTP client for the account. Each call builds an
 * OnlineContext around a client and passes the run's state to the matching function, so the
 * windows never handle clients or contexts themselves.
 */
#include "online/onlineservices.h"

#include "online/sampleoverlay.h"
#include "platform/httpclient_curl.h"

namespace papyrion {

// setup_ is declared before site_, so it is moved in first, and site_ is built from setup_ rather
// than from the moved-from argument.
OnlineServices::OnlineServices(OnlineServicesSetup setup)
    : setup_(std::move(setup)),
      site_(MakeSiteAddresses(setup_.site_host, setup_.site_url_override)) {
    if (!setup_.make_client) {
        setup_.make_client = [] { return std::make_unique<CurlHttpClient>(); };
    }
    // Made once and kept for the object's life, so the cookie of one log-in serves the later
    // downloads.
    account_http_ = setup_.make_client();
}

OnlineServices::~OnlineServices() = default;

OnlineContext OnlineServices::Context(HttpClient& http) const {
    // The context points at cancel_, so a Cancel from another thread reaches the requests it
    // starts; the activity callback stays empty.
    return OnlineContext{
        http,     site_, setup_.data_dir, setup_.translate, setup_.log_event, setup_.limits,
        &cancel_, {}};
}

UpdateCheckPlan OnlineServices::PlanUpdateCheck(const SettingsModel& settings,
                                                std::chrono::system_clock::time_point now) const {
    return papyrion::PlanUpdateCheck(settings, update_, now);
}

UpdateCheckResult OnlineServices::CheckForUpdate(const UpdateCheckPlan& plan) {
    // A fresh session for each check: it carries no account cookie.
    const std::unique_ptr<HttpClient> http = setup_.make_client();
    // The client goes out of scope when the check returns.
    return papyrion::CheckForUpdate(Context(*http), plan.query);
}

void OnlineServices::ApplyUpdateCheck(SettingsModel& settings, const UpdateCheckResult& result,
                                      const UpdateCheckPlan& plan) {
    papyrion::ApplyUpdateCheck(settings, update_, result, plan.today);
}

std::string OnlineServices::PackageToOffer() const {
    return OfferPackageAtEnd(update_) ? update_.package_path : std::string();
}

StationeryDownloadReport OnlineServices::DownloadStationery(const std::string& address,
                                                            const std::string& password,
                                                            bool make_sample) {
    // The sample picture is looked for in the program folder under kSamplePictureName.
    return papyrion::DownloadStationery(Context(*account_http_), session_, address, password,
                                        make_sample,
                                        setup_.program_folder + std::string(kSamplePictureName));
}

void OnlineServices::AccountAddressChanged() { session_.AddressChanged(); }

bool OnlineServices::LoggedIn() const { return session_.LoggedIn(); }

}  // namespace papyrion
