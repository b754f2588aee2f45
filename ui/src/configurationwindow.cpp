#include "ui/configurationwindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>

#include "abouttab.h"
#include "controlstates.h"
#include "core/settings_keys.h"
#include "manualtab.h"
#include "pollprompt.h"
#include "previewtab.h"
#include "processingtab.h"
#include "stationerytab.h"
#include "ui/dropwindow.h"
#include "ui/program.h"
#include "ui/webfunctions.h"

namespace papyrion::ui {
namespace {

struct TabSpec {
    const char* name;
    const char* caption_key;
};
// In the window's tab order.
constexpr TabSpec kTabs[] = {{"TabSheet3", "f1tab1"},
                             {"TabSheet4", "f1tab2"},
                             {"TabSheet6", "f1tab3"},
                             {"TabSheet2", "f1tab5"},
                             {"TabSheet5", "f1tab6"}};

// Local files among the dropped URLs, whole and in their order.
std::vector<std::string> LocalPaths(const QMimeData* mime) {
    std::vector<std::string> paths;
    if (!mime || !mime->hasUrls()) return paths;
    for (const QUrl& url : mime->urls()) {
        if (url.isLocalFile() && !url.toLocalFile().isEmpty()) {
            paths.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
        }
    }
    return paths;
}

// The window's page files (thumbnails, previews) in a folder of their own
// inside the run's folder: a run going on keeps its own page files, whatever
// the user shows meanwhile.
std::string PageFolder(const RunState& state) {
    const std::string folder = state.RunTempDir() + "pages/";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return ec ? state.RunTempDir() : folder;
}

}  // namespace

ConfigurationWindow::ConfigurationWindow(Program& program) : QWidget(nullptr), program_(program) {
    setObjectName(QStringLiteral("TForm1"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The strip during a drop is far below what the tabs would ask for.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("PageControl1"));
    tabs_->setDocumentMode(true);
    for (const TabSpec& spec : kTabs) {
        auto* page = new QWidget(tabs_);
        page->setObjectName(QString::fromLatin1(spec.name));
        tabs_->addTab(page, QString());
    }
    layout->addWidget(tabs_);
    const auto page = [this](const char* name) {
        return tabs_->findChild<QWidget*>(QString::fromLatin1(name));
    };
    const std::string page_folder = PageFolder(program_.State());
    stationery_ = std::make_unique<StationeryTab>(program_, *this, page("TabSheet3"), page_folder);
    new ProcessingTab(*page("TabSheet4"), program_, *this);
    new AboutTab(*page("TabSheet6"), program_, *this);
    manual_ = std::make_unique<ManualTab>(program_, *this, page("TabSheet2"));
    preview_ = new PreviewTab(program_, page("TabSheet5"), page_folder);
    // The rules between controls of different tabs, once every tab is made.
    SetUpControlStates(*this, program_);
    resize(602, 643);

    connect(tabs_, &QTabWidget::currentChanged, this, [this] { TabChanged(); });

    try {
        Create();
    } catch (const std::exception& error) {
        program_.Ui().ShowError(error.what());
    }
}

ConfigurationWindow::~ConfigurationWindow() = default;

void ConfigurationWindow::Create() {
    RunState& state = program_.State();
    setWindowIcon(program_.Drop().windowIcon());
    setWindowTitle(program_.Tr("f11tekst0"));
    for (int i = 0; i < tabs_->count(); ++i) {
        tabs_->setTabText(i, program_.Tr(kTabs[i].caption_key));
    }
    // Wide enough for every tab caption of the language; no smaller than
    // that, nor lower than the Preview tab needs, except as the strip.
    minimum_ = QSize(tabs_->tabBar()->sizeHint().width() + 8, kPreviewMinimumHeight);
    setMinimumSize(minimum_);
    resize(std::max(width(), minimum_.width()), height());

    state.LoadSettings();
    ShowSettingProblems();
    SettingsModel& settings = state.Settings();

    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize screen_size = screen ? screen->size() : QSize(1024, 768);
    const WindowPlace place = settings.ConfigurationWindowPlace(
        {screen_size.width(), screen_size.height()}, width(), height());
    move(place.left, place.top);
    SettingsLoaded(*this, program_);

    PollPrompt(program_);
    state.CountStart();
    state.InitialiseEventLog();
    stationery_->ShowFileNames();
    SetActiveTab("TabSheet2");
    setAcceptDrops(true);
    state.WriteStartEntry();
    state.BackupSettings(program_.Ui());
}

RunDisplay ConfigurationWindow::Display() {
    RunDisplay display = manual_->Display();
    display.output_list_caption = [this](const std::string& caption) {
        preview_->SetOutputCount(caption);
    };
    return display;
}

void ConfigurationWindow::ShowSettingProblems() {
    // A value that does not fit its key is named; the rest of the settings
    // were read all the same, and the saves leave that key as the file has it.
    const auto& problems = program_.State().Settings().LoadProblems();
    if (problems.empty()) return;
    std::string text;
    for (const SettingProblem& problem : problems) text += problem.Message() + "\n";
    program_.Ui().ShowError(text);
}

void ConfigurationWindow::SetActionCode(const std::string& code) {
    program_.Run().SetActionCode(code);
    preview_->SetActionCode(QString::fromStdString(code));
}

void ConfigurationWindow::SetActiveTab(const char* name) {
    if (auto* page = tabs_->findChild<QWidget*>(QString::fromLatin1(name))) {
        tabs_->setCurrentWidget(page);
    }
}

void ConfigurationWindow::RequestTab(const char* name) {
    SetActiveTab(name);
    requested_tab_ = tabs_->indexOf(tabs_->findChild<QWidget*>(QString::fromLatin1(name)));
}

bool ConfigurationWindow::ShrinkWhileProcessing() const {
    return program_.State().Settings().Checked(setting::kShrinkWhileProcessing);
}

void ConfigurationWindow::RefreshStationeryTab() {
    try {
        stationery_->RefreshStationeryTab();
    } catch (const std::exception& error) {
        program_.Ui().ShowError(error.what());
    }
}

void ConfigurationWindow::ShowAsStrip(const QRect& drop_window) {
    if (!strip_) before_strip_ = geometry();
    strip_ = true;
    SetActiveTab("TabSheet4");
    setMinimumSize(0, 0);
    setGeometry(drop_window.left(), drop_window.top(), drop_window.width(), 6);
    show();
    program_.Ui().ProcessPendingMessages();
}

void ConfigurationWindow::RestoreFromStrip() {
    if (!strip_) return;
    strip_ = false;
    setMinimumSize(minimum_);
    setGeometry(before_strip_);
}

void ConfigurationWindow::ProcessInputs() {
    if (running_) return;
    running_ = true;
    ProcessingRun& run = program_.Run();
    manual_->ShowInputs();
    try {
        run.ProcessInputList();
    } catch (const std::exception& error) {
        // The entries the error left are named and taken off the list: tried
        // again they would fail again, and a later drop would find them.
        std::string text = error.what();
        if (!run.Inputs().Empty()) {
            text += "\n";
            for (const std::string& path : run.Inputs().Entries()) text += "\n" + path;
        }
        run.Inputs().Clear();
        program_.Ui().ShowError(text);
    }
    program_.Ui().EndActivity();
    manual_->ShowInputs();
    try {
        preview_->AfterRun(run.ActionCode());
    } catch (const std::exception& error) {
        program_.Ui().ShowError(error.what());
    }
    running_ = false;
    program_.AfterRun();
}

void ConfigurationWindow::TabChanged() {
    RefreshManualTabs();
    if (tabs_->currentWidget() != preview_->parent()) return;
    preview_->Shown();
    if (!strip_ && height() < kPreviewMinimumHeight) resize(width(), kPreviewMinimumHeight);
    preview_->ApplyLayout(height());
}

void ConfigurationWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (strip_ || tabs_->currentWidget() != preview_->parent()) return;
    // The preview needs room for its page and the rows below it.
    if (height() < kPreviewMinimumHeight) {
        resize(width(), kPreviewMinimumHeight);
        return;
    }
    preview_->ApplyLayout(height());
}

void ConfigurationWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!strip_) fresh_showing_ = true;
    RefreshManualTabs();
    // Showing changes no setting: the stationery tab only shows what is set.
    if (!strip_ && !running_) RefreshStationeryTab();
    if (!strip_) StartUpdateCheck();
}

