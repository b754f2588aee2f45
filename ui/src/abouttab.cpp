/*
 * Builds the configuration window's about tab on a scrolling page, with its controls tied to
 * settings through the binding helpers, and adds a version history panel to the window's own
 * layout below the tabs. Later code finds controls by object name through findChild on page_ or
 * history_, so those names must stay as the constructor sets them. SettingsLoaded refreshes the
 * log boxes, the statistics and the update status. A show watcher refreshes the update status each
 * time the page appears. OpenVersionHistory and CloseVersionHistory grow and shrink the window by
 * kVersionHistoryHeight, and their visibility guards keep the two steps paired.
 */
#include "abouttab.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>
#include <exception>

#include "controlstates.h"
#include "core/text_keys.h"
#include "settingsbinding.h"
#include "tabwidgets.h"
#include "ui/configurationwindow.h"
#include "ui/desktopservices.h"
#include "ui/program.h"

#ifndef PAPYRION_VERSION
// Without a defined version the product label is the title followed by a single blank.
#define PAPYRION_VERSION ""
#endif

namespace papyrion::ui {
namespace {

// Of() looks the tab up among the window's children under this name.
constexpr const char* kObjectName = "AboutTab";
// The version history as the update check downloads it into DIR.
constexpr const char* kVersionHistoryFile = "version10t.txt";
// The last line of the version history panel.
constexpr const char* kVersionHistoryEnd = "41524";

// A red bar of the frame around the disclaimer.
QLabel* RedBar(QWidget* parent, const char* name, bool horizontal) {
    // Only one side is fixed at 3 pixels; the grid cells the bar spans set the other side.
    auto* bar = MakeLabel(parent, name);
    bar->setStyleSheet(QStringLiteral("background: red;"));
    if (horizontal) {
        bar->setFixedHeight(3);
    } else {
        bar->setFixedWidth(3);
    }
    return bar;
}

// Runs `show` each time `watched` is shown.
class ShowWatcher : public QObject {
  public:
    // Parented to the watched object, so the watcher is deleted along with it.
    ShowWatcher(QObject* watched, std::function<void()> show)
        : QObject(watched), show_(std::move(show)) {
        watched->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show) show_();
        // Returning false lets the Show event still reach the page.
        return false;
    }

  private:
    std::function<void()> show_;
};

}  // namespace

std::string SiteAddress(std::string_view caption) {
    std::string host(caption);
    const auto is_www = [&host](std::size_t at) {
        static constexpr std::string_view kWww = "www.";
        if (at + kWww.size() > host.size()) return false;
        for (std::size_t i = 0; i < kWww.size(); ++i) {
            // The cast to unsigned char keeps tolower defined for bytes above 127.
            if (std::tolower(static_cast<unsigned char>(host[at + i])) != kWww[i]) return false;
        }
        return true;
    };
    for (std::size_t at = 0; at < host.size();) {
        if (is_www(at)) {
            host.erase(at, 4);
        } else {
            ++at;
        }
    }
    return "http://" + host + "/";
}

