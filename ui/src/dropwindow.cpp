/*
 * Runs the drop window: a small window with a row of icons, two status lines and a progress bar,
 * where local files dropped on it are queued with an action picked by the drop's x position. The
 * constructor builds the widgets and the hover and click callbacks, then Create applies the saved
 * geometry, the stationery switch and the translated texts. Resize, show and move events go
 * through Relayout, which places every widget and stores the window width; a guard stops it from
 * re-entering itself. The first activation runs the first start when the setup status is "0" and
 * queues the files handed over on the command line. A zero-delay timer hands each queued drop to
 * the configuration window, and closing waits while a run is busy.
 */
#include "ui/dropwindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <exception>
#include <filesystem>
#include <system_error>

#include "core/settings_keys.h"
#include "iconwidget.h"
#include "previewtab.h"
#include "processing/inputlist.h"
#include "ui/configurationwindow.h"
#include "ui/program.h"
#include "ui/webfunctions.h"

namespace papyrion::ui {
namespace {

// One background colour for both strip lines, built from the three kStatus values.
const QString kSkyBlue =
    QStringLiteral("rgb(%1,%2,%3)").arg(kStatusRed).arg(kStatusGreen).arg(kStatusBlue);

// The same background either way; only the text colour changes, red for a warning and black
// otherwise.
QString StatusStyle(bool warning) {
    return QStringLiteral("QLabel { background: %1; color: %2; padding-left: 2px; }")
        .arg(kSkyBlue, warning ? QStringLiteral("red") : QStringLiteral("black"));
}

// A layout Box is in the window's client coordinates, as setGeometry takes them.
void Place(QWidget* widget, const Box& box) {
    widget->setGeometry(box.left, box.top, box.width, box.height);
}

// Local files among the dropped URLs, whole and in their order. Anything
// else (a web link, a file on a remote share only a URL names) is no input.
std::vector<std::string> LocalPaths(const QMimeData* mime) {
    // An empty result, for a null or URL-less mime as well, makes the drag enter and move handlers
    // refuse the drag.
    std::vector<std::string> paths;
    if (!mime || !mime->hasUrls()) return paths;
    for (const QUrl& url : mime->urls()) {
        if (!url.isLocalFile()) continue;
        const QString path = url.toLocalFile();
        // Encoded as the local file-name bytes; a local URL whose path comes out empty is skipped.
        if (!path.isEmpty()) paths.push_back(QFile::encodeName(path).toStdString());
    }
    return paths;
}

}  // namespace

// CustomizeWindowHint with only the title and close hints leaves the window a title bar and a
// close button, no other buttons.
DropWindow::DropWindow(Program& program)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint),
      program_(program) {
    setObjectName(QStringLiteral("Tform2"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    // The window background takes the palette's HighlightedText colour.
    palette.setColor(QPalette::Window, palette.color(QPalette::HighlightedText));
    setPalette(palette);
    // Tracking lets mouseMoveEvent fire without a pressed button, so merely moving over the window
    // resets the action code.
    setMouseTracking(true);
    setMinimumWidth(120);

    // ProgramFolder must end in a separator, since "icons/" is appended with none.
    const QString icons = QString::fromStdString(program_.State().ProgramFolder()) + "icons/";
    const auto icon = [this, &icons](const char* name, const char* file) {
        return new IconWidget(this, name, icons + QString::fromLatin1(file));
    };
    image_map_ = icon("image_map", "save.svg");
    immail_ = icon("immail", "mail.svg");
    imprt_ = icon("imprt", "print.svg");
    imstaf_ = icon("imstaf", "configured.svg");
    imsetup_ = icon("imsetup", "setup.svg");
    immet_ = icon("immet", "stationery-on.svg");
    imzon_ = icon("imzon", "stationery-off.svg");
    // Only one of immet_ and imzon_ is shown at a time; ApplyIconState picks it from checkbox1_.
    imzon_->hide();

    QFont strip_font(QStringLiteral("Calibri"));
    strip_font.setPixelSize(9);
    // Both strip lines track the mouse as well, so moving over them also resets the action code.
    for (QLabel** label : {&label1_, &label2_}) {
        *label = new QLabel(this);
        (*label)->setFont(strip_font);
        (*label)->setStyleSheet(StatusStyle(false));
        (*label)->setAutoFillBackground(true);
        (*label)->setMouseTracking(true);
    }
    label1_->setObjectName(QStringLiteral("Label1"));
    label2_->setObjectName(QStringLiteral("Label2"));
    pb1_ = new QProgressBar(this);
    pb1_->setObjectName(QStringLiteral("PB1"));
    pb1_->setRange(0, 100);
    pb1_->setTextVisible(false);
    pb1_->hide();
    checkbox1_ = new QCheckBox(this);
    checkbox1_->setObjectName(QStringLiteral("CheckBox1"));
    checkbox1_->hide();
    // A hidden label holding the setup status; Create sets it from the settings and Activate
    // compares it with "0".
    setup_status_ = new QLabel(QStringLiteral("0"), this);
    setup_status_->setObjectName(QStringLiteral("Setupstatusx"));
    setup_status_->hide();
    nvm_ = new QLabel(QStringLiteral("No New version detected"), this);
    nvm_->setObjectName(QStringLiteral("NVM"));
    nvm_->hide();

    image_map_->on_enter = [this] { Hover(1, true); };
    immail_->on_enter = [this] { Hover(2, true); };
    imprt_->on_enter = [this] { Hover(3, true); };
    imstaf_->on_enter = [this] { Hover(4, true); };
    imsetup_->on_enter = [this] { Hover(5, false); };
    immet_->on_enter = [this] { Hover(6, false); };
    imzon_->on_enter = [this] { Hover(7, false); };
    // The setup icon opens the configuration only when that window is not already the active one.
    imsetup_->on_click = [this] {
        if (!program_.Configuration().isActiveWindow()) OpenConfiguration();
    };
    // immet_ is the icon shown while stationery is on, so clicking it turns stationery off, and
    // imzon_ the other way round.
    immet_->on_click = [this] { SetWithStationery(false); };
    imzon_->on_click = [this] { SetWithStationery(true); };

    program_.Ui().Attach(this, label1_, label2_, pb1_);
    // A failing Create is reported in a box, and the window keeps whatever Create had set before
    // the throw.
    try {
        Create();
    } catch (const std::exception& error) {
        program_.Ui().ShowError(error.what());
    }
}

DropWindow::~DropWindow() = default;

void DropWindow::Create() {
    // Resetting the count makes the next activation count as the first.
    activations_ = 0;
    SettingsModel& settings = program_.State().Settings();
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen the settings are fitted to 1024 by 768.
    const QSize screen_size = screen ? screen->size() : QSize(1024, 768);
    // The callback gives the window height for a width from the layout, using the frame size known
    // at this point.
    const DropWindowSettings applied = settings.ApplyDropWindowSettings(
        {screen_size.width(), screen_size.height()}, [this](int width) {
            return LayoutDropWindow(width, frame_.width(), frame_.height()).window_height;
        });
    // Kept above other windows through the window manager's hint.
    setWindowFlag(Qt::WindowStaysOnTopHint, applied.stay_on_top);
    setup_status_->setText(QString::fromStdString(applied.setup_status));
    const DropLayout first = LayoutDropWindow(applied.width, frame_.width(), frame_.height());
    applied_width_ = applied.width;
    // resize takes the client size, so the frame's width comes off the whole window's width.
    resize(applied.width - frame_.width(), first.ClientHeight(frame_.height()));
    Relayout();
    move(applied.left, applied.top);
    checkbox1_->setChecked(applied.with_stationery);
    // Called here before the texts are loaded, and again at the end once margoltuit_ has its text.
    ApplyIconState();
    setAcceptDrops(true);
    // The strip lines start 11 pixels narrower than the client; ApplyLayout later gives them the
    // layout's widths.
    label1_->setFixedWidth(width() - 11);
    label2_->setFixedWidth(width() - 11);

    // The text table is loaded before any of the Tr lookups below.
    program_.LoadTable();
    setWindowTitle(program_.Tr("TITLE"));
    // Filled at 1 to 7, the numbers Hover passes.
    for (int i = 1; i <= 7; ++i) texts_[i] = program_.Tr("momes" + std::to_string(i));
    sleepmes_ = program_.Tr("sleepmes");
    sleephier_ = program_.Tr("sleephier");
    knpstartproc_ = program_.Tr("KNPSTARTPROC");
    voeresu_ = program_.Tr("voeresu");
    margoltuit_ = program_.Tr("MARGOLTUIT");
    label1_->setText(sleepmes_);
    label1_->setToolTip(sleephier_);
    label2_->setToolTip(sleephier_);
    ApplyIconState();
}

// The whole window's width: a client 200 wide inside a frame 10 wide gives 210.
int DropWindow::WindowWidth() const { return width() + frame_.width(); }

// Lays out every widget for a whole-window width, resizes the client only if it differs, then
// stores the width and saves group kG5.
void DropWindow::ApplyLayout(int window_width) {
    layout_ = LayoutDropWindow(window_width, frame_.width(), frame_.height());
    Place(image_map_, layout_.image_map);
    Place(immail_, layout_.immail);
    Place(imprt_, layout_.imprt);
    Place(imstaf_, layout_.imstaf);
    Place(imsetup_, layout_.imsetup);
    Place(immet_, layout_.immet);
    Place(imzon_, layout_.imzon);
    Place(pb1_, layout_.pb1);
    // The strip lines span the client; the layout's width keeps them clear
    // of a frame that the design drew inside the window.
    label1_->setFixedWidth(layout_.label1.width);
    label2_->setFixedWidth(layout_.label2.width);
    Place(label1_, layout_.label1);
    Place(label2_, layout_.label2);
    const int client_height = layout_.ClientHeight(frame_.height());
    // A window width of 210 with a frame 10 wide gives a client 200 wide.
    const int client_width = window_width - frame_.width();
    // Resizing raises another resize event; laying_out_ stops that from laying out again.
    if (height() != client_height || width() != client_width) resize(client_width, client_height);

    SettingsModel& settings = program_.State().Settings();
    settings.SetNumber(setting::kDropWindowWidth, window_width);
    try {
        settings.Save(SaveGroup::kG5);
    } catch (const std::exception&) {
        // A refused write of the width alone is not worth a box at every
        // resize; the end steps save again and report.
    }
}

void DropWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Relayout();
}

void DropWindow::Relayout() {
    // Setting the height that follows the width resizes once more.
    if (laying_out_) return;
    laying_out_ = true;
    // The window manager tells the frame only once the window is up: the
    // whole window keeps the width it was given, so a start does not add
    // the frame to the saved width again.
    const QSize frame = isVisible() ? frameGeometry().size() - size() : frame_;
    const bool frame_changed = frame != frame_;
    frame_ = frame;
    // After a frame change the last applied width is kept: with applied_width_ 210 and a new frame
    // 10 wide, the client becomes 200. Otherwise the user's size counts: a client of 250 with that
    // frame stores 260.
    ApplyLayout(frame_changed ? applied_width_ : width() + frame_.width());
    // Remembered for the next frame change.
    applied_width_ = WindowWidth();
    laying_out_ = false;
}

void DropWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    Relayout();
}