void ConfigurationWindow::StartUpdateCheck() {
    // At most once a run, on the web functions' worker: the window stays
    // usable while the site answers, and the answer shows when it comes.
    WebFunctions& web = program_.Web();
    web.StartUpdateCheckIfDue([this](const QString&) {
        if (AboutTab* about = AboutTab::Of(*this)) about->ShowUpdateStatus();
        // A due check also brings the account's newer stationery when the
        // automatic fetch is on; the tab then shows what is on disk now. The
        // chosen pages and page rules stay: a fetch is no new choice.
        program_.Web().StartAutomaticFetch(
            [this](const StationeryDownloadReport&) { RefreshStationeryTab(); });
    });
}

void ConfigurationWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) Activate();
}

void ConfigurationWindow::Activate() {
    // The first activation of a showing selects the tab asked for by whoever
    // showed the window, else the remembered one. Later activations (the
    // user coming back from another window) leave the tab the user chose.
    // The strip keeps its own tab and leaves the request for the showing
    // after it.
    if (!strip_ && fresh_showing_) {
        const bool requested = requested_tab_ >= 0 && tabs_->isTabVisible(requested_tab_);
        tabs_->setCurrentIndex(requested ? requested_tab_ : remembered_tab_);
        requested_tab_ = -1;
        fresh_showing_ = false;
    }
    stationery_->ShowFileNames();
    setAcceptDrops(true);
    if (!strip_ && !running_) RefreshStationeryTab();
    if (AboutTab* about = AboutTab::Of(*this)) about->ShowUpdateStatus();
}

void ConfigurationWindow::dragEnterEvent(QDragEnterEvent* event) {
    // A going run keeps its list and its action.
    if (!program_.Busy() && !LocalPaths(event->mimeData()).empty()) event->acceptProposedAction();
}

void ConfigurationWindow::dropEvent(QDropEvent* event) {
    const std::vector<std::string> paths = LocalPaths(event->mimeData());
    if (paths.empty() || program_.Busy()) return;
    event->acceptProposedAction();
    SetActionCode("0");
    manual_->AddDropped(paths);
}

void ConfigurationWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (strip_) return;
    SettingsModel& settings = program_.State().Settings();
    settings.SetNumber(setting::kConfigurationWindowTop, frameGeometry().top());
    settings.SetNumber(setting::kConfigurationWindowLeft, frameGeometry().left());
}

void ConfigurationWindow::closeEvent(QCloseEvent* event) {
    // The close deletes the temporary files, the run's page files among
    // them: it waits for the run.
    if (running_) {
        close_pending_ = true;
        event->ignore();
        return;
    }
    close_pending_ = false;
    if (!strip_) remembered_tab_ = tabs_->currentIndex();
    RunState& state = program_.State();
    // The mail program reads an attachment only when the user sends.
    for (const std::string& path : program_.Mailed().Entries()) state.TempFiles().Remove(path);
    try {
        state.CloseConfiguration();
    } catch (const std::exception& error) {
        program_.Ui().ShowError(error.what());
    }
    event->accept();
}

}  // namespace papyrion::ui