AboutTab::AboutTab(QWidget& page, Program& program, ConfigurationWindow& window)
    : QObject(&page), program_(program), window_(window), page_(page) {
    setObjectName(QString::fromLatin1(kObjectName));
    SettingsModel& settings = program_.State().Settings();
    // Every caption goes through the program's translation table by its keyword.
    const auto tr = [this](std::string_view keyword) { return program_.Tr(keyword); };
    // The controls scroll; the save and close buttons stay below them.
    QWidget* p = new QWidget(&page);

    auto* about = Named(new QPlainTextEdit(p), "RichEdit1");
    about->setReadOnly(true);
    // Whatever height is left over, but readable in a small window.
    about->setMinimumHeight(90);
    // An Ignored vertical policy keeps the text's own height from forcing the page taller; stretch
    // 1 in the layout gives it the spare room.
    about->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    QStringList lines;
    // Seven translated lines, odtool0 to odtool6, one per paragraph.
    for (int line = 0; line <= 6; ++line) lines << tr("odtool" + std::to_string(line));
    about->setPlainText(lines.join(QLatin1Char('\n')));

    auto* site = MakeButton(p, "Button26", tr("ZiviRAVSite"));
    auto* contact = MakeButton(p, "Button27", tr(text::kSupportAddress));
    auto* reset = MakeButton(p, "Button19", tr("resetknop"));

    // The disclaimer in its frame of red bars.
    auto* risk = new QGridLayout;
    risk->setSpacing(2);
    // Row 0 and row 3 are bars across all three columns, columns 0 and 2 of rows 1 and 2 are the
    // side bars, and the two disclaimer texts sit in column 1.
    risk->addWidget(RedBar(p, "Label7", true), 0, 0, 1, 3);
    risk->addWidget(RedBar(p, "Label11", false), 1, 0, 2, 1);
    risk->addWidget(MakeLabel(p, "Label4", tr("risico1")), 1, 1);
    risk->addWidget(MakeLabel(p, "Label6", tr("risico2")), 2, 1);
    risk->addWidget(RedBar(p, "Label22", false), 1, 2, 2, 1);
    risk->addWidget(RedBar(p, "Label8", true), 3, 0, 1, 3);

    auto* product = MakeLabel(p, "Label24", tr("Title") + QStringLiteral(" " PAPYRION_VERSION));
    auto* compiled = MakeLabel(p, "Label14", tr("Datecomp"));
    auto* stamp =
        MakeLabel(p, "Label72", QString::fromUtf8(kBuildStamp.data(), kBuildStamp.size()));
    auto* history = MakeButton(p, "Button36", tr("VersHist"));
    auto* files = MakeLabel(p, "Label36");
    auto* pages = MakeLabel(p, "Label37");
    auto* restore = MakeButton(p, "button22", tr("Inststarther"));

    // The settings hold the item index, not the text: 0 is the first translated entry, 1 to 7 the
    // sizes, and 8 the last translated entry.
    auto* log_size =
        MakeCombo(p, "ComboBox7",
                  {tr("logtrace"), QStringLiteral("4kb"), QStringLiteral("8kb"),
                   QStringLiteral("16kb"), QStringLiteral("32kb"), QStringLiteral("64kb"),
                   QStringLiteral("128kb"), QStringLiteral("256kb"), tr("logtraceNoclup")});
    auto* log_box = MakeCheck(p, "CheckBox2", tr("logvink"));
    auto* trace_box = MakeCheck(p, "CheckBox3", tr("tracevink"));
    auto* manual = MakeCheck(p, "CheckBox6", tr("handbedien"));
    auto* minimise = MakeCheck(p, "CheckBox1", tr("minimise"));
    auto* update_status = MakeLabel(p, "Label69");
    // The site's answer is shown as it came, never as markup.
    update_status->setTextFormat(Qt::PlainText);
    // The chosen index is stored, so the order of these items must match how the setting is read.
    auto* interval =
        MakeCombo(p, "ComboBox12",
                  {QStringLiteral("0 "), QStringLiteral("7"), QStringLiteral("14"),
                   QStringLiteral("28"), QStringLiteral("31"), tr(text::kNeverCheckForUpdates)});
    auto* start_at_login = MakeCheck(p, "CheckBox5", tr("Startmetwin"));
    auto* on_top = MakeCheck(p, "CheckBox4", tr("altijdvoorgrond"));
    auto* save = MakeButton(p, "Button21", tr("knpinstops"));
    auto* close = MakeButton(p, "Button29", tr("knpsluiten"));

    auto* links = new QHBoxLayout;
    links->addWidget(site);
    links->addWidget(contact);
    links->addWidget(reset);

    auto* version = new QGridLayout;
    version->addWidget(product, 0, 0, 1, 2);
    version->addWidget(compiled, 1, 0);
    version->addWidget(stamp, 1, 1);
    version->addWidget(history, 0, 2);
    version->addWidget(files, 2, 0, 1, 2);
    version->addWidget(pages, 3, 0, 1, 2);
    version->addWidget(restore, 2, 2, 2, 1);
    version->setColumnStretch(1, 1);

    auto* logging = new QHBoxLayout;
    logging->addWidget(log_size);
    logging->addWidget(log_box);
    logging->addWidget(trace_box);
    logging->addStretch();

    auto* switches = new QHBoxLayout;
    switches->addWidget(manual);
    switches->addWidget(minimise);
    switches->addStretch();

    auto* updates = new QHBoxLayout;
    updates->addWidget(MakeLabel(p, "Label70", tr("CheckForUpdates1")));
    updates->addWidget(interval);
    updates->addWidget(MakeLabel(p, "Label71", tr("CheckForUpdates2")), 1);

    auto* boxes = new QHBoxLayout;
    boxes->addWidget(start_at_login);
    boxes->addWidget(on_top);
    boxes->addStretch();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(p);
    layout->addWidget(about, 1);
    layout->addLayout(links);
    layout->addLayout(risk);
    layout->addLayout(version);
    layout->addLayout(logging);
    layout->addLayout(switches);
    layout->addWidget(update_status);
    layout->addLayout(updates);
    layout->addLayout(boxes);
    ScrollingPage(page, p, buttons);

    // The version history panel lies under the tabs, in the window itself.
    history_ = Named(new QFrame(&window_), "Panel15");
    static_cast<QFrame*>(history_)->setFrameShape(QFrame::StyledPanel);
    // The fixed height equals the amount OpenVersionHistory and CloseVersionHistory add and
    // remove, so the tabs keep their size.
    history_->setFixedHeight(kVersionHistoryHeight);
    auto* memo = Named(new QPlainTextEdit(history_), "Memo1");
    memo->setReadOnly(true);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* history_layout = new QVBoxLayout(history_);
    // The 18-pixel right margin leaves room for the 16-pixel close button placed at the panel's
    // right edge.
    history_layout->setContentsMargins(1, 1, 18, 1);
    history_layout->addWidget(memo);
    auto* close_history = MakeButton(history_, "Button35", QStringLiteral("X"));
    close_history->setFixedSize(16, 16);
    close_history->hide();
    // The panel joins the window only when the window's layout is a box layout; otherwise it stays
    // unplaced.
    if (auto* window_layout = qobject_cast<QBoxLayout*>(window_.layout())) {
        window_layout->addWidget(history_);
    }
    history_->hide();

    BindItemIndex(log_size, settings, setting::kLogSize);
    BindTick(log_box, settings, setting::kLogBox);
    BindTick(trace_box, settings, setting::kTraceBox);
    BindTick(manual, settings, setting::kShowManualInput);
    BindTick(minimise, settings, setting::kShrinkWhileProcessing);
    BindItemIndex(interval, settings, setting::kUpdateCheckInterval);
    // A new size applies at the next start; the boxes show only with logging on.
    OnSettingChanged(log_size, settings, setting::kLogSize, [this] { SettingsLoaded(); });
    for (const SettingKey key : {setting::kFilesCreated, setting::kPagesCreated}) {
        // The files label is only the receiver: a change to either counter rewrites both
        // statistics labels.
        OnSettingChanged(files, settings, key, [this] { ShowStatistics(); });
    }
    // The watcher belongs to the page, so the refresh runs on every show of this tab.
    new ShowWatcher(&page, [this] { ShowUpdateStatus(); });

    connect(site, &QPushButton::clicked, this, [this, site] {
        // The address comes from the button's current, translated caption.
        program_.Desktop().browser->Open(SiteAddress(site->text().toStdString()));
    });
    connect(contact, &QPushButton::clicked, this, [this] {
        try {
            program_.Mail().SendContactMail();
        } catch (const std::exception& error) {
            program_.Ui().ShowError(error.what());
        }
    });
    connect(reset, &QPushButton::clicked, this, [this] {
        // The restart runs only through the callback that ResetSettings is given.
        program_.State().ResetSettings(program_.Ui(), [this] { program_.Restart(); });
    });
    connect(restore, &QPushButton::clicked, this, [this] { RestoreStartupSettings(); });
    connect(history, &QPushButton::clicked, this, [this] { OpenVersionHistory(); });
    connect(close_history, &QPushButton::clicked, this, [this] { CloseVersionHistory(); });
    connect(save, &QPushButton::clicked, this, [this] { Save(); });
    // This closes the whole window, so the window's close handling runs.
    connect(close, &QPushButton::clicked, &window_, &QWidget::close);
}