// Stores the frame's top-left, decorations included, in the settings; this handler does not save
// them.
void DropWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    Relayout();
    SettingsModel& settings = program_.State().Settings();
    settings.SetNumber(setting::kDropWindowTop, frameGeometry().top());
    settings.SetNumber(setting::kDropWindowLeft, frameGeometry().left());
}

void DropWindow::Hover(int message, bool with_hint) {
    label1_->setText(texts_[message]);
    SetLine2(with_hint ? sleepmes_ : QString(), false);
}

// Sets the style on each call, so a red warning turns black again with the next plain text.
void DropWindow::SetLine2(const QString& text, bool warning) {
    label2_->setText(text);
    label2_->setStyleSheet(StatusStyle(warning));
}

void DropWindow::mouseMoveEvent(QMouseEvent* event) {
    QWidget::mouseMoveEvent(event);
    // The background leaves the action at "preview only", but never that of
    // a going run.
    if (!program_.Busy()) program_.Configuration().SetActionCode("0");
}

// F1 opens the configuration even when it is already active, unlike the setup icon.
void DropWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        OpenConfiguration();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Asks for TabSheet3 and, unless a run is going, action code "4"; pending messages are handled
// before the window is shown and raised.
void DropWindow::OpenConfiguration() {
    ConfigurationWindow& config = program_.Configuration();
    config.RequestTab("TabSheet3");
    if (!program_.Busy()) config.SetActionCode("4");
    program_.Ui().ProcessPendingMessages();
    config.show();
    config.raise();
    config.activateWindow();
}

