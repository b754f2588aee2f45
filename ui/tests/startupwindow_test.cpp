// The start-up window and the web functions offscreen, over the recording
// HTTP client: "Nu downloaden" on a fresh installation, a refused log-in,
// the stored password, and the package question at the end.

#include "ui/startupwindow.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/inifile.h"
#include "core/settings_keys.h"
#include "online/stationery.h"
#include "platform/httpclient_recording.h"
#include "platform/packageinstaller_recording.h"
#include "platform/webbrowser_recording.h"
#include "support/window_test_support.h"
#include "ui/configurationwindow.h"
#include "ui/dropwindow.h"
#include "ui/program.h"
#include "ui/webfunctions.h"

namespace papyrion::ui {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using namespace ::papyrion::ui::testing;

// The PDF the fake site serves for pdf/brief.pdf; the first test compares the downloaded copy byte
// for byte with this file.
const std::string kLetterhead = std::string(PAPYRION_SOURCE_DIR) + "/data/Sample_Letterhead.pdf";
// Body served for the package download in the update test; only the path handed to the installer
// is checked, never these bytes.
const std::string kDeb = "!<arch>\ndebian-binary   1700000000  0     0     100644  4 `\n2.0\n";
// English texts, no first-run window, logging on; `run` adds lines to [Run].
std::string Settings(const std::string& run = "") {
    // `run` is spliced in after CheckForUpdates=0 and is followed by a newline, so callers join
    // several keys with \n and need no trailing one.
    return "[Run]\nSetUpStatus=1\nMiniofMaxi=n\nCheckForUpdates=0\n" + run +
           "\n[Loging]\nSpace=8\n[Opties]\nCountry=044\n";
}

// Each test builds its Program through Start(); the fake HTTP client, message boxes, browser and
// package installer all report into this fixture's fields, which the assertions read afterwards.
class StartupWindowTest : public ::testing::Test {
  protected:
    // Default settings are written before any Start(); a test that needs others rewrites the file
    // before calling Start.
    void SetUp() override {
        EnsureApplication();
        folder_.WriteSettings(Settings());
    }

    // The site: answers from `site`, every request recorded in `requests_`.
    std::unique_ptr<Program> Start() {
        ProgramOptions options;
        // The sleep hook returns at once, so any delay the program asks for costs no test time.
        options.hooks.sleep = [](std::chrono::milliseconds) {};
        // Every message-box text is recorded in order and answered with answer_, so a test sets
        // answer_ before a question is asked (the update test sets it true to accept the install).
        options.box_handler = [this](BoxKind, const std::string& text) {
            boxes_.push_back(text);
            return answer_;
        };
        // A factory: every client it makes reads `site` and appends to `requests_` at request
        // time, so `site` may be set before or after Start.
        options.http_client = [this] {
            auto client = std::make_unique<RecordingHttpClient>();
            client->answer = [this](const RecordedHttpRequest& request) {
                requests_.push_back(request);
                // With no `site` set, every request fails as unreachable.
                return site ? site(request) : RecordingHttpClient::Unreachable();
            };
            return client;
        };
        // The hook is copied into the options here, so show_startup_ must be set before Start, as
        // the fourth test does.
        options.show_startup_window = show_startup_;
        // The browser and installer are shared with the program so their recorded URLs and files
        // stay readable after the calls.
        options.desktop.browser = browser_;
        options.package_installer = installer_;
        return std::make_unique<Program>(std::move(options));
    }

    // One account with one PDF.
    static HttpResult Account(const RecordedHttpRequest& request) {
        // The POST is the log-in: only the exact form-encoded credentials (@ as %40, spaces as
        // %20) get "OK"; any other form gets an answer with HTML markup, used to check it is shown
        // literally.
        if (request.method == "POST") {
            return RecordingHttpClient::Ok(request.form ==
                                                   "email=jan%40papyrion.example&"
                                                   "password=a%20long%20pass%20phrase%20"
                                                   "of%2030%20chars"
                                               ? "OK"
                                               : "<b>Unknown</b> account");
        }
        // The file list holds one item, pdf/brief.pdf, so a successful fetch finds exactly one
        // file.
        if (request.url.find("getFiles.php") != std::string::npos) {
            return RecordingHttpClient::Ok(
                "<item><filename>pdf/brief.pdf</filename><lasttime>2025/03/04 "
                "05:06:07</lasttime></item>\n");
        }
        if (request.url.ends_with("/pdf/brief.pdf")) {
            return RecordingHttpClient::Ok(ReadFile(kLetterhead));
        }
        // Every other request, such as a version check, fails as unreachable.
        return RecordingHttpClient::Unreachable();
    }

