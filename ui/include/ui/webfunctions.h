#pragma once
// The hidden web-functions window (TForm4): the run's online services with
// the site talked to on a worker thread, so the windows stay responsive and
// a check can be cancelled. Results come back on the window thread.

#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "online/onlineservices.h"
#include "platform/packageinstaller.h"
#include "platform/webbrowser.h"
#include "ui/updateservice.h"

class QThread;

namespace papyrion::ui {

class Program;

class WebFunctions : public QWidget {
  public:
    WebFunctions(Program& program, std::shared_ptr<WebBrowser> browser,
                 std::shared_ptr<PackageInstaller> installer,
                 std::function<std::unique_ptr<HttpClient>()> http_client);
    // Cancels what is under way and waits for it.
    ~WebFunctions() override;

    OnlineServices& Services() { return *services_; }
    WebBrowser& Browser() { return *browser_; }

    // The update check of the configuration window's activation: started
    // when due and nothing else is under way; `done` gets `Label69`'s text
    // on the window thread. The drop window's `NVM` gets the package's name.
    bool StartUpdateCheckIfDue(std::function<void(const QString& status)> done);
    // `Label69`: plain text, "" until a check ran.
    QString UpdateStatus() const;

    // "Download stationery now" on the worker; false when something else is
    // under way.
    bool StartStationeryDownload(const std::string& address, const std::string& password,
                                 bool make_sample,
                                 std::function<void(const StationeryDownloadReport&)> done);

    // The automatic fetch of the configuration window's activation (when
    // the update check is due): runs only with the automatic fetch and the
    // remembered password on and a password saved. False when it does not run.
    bool StartAutomaticFetch(std::function<void(const StationeryDownloadReport&)> done);

    // The stationery tab's download button: with a saved password (no
    // leading blank, more than 3 characters, remembered) the download runs
    // and a refused log-in opens the start-up window; without one the
    // start-up window opens (modally) with the password cleared, and its
    // address becomes the account's. `done` runs on the window thread at the
    // end either way.
    void DownloadFromStationeryTab(std::function<void()> done);

    bool Busy() const { return worker_ != nullptr; }
    void Cancel();
    // Lets events run until the worker ended (tests, and the program's end).
    void WaitUntilIdle();

    // The question at the program's end: only when this run downloaded a
    // package whole. Yes hands it to the desktop's package installer.
    // Returns whether it was handed on.
    bool OfferPackageAtEnd();

  private:
    bool Start(std::function<void()> work, std::function<void()> done);

    Program& program_;
    std::shared_ptr<WebBrowser> browser_;
    std::shared_ptr<PackageInstaller> installer_;
    std::unique_ptr<OnlineServices> services_;
    QThread* worker_ = nullptr;
};

// The update status the configuration window shows (`Label69`), from the
// program's web functions.
class WebUpdateService : public UpdateService {
  public:
    explicit WebUpdateService(Program& program) : program_(program) {}
    std::string StatusText() override;
    bool DownloadEnabled() override;

  private:
    Program& program_;
};

}  // namespace papyrion::ui