// The hidden checkbox1_ holds the stationery switch; the settings copy follows it in
// SetWithStationery.
bool DropWindow::WithStationery() const { return checkbox1_->isChecked(); }

void DropWindow::SetWithStationery(bool on) {
    checkbox1_->setChecked(on);
    program_.State().Settings().SetChecked(setting::kWithStationery, on);
    ApplyIconState();
}

void DropWindow::ApplyIconState() {
    const bool on = checkbox1_->isChecked();
    immet_->setVisible(on);
    imzon_->setVisible(!on);
    SetLine2(on ? margoltuit_ : QStringLiteral(" "), false);
}

// Only ever switches on, never off. Any nonzero mode index or any non-empty stationery file path
// counts as configured.
void DropWindow::SwitchStationeryOnWhenConfigured() {
    const SettingsModel& settings = program_.State().Settings();
    const bool configured = settings.ItemIndex(setting::kLetterheadMode) != 0 ||
                            settings.ItemIndex(setting::kContinuationMode) != 0 ||
                            !settings.Value(setting::kLetterheadFile).empty() ||
                            !settings.Value(setting::kContinuationFile).empty();
    if (!checkbox1_->isChecked() && configured) {
        checkbox1_->setChecked(true);
        program_.State().Settings().SetChecked(setting::kWithStationery, true);
    }
    ApplyIconState();
}