AboutTab* AboutTab::Of(const ConfigurationWindow& window) {
    // Returns null when no child has the name or it is no AboutTab; callers check for that.
    return dynamic_cast<AboutTab*>(window.findChild<QObject*>(QString::fromLatin1(kObjectName)));
}

void AboutTab::SettingsLoaded() {
    const bool visible = program_.State().Settings().LogBoxesVisible();
    // Both boxes were created in the constructor, so findChild finds them here.
    page_.findChild<QWidget*>(QStringLiteral("CheckBox2"))->setVisible(visible);
    page_.findChild<QWidget*>(QStringLiteral("CheckBox3"))->setVisible(visible);
    ShowStatistics();
    ShowUpdateStatus();
}

void AboutTab::ShowStatistics() {
    const SettingsModel& settings = program_.State().Settings();
    page_.findChild<QLabel*>(QStringLiteral("Label36"))
        ->setText(program_.Tr("aangemaaktbest") +
                  QString::number(settings.Number(setting::kFilesCreated)));
    page_.findChild<QLabel*>(QStringLiteral("Label37"))
        ->setText(program_.Tr("aangemaaktpag") +
                  QString::number(settings.Number(setting::kPagesCreated)));
}

void AboutTab::ShowUpdateStatus() {
    auto* label = page_.findChild<QLabel*>(QStringLiteral("Label69"));
    // The text comes from the desktop's update service; a service without checks gives an empty
    // label.
    label->setText(QString::fromStdString(program_.Desktop().updates->StatusText()));
    label->show();
}

