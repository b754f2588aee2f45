/*
 * A modal chooser for a stationery PDF among the files in the state's folder. Choose lists the
 * PDFs, sorts them and shows them as lines and as a strip of four thumbnails; the scroll bar's
 * value is the 1-based number of the file in the strip's first slot. The user marks a thumbnail,
 * directly or through a line, and Open returns that file's full path; cancelling returns no value.
 * Thumbnails come from PageFiles into the run's temporary folder and are cached per path for one
 * Choose call.
 */
#include "ui/stationerychooser.h"

#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <system_error>

#include "iconwidget.h"
#include "platform/text.h"
#include "processing/pagefiles.h"
#include "ui/configurationwindow.h"
#include "ui/dropwindow.h"
#include "ui/program.h"

namespace papyrion::ui {
namespace {

// The image sits centred in its panel.
constexpr QSize kPanelSize(110, 160);
constexpr QSize kImageSize(101, 151);
// Thumbnails are rendered under this name in the run's folder, never under
// the stationery's own: a stationery file called "letterhead.pdf" must not
// replace the page file the run stamps with.
constexpr const char* kThumbnailName = "stationerychooser";

// An image that reports a click.
class ClickableLabel : public QLabel {
  public:
    using QLabel::QLabel;
    // May stay empty; a click then does nothing.
    std::function<void()> on_click;

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        QLabel::mouseReleaseEvent(event);
        // A click counts only when the left button is released inside the label, so a press
        // dragged out picks nothing.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
            on_click) {
            on_click();
        }
    }
};

}  // namespace