// Warns in red with voeresu_ only while the switch is on. That happens when neither file exists,
// or when both modes are 0 or lower. Letterhead mode 1 with an existing letterhead file gives no
// warning; modes 0 and 0 with both files present still warn.
void DropWindow::RefreshStationeryHint() {
    SetLine2(QString(), false);
    // The live settings, not the file: what the next run stamps with. A
    // stationery file that is not there stamps nothing, as no file does.
    const SettingsModel& settings = program_.State().Settings();
    const auto missing = [&settings](SettingKey key) {
        std::error_code ec;
        const std::string path = settings.Value(key);
        return path.empty() || !std::filesystem::is_regular_file(path, ec);
    };
    const bool no_paths = missing(setting::kLetterheadFile) && missing(setting::kContinuationFile);
    const bool no_rules = settings.ItemIndex(setting::kLetterheadMode) <= 0 &&
                          settings.ItemIndex(setting::kContinuationMode) <= 0;
    if (no_paths || no_rules) {
        if (checkbox1_->isChecked()) {
            SetLine2(voeresu_, true);
        } else {
            SetLine2(QString(), false);
        }
    }
}

void DropWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Only the change that leaves this window active runs Activate.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) Activate();
}

void DropWindow::Activate() {
    // The start-up window is modal: closing it activates this window again
    // while the first activation is still going on.
    if (activating_) return;
    activating_ = true;
    setAcceptDrops(true);
    RefreshStationeryHint();
    // activations_ is still zero during the nested activation too, but activating_ has returned
    // that one early.
    const bool first = activations_ == 0;
    // The first start runs only on the first activation and only while the setup status is "0";
    // its failure is reported, and the rest of the activation goes on.
    if (first && setup_status_->text() == QLatin1String("0")) {
        try {
            FirstStart();
        } catch (const std::exception& error) {
            program_.Ui().ShowError(error.what());
        }
    }
    ++activations_;
    activating_ = false;
    if (first) {
        RunState& state = program_.State();
        // On the first activation the command-line files are made absolute and normal against the
        // current folder and take the run's current action code. They are cleared so that no later
        // activation queues them again.
        if (!state.CommandLineFile().empty()) {
            Drop drop;
            for (const std::string& path : state.CommandLineFiles()) {
                drop.paths.push_back(std::filesystem::absolute(path).lexically_normal().string());
            }
            drop.action = program_.Run().ActionCode();
            state.ClearCommandLineFile();
            drop.command_line = true;
            QueueDrop(std::move(drop));
        }
    }
}

// Shows the start-up window, then saves the setup label's text as the setup status in group kG7,
// and opens the configuration on TabSheet3. A failed save throws to Activate, which reports it.
void DropWindow::FirstStart() {
    program_.ShowStartupWindow();
    SettingsModel& settings = program_.State().Settings();
    settings.SetValue(setting::kSetupStatus, setup_status_->text().toStdString());
    settings.Save(SaveGroup::kG7);
    ConfigurationWindow& config = program_.Configuration();
    config.RequestTab("TabSheet3");
    config.show();
}

