/*
 * Runs the program's online tasks on a worker thread, one at a time, and hands each result back on
 * the window thread. These tasks are the update check, the stationery download and the offer of a
 * downloaded package. The constructor fills an OnlineServicesSetup with texts copied up front and
 * a log callback that queues entries back to this object, then owns the OnlineServices built from
 * it. Start is the only gate: it refuses while worker_ is set, and its finished handler clears
 * worker_ before calling done, so done may start the next task. Each task shares its result
 * through a shared_ptr that the worker writes and done reads.
 */
#include "ui/webfunctions.h"

#include <QCoreApplication>
#include <QLabel>
#include <QThread>
#include <cstdlib>
#include <map>

#include "core/settings_keys.h"
#include "core/text_keys.h"
#include "online/site.h"
#include "platform/packageinstaller_linux.h"
#include "platform/webbrowser_linux.h"
#include "ui/dropwindow.h"
#include "ui/program.h"
#include "ui/startupwindow.h"

namespace papyrion::ui {

WebFunctions::WebFunctions(Program& program, std::shared_ptr<WebBrowser> browser,
                           std::shared_ptr<PackageInstaller> installer,
                           std::function<std::unique_ptr<HttpClient>()> http_client)
    : program_(program), browser_(std::move(browser)), installer_(std::move(installer)) {
    setObjectName(QStringLiteral("TForm4"));
    // A null browser or installer is replaced by the Linux one, so later calls never test them for
    // null.
    if (!browser_) browser_ = std::make_shared<LinuxWebBrowser>();
    if (!installer_) installer_ = std::make_shared<LinuxPackageInstaller>();
    RunState& state = program_.State();
    OnlineServicesSetup setup;
    setup.site_host = program_.Table().Translate(text::kSiteHost);
    // The environment variable, when set, overrides the site address; when it is unset the
    // override stays empty.
    if (const char* url = std::getenv(std::string(kSiteUrlVariable).c_str())) {
        setup.site_url_override = url;
    }
    setup.data_dir = state.Dir();
    setup.program_folder = state.ProgramFolder();
    // The worker reads texts and writes log entries too: it gets copies of
    // the texts, and its entries are written on the window thread, in order.
    auto texts = std::make_shared<std::map<std::string, std::string, std::less<>>>();
    // Only these keywords are copied for the worker; asking for any other keyword gives
    // kMissingText.
    for (const std::string_view keyword :
         {text::kSiteHost, text::kUpToDate, text::kNewVersionOnSite, text::kFilesFound,
          text::kSiteNotAvailable, text::kAccountValid, text::kAccountInvalid,
          text::kDownloadStarted, text::kDownloadFinished, text::kSiteAnswer, text::kAlreadyPresent,
          text::kYourFile, text::kFileDate, text::kEmptyFileList, text::kDownloadFailed,
          text::kNameRefused, text::kTooManyFiles}) {
        texts->emplace(std::string(keyword), program_.Table().Translate(keyword));
    }
    // The map is filled before the worker exists and never written again, so the worker reads it
    // without locking; the shared_ptr keeps it alive as long as the callback.
    setup.translate = [texts](std::string_view keyword) {
        const auto found = texts->find(keyword);
        return found != texts->end() ? found->second : std::string(kMissingText);
    };
    // code and text are copied into strings because the views may dangle once the worker's call
    // returns; the queued call runs on this object's thread in posting order.
    setup.log_event = [this, &state](std::string_view code, std::string_view text) {
        QMetaObject::invokeMethod(
            this,
            [&state, code = std::string(code), text = std::string(text)] {
                state.Log().LogEvent(code, text);
            },
            Qt::QueuedConnection);
    };
    setup.make_client = std::move(http_client);
    services_ = std::make_unique<OnlineServices>(std::move(setup));
}

// Cancel is followed by wait so the thread has ended before it is deleted; the deleteLater in the
// finished handler cannot run once this object is gone.
WebFunctions::~WebFunctions() {
    Cancel();
    if (worker_ != nullptr) {
        worker_->wait();
        delete worker_;
    }
}

// Returns false and never calls done when a task is already running. finished is emitted on the
// worker thread, but with this as context the handler runs on this object's thread. worker_ is
// cleared before done so done can call Start again.
bool WebFunctions::Start(std::function<void()> work, std::function<void()> done) {
    if (worker_ != nullptr) return false;
    services_->ResetCancel();
    worker_ = QThread::create(std::move(work));
    QObject::connect(worker_, &QThread::finished, this, [this, done = std::move(done)] {
        worker_->deleteLater();
        worker_ = nullptr;
        done();
    });
    worker_->start();
    return true;
}

bool WebFunctions::StartUpdateCheckIfDue(std::function<void(const QString& status)> done) {
    SettingsModel& settings = program_.State().Settings();
    const UpdateCheckPlan plan =
        services_->PlanUpdateCheck(settings, std::chrono::system_clock::now());
    // Nothing starts when the check is not due or another task is running.
    if (!plan.due || Busy()) return false;
    auto result = std::make_shared<UpdateCheckResult>();
    return Start([this, plan, result] { *result = services_->CheckForUpdate(plan); },
                 [this, plan, result, done = std::move(done)] {
                     // The plan and result go back into the settings here, on the window thread,
                     // after the worker has finished writing result.
                     services_->ApplyUpdateCheck(program_.State().Settings(), *result, plan);
                     if (!services_->PackageName().empty()) {
                         // A non-empty package name is shown in the drop window's "NVM" label when
                         // that label exists.
                         if (auto* nvm = program_.Drop().findChild<QLabel*>("NVM")) {
                             nvm->setText(QString::fromStdString(services_->PackageName()));
                         }
                     }
                     if (done) done(UpdateStatus());
                 });
}

QString WebFunctions::UpdateStatus() const {
    return QString::fromStdString(services_->UpdateStatus());
}

bool WebFunctions::StartStationeryDownload(
    const std::string& address, const std::string& password, bool make_sample,
    std::function<void(const StationeryDownloadReport&)> done) {
    auto report = std::make_shared<StationeryDownloadReport>();
    // address and password are copied into the lambda because the caller's strings may be gone
    // when the worker runs.
    return Start(
        [this, address, password, make_sample, report] {
            *report = services_->DownloadStationery(address, password, make_sample);
        },
        [report, done = std::move(done)] {
            if (done) done(*report);
        });
}

// Returns false without calling done unless both settings are yes and the start-up dialog holds a
// password.
bool WebFunctions::StartAutomaticFetch(std::function<void(const StationeryDownloadReport&)> done) {
    const SettingsModel& settings = program_.State().Settings();
    const std::string password = program_.Startup().Password();
    if (!settings.IsYes(setting::kFetchStationeryAutomatically) ||
        !settings.IsYes(setting::kRememberPassword) || password.empty()) {
        return false;
    }
    return StartStationeryDownload(settings.Value(setting::kAccountEmail), password, false,
                                   std::move(done));
}

void WebFunctions::DownloadFromStationeryTab(std::function<void()> done) {
    SettingsModel& settings = program_.State().Settings();
    StartupDialog& startup = program_.Startup();
    const QString password = QString::fromStdString(startup.Password());
    // A password counts as saved only if it has no leading space, more than 3 characters and the
    // remember setting is on: "abcd" passes, "abc" and " abcd" do not.
    const bool saved = !password.startsWith(QLatin1Char(' ')) && password.size() > 3 &&
                       settings.IsYes(setting::kRememberPassword);
    const std::string address = settings.Value(setting::kAccountEmail);
    if (saved) {
        startup.SetAccount(address, password.toStdString());
        const bool started =
            StartStationeryDownload(address, password.toStdString(), false,
                                    [this, done](const StationeryDownloadReport& report) {
                                        // Any login state other than "OK" brings the start-up
                                        // window up after the download.
                                        if (report.login.state != "OK")
                                            program_.ShowStartupWindow();
                                        if (done) done();
                                    });
        // If Start refuses because a task is running, control falls through so done is still
        // called once.
        if (started) return;
    } else {
        startup.SetAccount(address, std::string());
        program_.ShowStartupWindow();
        // The address the dialog holds after being shown is stored as the account address.
        settings.SetValue(setting::kAccountEmail, startup.Address());
    }
    if (done) done();
}

void WebFunctions::Cancel() { services_->Cancel(); }

// Each pass processes events for up to 50 ms, so queued finished handlers and log entries run; the
// 5 ms sleep keeps the loop from spinning.
void WebFunctions::WaitUntilIdle() {
    while (Busy()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(5);
    }
}

// Returns false when no package is waiting, when the user answers no, or when the installer's Open
// fails.
bool WebFunctions::OfferPackageAtEnd() {
    const std::string package = services_->PackageToOffer();
    if (package.empty()) return false;
    const std::string question =
        program_.Table().Translate(text::kNewVersionQuestion) + services_->PackageName();
    if (!program_.Ui().AskYesNo(question)) return false;
    return installer_->Open(package);
}

std::string WebUpdateService::StatusText() { return program_.Web().Services().UpdateStatus(); }

// Download is enabled only while a package is waiting to be offered.
bool WebUpdateService::DownloadEnabled() {
    return !program_.Web().Services().PackageToOffer().empty();
}

}  // namespace papyrion::ui