    // Reads the settings file on disk rather than the in-memory model, so it shows what was saved;
    // "<absent>" tells a missing key from an empty value.
    std::string Ini(SettingKey key) const {
        return IniRead(folder_.SettingsFile(), key.section, key.key, "<absent>");
    }

    // Thirty characters with spaces, to show that the whole password survives encoding and
    // storage.
    static constexpr const char* kPassword = "a long pass phrase of 30 chars";
    DataFolder folder_;
    std::function<HttpResult(const RecordedHttpRequest&)> site;
    std::vector<RecordedHttpRequest> requests_;
    std::vector<std::string> boxes_;
    // The answer every message box gets.
    bool answer_ = false;
    // Called when the program would show the start-up window; tests use it instead of a real modal
    // showing.
    std::function<void(QDialog&)> show_startup_;
    std::shared_ptr<RecordingWebBrowser> browser_ = std::make_shared<RecordingWebBrowser>();
    std::shared_ptr<RecordingPackageInstaller> installer_ =
        std::make_shared<RecordingPackageInstaller>();
};

TEST_F(StartupWindowTest, DownloadNowOnAFreshInstallationMakesTheFirstFileTheLetterhead) {
    site = Account;
    auto program = Start();
    StartupDialog& window = program->Startup();
    // With no close delay the window hides as soon as the download ends, which WaitFor polls for.
    window.close_delay_ms = 0;
    window.show();
    window.findChild<QLineEdit*>("Edit2")->setText("jan@papyrion.example");
    window.findChild<QLineEdit*>("Edit1")->setText(kPassword);
    // The "remember password" box, ticked so the password is stored and can be checked below.
    window.findChild<QCheckBox*>("CheckBox1")->setChecked(true);
    // One click logs in, lists the files and downloads them; the window hides itself afterwards.
    window.findChild<QPushButton*>("Button4")->click();
    ASSERT_TRUE(WaitFor([&] { return window.isHidden(); }));

    const std::string dir = folder_.Dir().string() + "/";
    // Sample.pdf appears in the data folder on a fresh installation, next to the downloaded file.
    EXPECT_TRUE(fs::exists(dir + "Sample.pdf"));
    EXPECT_EQ(ReadFile(dir + "brief.pdf"), ReadFile(kLetterhead));
    SettingsModel& settings = program->State().Settings();
    // The first downloaded file becomes the letterhead in the model and in the file, with
    // letterhead mode item 1, which the drop window reports as stationery on.
    EXPECT_EQ(settings.Value(setting::kLetterheadFile), dir + "brief.pdf");
    EXPECT_EQ(settings.ItemIndex(setting::kLetterheadMode), 1);
    EXPECT_EQ(Ini(setting::kLetterheadFile), dir + "brief.pdf");
    EXPECT_TRUE(program->Drop().WithStationery());
    EXPECT_EQ(program->Drop().findChild<QLabel*>("Setupstatusx")->text(), "1");
    // Label4 reports the count, here "1", followed by the translated text.
    EXPECT_EQ(window.findChild<QLabel*>("Label4")->text().toStdString(),
              "1 " + program->Table().Translate("f5FilesFound"));
    EXPECT_THAT(window.findChild<QPlainTextEdit*>("Memo1")->toPlainText().toStdString(),
                HasSubstr("brief.pdf"));
    // The whole password is kept and stored, and it went in no URL.
    EXPECT_EQ(PasswordFromStoredForm(Ini(setting::kPassword)), kPassword);
    EXPECT_EQ(Ini(setting::kRememberPassword), "y");
    EXPECT_EQ(Ini(setting::kAccountEmail), "jan@papyrion.example");
    // No URL contains "pass", so the password travelled only in the POST body.
    for (const RecordedHttpRequest& request : requests_) {
        EXPECT_EQ(request.url.find("pass"), std::string::npos) << request.url;
    }
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(StartupWindowTest, ARefusedLogInShowsTheSitesAnswerAsPlainTextAndStaysOpen) {
    site = Account;
    auto program = Start();
    StartupDialog& window = program->Startup();
    // The close delay keeps its default here; a refused log-in must keep the window open anyway.
    window.show();
    window.findChild<QLineEdit*>("Edit2")->setText("jan@papyrion.example");
    window.findChild<QLineEdit*>("Edit1")->setText("wrong");
    window.findChild<QPushButton*>("Button4")->click();
    auto* label4 = window.findChild<QLabel*>("Label4");
    // The site's answer arrives asynchronously, so wait until the web worker is idle and Label4
    // has text.
    ASSERT_TRUE(WaitFor([&] { return !program->Web().Busy() && !label4->text().isEmpty(); }));
    EXPECT_THAT(label4->text().toStdString(), HasSubstr("<b>Unknown</b> account"));
    // Plain-text format shows the site's <b> markup literally instead of rendering it.
    EXPECT_EQ(label4->textFormat(), Qt::PlainText);
    EXPECT_FALSE(window.isHidden());
    // Only the log-in POST was made; a refusal stops before any file list is asked for.
    EXPECT_EQ(requests_.size(), 1u) << "no list after a refused log-in";
    EXPECT_FALSE(fs::exists(folder_.Dir() / "Sample.pdf"));
    // Button1 opens the account-creation page in the recording browser.
    window.findChild<QPushButton*>("Button1")->click();
    EXPECT_EQ(browser_->urls, std::vector<std::string>{
                                  "https://papyrion.example/index.php/customer/account/create/"});
    // Closed without "remember password" (ticked by default): nothing is kept.
    window.findChild<QCheckBox*>("CheckBox1")->setChecked(false);
    // Button3 closes the window; with the box unticked the stored password is emptied and the
    // remember flag written as "n".
    window.findChild<QPushButton*>("Button3")->click();
    EXPECT_TRUE(window.isHidden());
    EXPECT_EQ(Ini(setting::kPassword), "");
    EXPECT_EQ(Ini(setting::kRememberPassword), "n");
}

TEST_F(StartupWindowTest, AnUpdatePackageIsOfferedAtTheEndOnlyWhenThisRunDownloadedIt) {
    // Two rounds on one fixture: recorded boxes and installer files are cleared each round;
    // `requests_` is not, and is not checked.
    for (const bool package_there : {false, true}) {
        boxes_.clear();
        installer_->files.clear();
        // The version check answers with text naming the package path; the .deb itself is served
        // only when package_there, otherwise a 404 page comes back.
        site = [package_there](const RecordedHttpRequest& request) {
            if (request.url.find("papyrion_versie.php") != std::string::npos) {
                return RecordingHttpClient::Ok("W update/papyrion_2.0_amd64.deb");
            }
            if (package_there && request.url.ends_with(".deb")) {
                return RecordingHttpClient::Ok(kDeb);
            }
            HttpResult missing = RecordingHttpClient::Ok("<html>404</html>");
            missing.status = 404;
            return missing;
        };
        // Accepts the install question when it comes.
        answer_ = true;
        auto program = Start();
        QString status;
        // True means a check was started; the callback receives the site's answer text unchanged.
        ASSERT_TRUE(program->Web().StartUpdateCheckIfDue([&](const QString& s) { status = s; }));
        program->Web().WaitUntilIdle();
        EXPECT_EQ(status.toStdString(), "W update/papyrion_2.0_amd64.deb");
        // A second call in the same run starts nothing.
        EXPECT_FALSE(program->Web().StartUpdateCheckIfDue({})) << "once per run";
        // Closing the drop window is the end of the run, where the install question is asked only
        // if this run downloaded the package.
        program->Drop().close();
        // The close ends the application's event loop; none runs here, so
        // the request would end the next modal loop of a later test. One
        // application loop takes it.
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        // Runs one application event loop that takes the quit request the close left pending, then
        // exits at once through the queued exit(0).
        QApplication::exec();
        const std::string name = "papyrion_2.0_amd64.deb";
        if (package_there) {
            // The NVM label names the downloaded package, the box text is the translated message
            // plus that name, and the installer gets its path in the data folder.
            EXPECT_EQ(program->Drop().findChild<QLabel*>("NVM")->text().toStdString(), name);
            EXPECT_EQ(boxes_,
                      std::vector<std::string>{program->Table().Translate("newvermsg") + name});
            EXPECT_EQ(installer_->files,
                      std::vector<std::string>{folder_.Dir().string() + "/" + name});
        } else {
            EXPECT_TRUE(boxes_.empty());
            EXPECT_TRUE(installer_->files.empty());
        }
    }
}

TEST_F(StartupWindowTest, TheAutomaticFetchAndTheTabsButtonUseOnlyASavedPassword) {
    site = Account;
    // The automatic fetch runs only with AutoUpload=y, SaveWW=y and a stored password; each other
    // case lacks one of these.
    const struct {
        std::string settings;
        bool fetches;
    } cases[] = {
        {"", false},  // no password saved
        {"AutoUpload=y\nSaveWW=y\nWachtWoord=" + StoredPasswordForm(kPassword), true},
        {"AutoUpload=n\nSaveWW=y\nWachtWoord=" + StoredPasswordForm(kPassword), false},
        {"AutoUpload=y\nSaveWW=n\nWachtWoord=" + StoredPasswordForm(kPassword), false},
    };
    for (const auto& c : cases) {
        // The account address goes in [Product], so every case has an account and differs only in
        // its [Run] keys.
        folder_.WriteSettings(Settings(c.settings) + "[Product]\nEmailAdr=jan@papyrion.example\n");
        requests_.clear();
        auto program = Start();
        bool done = false;
        // The return value says whether a fetch started; `done` becomes true only on an "OK"
        // log-in that listed one file.
        EXPECT_EQ(program->Web().StartAutomaticFetch([&](const StationeryDownloadReport& report) {
            done = report.login.state == "OK" && report.files.size() == 1;
        }),
                  c.fetches)
            << c.settings;
        // Waiting for idle lets the report arrive before `done` is checked; in the cases without a
        // fetch it stays false.
        program->Web().WaitUntilIdle();
        EXPECT_EQ(done, c.fetches) << c.settings;
    }

    // The tab's button without a saved password opens the start-up window
    // with the password cleared; its address becomes the account's.
    folder_.WriteSettings(Settings("SaveWW=n"));
    int shown = 0;
    std::unique_ptr<Program> program;
    // Set before Start because the hook is copied; it captures `program` by reference, which is
    // assigned before the hook can run.
    show_startup_ = [&](QDialog&) {
        ++shown;
        // The window must show with its password cleared; the hook then types a new address and,
        // by clicking nothing, downloads nothing.
        EXPECT_EQ(program->Startup().Password(), "");
        program->Startup().findChild<QLineEdit*>("Edit2")->setText("new@x.nl");
    };
    program = Start();
    program->Startup().SetAccount("old@x.nl", "secret");
    program->State().Settings().SetValue(setting::kAccountEmail, "jan@papyrion.example");
    bool finished = false;
    // The callback runs even though nothing was downloaded, and the model's account address
    // becomes what the window's Edit2 held.
    program->Web().DownloadFromStationeryTab([&] { finished = true; });
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(finished);
    EXPECT_EQ(program->State().Settings().Value(setting::kAccountEmail), "new@x.nl");
    EXPECT_TRUE(requests_.empty());
}

TEST_F(StartupWindowTest, TheConfigurationWindowsActivationShowsTheSitesAnswerOnceAsPlainText) {
    int checks = 0;
    // Counts version-check requests only; any other request fails as unreachable.
    site = [&checks](const RecordedHttpRequest& request) {
        if (request.url.find("papyrion_versie.php") == std::string::npos) {
            return RecordingHttpClient::Unreachable();
        }
        ++checks;
        return RecordingHttpClient::Ok("<b>YOU_WIN</b>");
    };
    auto program = Start();
    ConfigurationWindow& window = program->Configuration();
    auto* label = window.findChild<QLabel*>("Label69");
    ASSERT_NE(label, nullptr);
    window.show();
    // Activation starts the check; once the label has text, waiting for idle lets the check finish
    // before the assertions.
    window.activateWindow();
    ASSERT_TRUE(WaitFor([&] { return !label->text().isEmpty(); }));
    program->Web().WaitUntilIdle();
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_FALSE(label->isHidden());
    // The markup is shown literally, the whole answer text unchanged.
    EXPECT_EQ(label->text().toStdString(), "<b>YOU_WIN</b>");
    // A later activation shows the same answer and asks the site no more.
    window.hide();
    // Hiding, showing and activating again reuses the first answer: the counter stays at 1 and the
    // label keeps its text.
    window.show();
    window.activateWindow();
    QApplication::processEvents();
    program->Web().WaitUntilIdle();
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(label->text().toStdString(), "<b>YOU_WIN</b>");
    // The interval list holds "never" as its sixth item.
    EXPECT_EQ(window.findChild<QComboBox*>("ComboBox12")->count(), 6);
    window.hide();
}

}  // namespace
}  // namespace papyrion::ui