// Accepts the drag only while it carries at least one local file; the same test runs on every
// move.
void DropWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (!LocalPaths(event->mimeData()).empty()) event->acceptProposedAction();
}

void DropWindow::dragMoveEvent(QDragMoveEvent* event) {
    if (!LocalPaths(event->mimeData()).empty()) event->acceptProposedAction();
}

void DropWindow::dropEvent(QDropEvent* event) {
    Drop drop;
    drop.paths = LocalPaths(event->mimeData());
    if (drop.paths.empty()) return;
    // The action comes from the drop's x position in the current layout, rounded to a whole pixel.
    drop.action = std::string(ActionAtX(layout_, qRound(event->position().x())));
    // The file manager waits for the drop to end: take the paths and return.
    event->acceptProposedAction();
    if (!program_.Busy()) label1_->setText(QString::fromStdString(drop.action));
    QueueDrop(std::move(drop));
}

// The zero-delay timer runs ProcessDrops from the event loop after the current handler returns;
// each queued drop schedules a pass, and a pass that finds the queue empty does nothing.
void DropWindow::QueueDrop(Drop drop) {
    queue_.push_back(std::move(drop));
    QTimer::singleShot(0, this, [this] { ProcessDrops(); });
}

void DropWindow::ProcessDrops() {
    ConfigurationWindow& config = program_.Configuration();
    // A pass is refused while one is going (reachable through ProcessPendingMessages), while the
    // configuration runs, or with nothing queued; refused drops stay in the queue for the next
    // pass.
    if (processing_ || config.Running() || queue_.empty()) return;
    processing_ = true;
    // A configuration window that was visible and active is closed for the whole pass and shown
    // again at its end.
    const bool reopen = config.isVisible() && config.isActiveWindow();
    if (reopen) config.close();
    while (!queue_.empty()) {
        const Drop drop = std::move(queue_.front());
        queue_.pop_front();
        ProcessingRun& run = program_.Run();
        config.SetActionCode(drop.action);
        FillFromDrop(run.Inputs(), drop.paths);
        // A preview-only drop, action "0", asks for the Preview tab.
        if (drop.action == "0") config.RequestTab("TabSheet5");
        if (run.Inputs().Empty()) {
            // Nothing of the drop is an input: nothing starts, nothing to say.
            label1_->setText(sleepmes_);
            continue;
        }
        label1_->setText(knpstartproc_);
        // In strip mode the configuration shows as a strip at the drop window's frame during the
        // run, and is closed and restored after it.
        const bool strip = config.ShrinkWhileProcessing();
        if (strip) config.ShowAsStrip(frameGeometry());
        config.ProcessInputs();
        if (drop.command_line && !program_.Run().OutputList().Entries().empty()) {
            // Files handed over at the start: the first output's first page
            // waits on the Preview tab, whatever the action.
            if (drop.action != "0") config.Preview().ShowPage(1);
            // A direct-print index of 1 prints every output after a command-line run.
            if (program_.State().Settings().ItemIndex(setting::kDirectPrint) == 1) {
                config.Preview().PrintAllOutputs();
            }
        }
        if (strip) {
            config.close();
            // The window system reports the strip's geometry as the window
            // goes; the restore comes after that report.
            program_.Ui().ProcessPendingMessages();
            config.RestoreFromStrip();
        }
    }
    processing_ = false;
    if (reopen) config.show();
    // AfterRun runs once per pass, not once per drop.
    program_.AfterRun();
}

void DropWindow::closeEvent(QCloseEvent* event) {
    // Closing ends the program: not under a going run, whose page files
    // and outputs the end steps would remove.
    if (program_.Busy()) {
        // The close is refused and remembered; ClosePending reports it.
        close_pending_ = true;
        event->ignore();
        return;
    }
    close_pending_ = false;
    // Any of the end steps may throw; the error is reported and the program still quits.
    try {
        program_.State().StoreStationeryMode(checkbox1_->isChecked());
        program_.Table().WriteReport(program_.State().Dir());
        // Asks only for a package this run downloaded whole; Yes hands it to
        // the desktop's package installer.
        program_.Web().OfferPackageAtEnd();
    } catch (const std::exception& error) {
        program_.Ui().ShowError(error.what());
    }
    event->accept();
    program_.Quit();
}

bool DropWindow::ClosePending() const { return close_pending_; }

}  // namespace papyrion::ui