void AboutTab::OpenVersionHistory() {
    // Without this guard a second click would grow the window a second time.
    if (history_->isVisible()) return;
    window_.resize(window_.width(), window_.height() + kVersionHistoryHeight);
    history_->show();
    // Activating the layout sizes the panel now, so the width used to place the button is current.
    if (window_.layout()) window_.layout()->activate();
    auto* close_history = history_->findChild<QWidget*>(QStringLiteral("Button35"));
    // With x equal to the width minus 16 and y equal to 1, the 16×16 button sits in the top right
    // corner inside the right margin.
    close_history->move(history_->width() - 16, 1);
    close_history->show();
    close_history->raise();
    // The history button stays hidden while the panel is open; CloseVersionHistory shows it again.
    page_.findChild<QWidget*>(QStringLiteral("Button36"))->hide();
    auto* memo = history_->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
    // The file name is appended with no separator, so Dir() has to end in one.
    const QString path = QString::fromStdString(program_.State().Dir()) + kVersionHistoryFile;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        // The panel stays open, empty, with its close button.
        memo->clear();
        // The message names the full path and the file system's reason.
        program_.Ui().ShowError((program_.Tr("Versieontbreekt") + path + QStringLiteral(" (") +
                                 file.errorString() + QStringLiteral(")"))
                                    .toStdString());
        return;
    }
    // The file is read as UTF-8 and the fixed closing line is appended after it.
    memo->setPlainText(QString::fromUtf8(file.readAll()));
    memo->appendPlainText(QString::fromLatin1(kVersionHistoryEnd));
}

void AboutTab::CloseVersionHistory() {
    // The guard keeps the window from shrinking without an earlier grow.
    if (!history_->isVisible()) return;
    page_.findChild<QWidget*>(QStringLiteral("Button36"))->show();
    history_->findChild<QWidget*>(QStringLiteral("Button35"))->hide();
    history_->hide();
    window_.resize(window_.width(), window_.height() - kVersionHistoryHeight);
}

void AboutTab::RestoreStartupSettings() {
    RunState& state = program_.State();
    try {
        // On failure the steps below still run, so the controls show whatever the settings now
        // hold.
        state.RestoreStartupSettings();
    } catch (const std::exception& error) {
        program_.Ui().ShowError(error.what());
    }
    // The order matters: problems are shown first, the controls are then reloaded from the
    // settings, and the stationery tab is refreshed last.
    window_.ShowSettingProblems();
    ui::SettingsLoaded(window_, program_);
    window_.RefreshStationeryTab();
}

void AboutTab::Save() {
    try {
        // Only the kG2 group is saved; on failure the window stays open with the error shown.
        program_.State().Settings().Save(SaveGroup::kG2);
    } catch (const std::exception& error) {
        program_.Ui().ShowError(error.what());
        return;
    }
    window_.close();
}

}  // namespace papyrion::ui