StationeryChooser::StationeryChooser(Program& program) : program_(program) {
    setObjectName(QStringLiteral("TForm6"));
    RunState& state = program_.State();
    page_files_ = std::make_unique<PageFiles>(program_.Ui(), state.RunTempDir(), state.TempFiles());

    auto* label1 = new QLabel(program_.Tr("f6zoekenin"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    sources_ = new QListWidget(this);
    sources_->setObjectName(QStringLiteral("ListBox1"));
    sources_->addItem(program_.Tr("ZiviRAVSite"));
    sources_->addItem(program_.Tr("Uwcomputer"));
    // Row 1 is the computer's files, the list that Choose shows.
    sources_->setCurrentRow(1);
    // Exactly two rows tall with the frame, so no scroll bar is needed.
    sources_->setFixedHeight(sources_->sizeHintForRow(0) * 2 + 2 * sources_->frameWidth() + 2);
    sources_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    login_ = new QPushButton(program_.Tr("f6login"), this);
    login_->setObjectName(QStringLiteral("Button1"));
    auto* refresh = new QPushButton(program_.Tr("f6ververs"), this);
    refresh->setObjectName(QStringLiteral("Button2"));
    auto* image1 = new IconWidget(
        this, "Image1",
        QString::fromStdString(state.ProgramFolder()) + QStringLiteral("icons/stationery-on.svg"));
    image1->setFixedSize(48, 48);

    memo_ = new QListWidget(this);
    memo_->setObjectName(QStringLiteral("Memo1"));
    memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo_->setMinimumHeight(90);

    auto* strip = new QFrame(this);
    strip->setObjectName(QStringLiteral("Panel1"));
    strip->setFrameShape(QFrame::StyledPanel);
    auto* strip_layout = new QHBoxLayout(strip);
    for (int i = 0; i < 4; ++i) {
        Slot& slot = slots_[static_cast<std::size_t>(i)];
        const QString number = QString::number(i + 1);
        auto* column = new QVBoxLayout;
        slot.panel = new QFrame(strip);
        slot.panel->setObjectName(QStringLiteral("pavb") + number);
        slot.panel->setFixedSize(kPanelSize);
        slot.panel->setAutoFillBackground(true);
        auto* image = new ClickableLabel(slot.panel);
        image->setObjectName(QStringLiteral("imvb") + number);
        // With 110 by 160 and 101 by 151 both offsets are 9 / 2 = 4 in integer division.
        image->setGeometry((kPanelSize.width() - kImageSize.width()) / 2,
                           (kPanelSize.height() - kImageSize.height()) / 2, kImageSize.width(),
                           kImageSize.height());
        image->setAlignment(Qt::AlignCenter);
        // The slot index is captured by value, so each image reports its own slot.
        image->on_click = [this, i] { ClickThumbnail(i); };
        slot.image = image;
        slot.name = new QLabel(strip);
        slot.name->setObjectName(QStringLiteral("imnam") + number);
        slot.name->setFixedWidth(kPanelSize.width());
        slot.name->setAlignment(Qt::AlignHCenter);
        column->addWidget(slot.panel);
        column->addWidget(slot.name);
        strip_layout->addLayout(column);
    }
    scroll_ = new QScrollBar(Qt::Horizontal, this);
    scroll_->setObjectName(QStringLiteral("fnscrolbar"));
    // A range of one until Choose knows how many files there are.
    scroll_->setRange(1, 1);
    scroll_->setPageStep(1);

    auto* online = new QPushButton(program_.Tr("f6online"), this);
    online->setObjectName(QStringLiteral("Button3"));
    auto* cancel = new QPushButton(program_.Tr("f6annuleren"), this);
    cancel->setObjectName(QStringLiteral("Button4"));
    auto* open = new QPushButton(program_.Tr("f6openen"), this);
    open->setObjectName(QStringLiteral("Button5"));
    open->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(label1, 0, Qt::AlignTop);
    top->addWidget(sources_, 1, Qt::AlignTop);
    top->addWidget(login_, 0, Qt::AlignTop);
    top->addWidget(refresh, 0, Qt::AlignTop);
    top->addStretch();
    top->addWidget(image1, 0, Qt::AlignTop);
    layout->addLayout(top);
    layout->addWidget(memo_, 1);
    layout->addWidget(strip, 0, Qt::AlignHCenter);
    layout->addWidget(scroll_);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(online);
    bottom->addStretch();
    bottom->addWidget(cancel);
    bottom->addWidget(open);
    layout->addLayout(bottom);

    connect(sources_, &QListWidget::currentRowChanged, this, [this] { ShowSourceButtons(); });
    connect(login_, &QPushButton::clicked, this, [this] { program_.ShowStartupWindow(); });
    connect(refresh, &QPushButton::clicked, this, [this] {
        raise();
        activateWindow();
    });
    connect(memo_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { ClickLine(memo_->row(item)); });
    // The slots now hold other files, so marks are dropped.
    connect(scroll_, &QScrollBar::valueChanged, this, [this] {
        ClearThumbnailSelection();
        ShowThumbnailStrip();
    });
    connect(online, &QPushButton::clicked, this, [this] {
        // Nothing opens and nothing is said when there is no browser.
        program_.Browser().Open("http://" + program_.Tr("ZiviRAVSite").toStdString() + "/");
    });
    connect(cancel, &QPushButton::clicked, this, [this] {
        // Cancel always returns no value, whatever was marked.
        result_.reset();
        reject();
    });
    connect(open, &QPushButton::clicked, this, [this] { OpenSelected(); });

    setWindowIcon(program_.Drop().windowIcon());
    setWindowTitle(program_.Tr("uwbriefpap"));
    resize(580, 500);
    const QRect config = program_.Configuration().geometry();
    move(config.topLeft());
    ClearThumbnailSelection();
    ShowSourceButtons();
}

StationeryChooser::~StationeryChooser() = default;

// The result and the thumbnail cache are reset on each call, so a file changed since the last call
// is rendered again.
std::optional<std::string> StationeryChooser::Choose() {
    result_.reset();
    thumbnails_.clear();
    ListFiles();
    // With no row selected the chooser falls back to the computer's files.
    if (sources_->currentRow() < 0) sources_->setCurrentRow(1);
    ShowSourceButtons();
    {
        // Blocked so the range and value changes do not each redraw the strip; it is drawn once
        // below. With six files the range is 1 to 6.
        const QSignalBlocker quiet(scroll_);
        scroll_->setRange(1, std::max(1, static_cast<int>(files_.size())));
        scroll_->setValue(1);
    }
    ClearThumbnailSelection();
    // The configuration window's place; at least as large as the strip needs.
    const QRect config = program_.Configuration().geometry();
    // Placed over the configuration window, grown if that is smaller than the dialog needs.
    setGeometry(QRect(config.topLeft(), config.size().expandedTo(minimumSizeHint())));
    ShowThumbnailStrip();
    // OpenSelected sets the result before accept; every other close leaves it empty.
    exec();
    return result_;
}

void StationeryChooser::ListFiles() {
    files_.clear();
    // A failing folder ends the listing with the files read so far; a missing folder gives an
    // empty list.
    std::error_code error;
    for (std::filesystem::directory_iterator it(program_.State().Dir(), error), end;
         !error && it != end; it.increment(error)) {
        std::error_code ignored;
        // A failed check counts as no directory, so such an entry is kept when its name ends in
        // .pdf in any case.
        if (it->is_directory(ignored)) continue;
        const std::string name = it->path().filename().string();
        if (EndsWithNoCase(name, ".pdf")) files_.push_back(name);
    }
    std::sort(files_.begin(), files_.end(),
              [](const std::string& a, const std::string& b) { return ListsBefore(a, b); });
    memo_->clear();
    for (const std::string& name : files_) memo_->addItem(QString::fromStdString(name));
}

QPixmap StationeryChooser::Thumbnail(const std::string& path) {
    const QString key = QString::fromStdString(path);
    // A failed render is cached too, as a null picture, and is not tried again within the same
    // Choose.
    if (auto it = thumbnails_.constFind(key); it != thumbnails_.constEnd()) return *it;
    // A picture left from another file must never stand for this one.
    const std::string jpeg_name = program_.State().RunTempDir() + kThumbnailName + "1.jpg";
    std::error_code ignored;
    // Removed first, so a failing render cannot leave an earlier file's picture to be loaded.
    std::filesystem::remove(jpeg_name, ignored);
    QPixmap picture;
    const std::string jpeg = page_files_->RenderPageToJpeg(path, "1", "17", kThumbnailName);
    if (!jpeg.empty() && picture.load(QString::fromStdString(jpeg))) {
        // Scaled to fit 101 by 151 with its aspect kept; a failed load stays a null picture.
        picture = picture.scaled(kImageSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    thumbnails_.insert(key, picture);
    return picture;
}

void StationeryChooser::ShowThumbnailStrip() {
    const int first = scroll_->value();
    const std::string dir = program_.State().Dir();
    for (int i = 0; i < 4; ++i) {
        Slot& slot = slots_[static_cast<std::size_t>(i)];
        const int position = first + i;  // 1-based line of Memo1
        // With the strip at 3 and four files, slots 0 and 1 show files 3 and 4 and slots 2 and 3
        // are empty.
        if (position >= 1 && position <= static_cast<int>(files_.size())) {
            const std::string& name = files_[static_cast<std::size_t>(position - 1)];
            slot.file = dir + name;
            const QString text = QString::fromStdString(name);
            slot.name->setText(
                slot.name->fontMetrics().elidedText(text, Qt::ElideMiddle, kPanelSize.width()));
            slot.name->setToolTip(text);
            slot.image->setPixmap(Thumbnail(slot.file));
        } else {
            // An empty slot shows nothing and cannot be picked.
            slot.file.clear();
            slot.name->clear();
            slot.name->setToolTip(QString());
            slot.image->clear();
            slot.marked = false;
        }
    }
    // The bar is stopped here unless a run is busy, whose bar has to stay.
    if (!program_.Busy()) program_.Ui().EndActivity();
}

void StationeryChooser::ClearThumbnailSelection() {
    for (Slot& slot : slots_) {
        slot.marked = false;
        QPalette palette = slot.panel->palette();
        // Unmarked panels take the button colour; Mark uses the highlight colour.
        palette.setColor(QPalette::Window, this->palette().color(QPalette::Button));
        slot.panel->setPalette(palette);
    }
}

void StationeryChooser::Mark(int slot_index) {
    Slot& slot = slots_[static_cast<std::size_t>(slot_index)];
    slot.marked = true;
    QPalette palette = slot.panel->palette();
    palette.setColor(QPalette::Window, this->palette().color(QPalette::Highlight));
    slot.panel->setPalette(palette);
}

void StationeryChooser::ClickThumbnail(int slot) {
    // An empty slot cannot be marked; any earlier mark stays.
    if (slots_[static_cast<std::size_t>(slot)].file.empty()) return;
    ClearThumbnailSelection();
    Mark(slot);
}

// The row is 0-based, the scroll value 1-based.
void StationeryChooser::ClickLine(int row) {
    if (row < 0 || row >= static_cast<int>(files_.size())) return;
    memo_->setCurrentRow(row);
    ClearThumbnailSelection();
    // The strip starts one file before the clicked one, so that its
    // neighbours show on both sides.
    {
        const QSignalBlocker quiet(scroll_);
        // Row 0 gives value 1 and the clicked file sits in slot 0; row 5 gives value 5, files 5 to
        // 8, and the clicked sixth file sits in slot 1.
        scroll_->setValue(std::max(1, row));
    }
    ShowThumbnailStrip();
    const std::string clicked = program_.State().Dir() + files_[static_cast<std::size_t>(row)];
    for (int i = 0; i < 4; ++i) {
        // The clicked file is found again by its full path among the slots now shown.
        if (slots_[static_cast<std::size_t>(i)].file == clicked) Mark(i);
    }
}

void StationeryChooser::OpenSelected() {
    // The last marked slot wins; a marked slot whose file was cleared is skipped.
    for (int i = 3; i >= 0; --i) {
        const Slot& slot = slots_[static_cast<std::size_t>(i)];
        if (slot.marked && !slot.file.empty()) {
            result_ = slot.file;
            accept();
            return;
        }
    }
    // With nothing marked the dialog stays open after the message.
    program_.Ui().ShowMessage(program_.Tr("f6nietsgekozen").toStdString());
}

// Any row but 1, including no row, shows the login button.
void StationeryChooser::ShowSourceButtons() {
    // LOGIN belongs to the web site entry; the computer's files need none.
    login_->setVisible(sources_->currentRow() != 1);
}

}  // namespace papyrion::ui
