/*
 * Runs the Preview tab. It lays out the output list beside an A4-shaped picture of one page,
 * renders that page to a JPEG through PageFiles and fits it into Image3, and routes the list's
 * context actions and the four buttons to removing, deleting, printing and mailing outputs.
 * preview_file_ is the shared state: Pick, AfterRun and Forget change it, while ShowPage,
 * PrintPage and ShowPreviewName read it. The page bar's range follows the page count PageFiles
 * reports, and each change the code makes to the bar runs under a QSignalBlocker so that it does
 * not re-enter ShowPage.
 */
#include "previewtab.h"

#include <QAction>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "tabwidgets.h"
#include "ui/program.h"

namespace papyrion::ui {
namespace {

// An empty path is false without touching the file system; errors such as a missing file also read
// as false instead of throwing.
bool IsFile(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

// Converts between std::string paths and QString through Qt's file-name encoding, so the text of a
// list item maps back to the same path.
QString Q(const std::string& text) { return QFile::decodeName(QByteArray::fromStdString(text)); }
std::string S(const QString& text) { return QFile::encodeName(text).toStdString(); }

constexpr int kMargin = 8;

}  // namespace

PreviewLayout LayoutPreview(int client_height, int tab_width, int list_minimum) {
    PreviewLayout layout;
    // Heights below the minimum are raised to it, so v is never below 240.
    const int h = std::max(client_height, kPreviewMinimumHeight);
    layout.client_height = h;
    const int v = h - 110;
    const int a4_width = static_cast<int>(std::lround(v * 210.0 / 297.0));
    // Example: client height 400 and tab width 800 give v = 290 and a4_width = round(290 × 210 /
    // 297) = 205, which is well under 800 − 24. image_left is then 587 and the list is 571 wide. A
    // narrow tab shrinks the page first and keeps it at least 1 pixel wide.
    const int image_width = std::max(1, std::min(a4_width, tab_width - 3 * kMargin - list_minimum));
    const int image_left = tab_width - kMargin - image_width;
    // The list width drops to 0 rather than going negative when the page and margins take the
    // whole tab.
    const int list_width = std::max(0, image_left - 2 * kMargin);
    layout.image3 = QRect(image_left, kMargin, image_width, v);
    layout.lbprt = QRect(kMargin, kMargin, list_width, v);
    layout.label31 = QRect(kMargin, h - 100, list_width, 18);
    layout.label30 = QRect(kMargin, h - 80, list_width, 18);
    layout.scrollbar1 = QRect(image_left, h - 60, image_width, 15);
    layout.label18 = QRect(image_left, h - 45, image_width, 16);
    const int gap = 4;
    // The four buttons share the list's width with three 4-pixel gaps; a list 571 wide gives
    // buttons 139 wide each.
    const int button_width = std::max(0, (list_width - 3 * gap) / 4);
    for (int i = 0; i < 4; ++i) {
        layout.buttons[i] = QRect(kMargin + i * (button_width + gap), h - 60, button_width, 24);
    }
    return layout;
}

PreviewTab::PreviewTab(Program& program, QWidget* page, std::string page_folder)
    : QObject(page),
      program_(program),
      page_(page),
      page_files_(program.Ui(), std::move(page_folder), program.State().TempFiles()) {
    // A double-click on this list calls Pick.
    auto* list = new DoubleClickList(page_);
    lbprt_ = list;
    lbprt_->setObjectName(QStringLiteral("LBprt"));
    lbprt_->setToolTip(Tr("LBprthint"));
    lbprt_->setContextMenuPolicy(Qt::ActionsContextMenu);
    // Taking an output off the list and deleting its file are two commands:
    // with overwrite on, the listed file is the user's original.
    auto* remove = new QAction(Tr("prvremove"), lbprt_);
    remove->setObjectName(QStringLiteral("RemoveOutput"));
    auto* remove_file = new QAction(Tr("prvdelete"), lbprt_);
    remove_file->setObjectName(QStringLiteral("DeleteOutput"));
    lbprt_->addAction(remove);
    lbprt_->addAction(remove_file);
    connect(remove, &QAction::triggered, this, [this] { RemoveSelected(); });
    connect(remove_file, &QAction::triggered, this, [this] { DeleteSelected(); });
    list->on_double_click = [this] { Pick(); };

    image3_ = new QLabel(page_);
    image3_->setObjectName(QStringLiteral("Image3"));
    image3_->setAlignment(Qt::AlignCenter);
    image3_->setFrameShape(QFrame::Box);
    scrollbar1_ = new QScrollBar(Qt::Horizontal, page_);
    scrollbar1_->setObjectName(QStringLiteral("ScrollBar1"));
    // The range stays 1 to 1 until a page count is known; ShowPage and on_preview_page_count widen
    // it.
    scrollbar1_->setRange(1, 1);
    scrollbar1_->setPageStep(1);
    connect(scrollbar1_, &QScrollBar::valueChanged, this, [this](int value) { ShowPage(value); });
    label18_ = new QLabel(Tr("f1tekst4"), page_);
    label18_->setObjectName(QStringLiteral("Label18"));
    label18_->setAlignment(Qt::AlignHCenter);
    label30_ = new QLabel(Tr("f1tekst3"), page_);
    label30_->setObjectName(QStringLiteral("Label30"));
    label31_ = new QLabel(page_);
    label31_->setObjectName(QStringLiteral("Label31"));
    label31_->setTextFormat(Qt::PlainText);
    label31_->installEventFilter(this);
    // This hidden label only carries the action code set through SetActionCode, starting at "1".
    ddw_ = new QLabel(QStringLiteral("1"), page_);
    ddw_->setObjectName(QStringLiteral("DDW"));
    ddw_->hide();

    // Each entry gives a button's object name, its caption key and the member it calls when
    // clicked.
    const struct {
        const char* name;
        const char* key;
        void (PreviewTab::*handler)();
    } buttons[4] = {{"Button1", "knpprtpage", &PreviewTab::PrintPage},
                    {"Button3", "knpprtfile", &PreviewTab::PrintSelected},
                    {"Button5", "knpprtall", &PreviewTab::PrintAllOutputs},
                    {"Button18", "knpmailfile", &PreviewTab::MailSelected}};
    for (int i = 0; i < 4; ++i) {
        buttons_[i] = new QPushButton(Tr(buttons[i].key), page_);
        buttons_[i]->setObjectName(QString::fromLatin1(buttons[i].name));
        connect(buttons_[i], &QPushButton::clicked, this, buttons[i].handler);
    }

    // Extractions by page_files_ report the page count here. The blocker keeps a value clamped by
    // the new range from emitting valueChanged and rendering again.
    page_files_.on_preview_page_count = [this](int pages) {
        const QSignalBlocker quiet(scrollbar1_);
        scrollbar1_->setRange(1, std::max(1, pages));
    };
    // Resizes of the page arrive in eventFilter.
    page_->installEventFilter(this);
}

QString PreviewTab::Tr(std::string_view key) const { return program_.Tr(key); }

bool PreviewTab::eventFilter(QObject* watched, QEvent* event) {
    // Resizes lay the tab out again only after ApplyLayout has set a client height; before that
    // there is no height to lay out for.
    if (watched == page_ && event->type() == QEvent::Resize && client_height_ > 0) {
        ApplyLayout(client_height_);
    }
    // The shortened name depends on the label's width, so it is redone after each resize.
    if (watched == label31_ && event->type() == QEvent::Resize) ShowPreviewName();
    return QObject::eventFilter(watched, event);
}

void PreviewTab::ShowPreviewName() {
    // A long path keeps both its ends; the whole of it is the label's hint.
    const QString path = Q(preview_file_);
    label31_->setToolTip(path);
    // ElideMiddle keeps the drive or start of the path and the file name; a negative width is
    // clamped to 0.
    label31_->setText(
        label31_->fontMetrics().elidedText(path, Qt::ElideMiddle, std::max(0, label31_->width())));
}

void PreviewTab::ApplyLayout(int client_height) {
    client_height_ = client_height;
    int button_width = 0;
    for (const QPushButton* button : buttons_) {
        button_width = std::max(button_width, button->sizeHint().width());
    }
    const PreviewLayout layout =
        LayoutPreview(client_height, page_->width(), 4 * button_width + 12);
    lbprt_->setGeometry(layout.lbprt);
    image3_->setGeometry(layout.image3);
    label31_->setGeometry(layout.label31);
    label30_->setGeometry(layout.label30);
    scrollbar1_->setGeometry(layout.scrollbar1);
    label18_->setGeometry(layout.label18);
    for (int i = 0; i < 4; ++i) buttons_[i]->setGeometry(layout.buttons[i]);
    // Image3 may have changed size, so the picture is fitted again.
    FitPicture();
}

void PreviewTab::FitPicture() {
    if (picture_.isNull()) {
        image3_->setPixmap(QPixmap());
        return;
    }
    // The room is two pixels less than the label in each direction, for its box frame.
    const QSize room = image3_->size() - QSize(2, 2);
    // Not laid out yet: the picture as it is, fitted once there is room.
    if (room.width() < 8 || room.height() < 8) {
        image3_->setPixmap(picture_);
        return;
    }
    image3_->setPixmap(picture_.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

int PreviewTab::PreviewSize() const {
    // Drawn at the pixels Image3 shows an A4 page with (an A4 page is 620 by
    // 877 pixels at size 100): a smaller picture blown up to the frame is a
    // blur. Never below the size of an empty frame.
    const double scale = std::min(image3_->width() / 620.0, image3_->height() / 877.0) *
                         image3_->devicePixelRatioF();
    // Example: Image3 at 205 × 290 with a device pixel ratio of 1 gives min(0.3306, 0.3307), and
    // 100 × 0.3306 rounds up to 34. A tiny frame still gets 17.
    return std::max(17, static_cast<int>(std::ceil(100.0 * scale)));
}

void PreviewTab::SetActionCode(const QString& code) { ddw_->setText(code); }

void PreviewTab::SetOutputCount(const std::string& caption) { label30_->setText(Q(caption)); }

void PreviewTab::Shown() {
    ShowPreviewName();
    // The caption is the output count between two text keys.
    label30_->setText(Tr("Hierstaan1") + QString::number(program_.Run().OutputList().Size()) +
                      Tr("Hierstaan2"));
}

void PreviewTab::ShowOutputs() {
    // The blocker keeps clearing and refilling from emitting selection signals, and the row of the
    // preview file is selected again.
    const QSignalBlocker quiet(lbprt_);
    lbprt_->clear();
    for (const std::string& output : program_.Run().OutputList().Entries()) {
        lbprt_->addItem(Q(output));
        if (output == preview_file_) lbprt_->setCurrentRow(lbprt_->count() - 1);
    }
}

void PreviewTab::AfterRun(const std::string& action_code) {
    const auto& outputs = program_.Run().OutputList().Entries();
    // The first output becomes the preview file; with no outputs the previous preview file stays.
    if (!outputs.empty()) preview_file_ = outputs.front();
    ShowOutputs();
    Shown();
    // Only action code "0" shows page 1. The bar is set under a blocker, so ShowPage runs once,
    // here.
    if (!outputs.empty() && action_code == "0") {
        {
            const QSignalBlocker quiet(scrollbar1_);
            scrollbar1_->setValue(1);
        }
        ShowPage(1);
    }
}

void PreviewTab::ShowPage(int page) {
    if (preview_file_.empty()) return;
    // The page is clamped to the bar's current range before rendering; the rendering may then
    // report a different page count.
    page = std::clamp(page, 1, scrollbar1_->maximum());
    // The page number and the render size go as strings, and "preview" keeps this tab's page files
    // apart.
    const std::string jpeg = page_files_.RenderPageToJpeg(preview_file_, std::to_string(page),
                                                          std::to_string(PreviewSize()), "preview");
    // A render that gives no file leaves the previous picture, while the bar and text below are
    // still updated.
    if (!jpeg.empty() && IsFile(jpeg)) {
        picture_.load(Q(jpeg), "JPG");
        FitPicture();
    }
    // The extraction counted the file's pages: the bar and the text follow.
    const int pages = std::max(1, page_files_.PreviewPageCount());
    // The page is clamped again to the count just reported: asking for page 5 of a 3-page file
    // leaves the bar and the text at 3.
    page = std::min(page, pages);
    {
        const QSignalBlocker quiet(scrollbar1_);
        scrollbar1_->setRange(1, pages);
        scrollbar1_->setValue(page);
    }
    const QString text = QString::number(page) + Tr("van") + QString::number(pages);
    label18_->setText(text);
    scrollbar1_->setToolTip(text);
}

std::string PreviewTab::SelectedOutput() const {
    const QListWidgetItem* item = lbprt_->currentItem();
    // Only a current item that is also selected counts. Otherwise the result is empty, which every
    // caller treats as nothing chosen.
    if (!item || !item->isSelected()) return {};
    return S(item->text());
}

void PreviewTab::Pick() {
    if (lbprt_->count() == 0) return;
    std::string picked = SelectedOutput();
    // With nothing selected, the first line is previewed.
    if (picked.empty()) picked = S(lbprt_->item(0)->text());
    preview_file_ = picked;
    ShowPreviewName();
    if (!IsFile(preview_file_)) {
        // Gone since it was listed: the line goes too.
        Forget(preview_file_);
        return;
    }
    {
        const QSignalBlocker quiet(scrollbar1_);
        scrollbar1_->setValue(1);
    }
    ShowPage(1);
}

void PreviewTab::Forget(const std::string& output) {
    // The entry leaves the run's output list; the list widget and the count caption are then
    // rebuilt from it.
    program_.Run().RemoveOutputEntry(output);
    // The picture, name and page text are cleared only when the forgotten output is the one being
    // previewed.
    if (output == preview_file_) {
        preview_file_.clear();
        picture_ = QPixmap();
        FitPicture();
        ShowPreviewName();
        label18_->setText(Tr("f1tekst4"));
    }
    ShowOutputs();
    Shown();
}

void PreviewTab::RemoveSelected() {
    const std::string output = SelectedOutput();
    if (!output.empty()) Forget(output);
}

void PreviewTab::DeleteSelected() {
    const std::string output = SelectedOutput();
    if (output.empty()) return;
    // The question is a text key followed by the path; No leaves both the file and the line.
    if (!program_.Ui().AskYesNo(Tr("prvdelask").toStdString() + output)) return;
    std::error_code ec;
    // For a file that no longer exists this reports no error, so its line is still forgotten. Any
    // other failure shows the message and keeps the line.
    std::filesystem::remove(output, ec);
    if (ec) {
        program_.Ui().ShowError(output + ": " + ec.message());
        return;
    }
    Forget(output);
}

void PreviewTab::PrintPage() {
    if (!IsFile(preview_file_)) return;
    // The page shown, cut out on its own.
    page_files_.ExtractPageToTemp(preview_file_, scrollbar1_->value(), "preview");
    // The path of the single-page file just extracted.
    const std::string single = page_files_.CurrentExtraction();
    if (IsFile(single)) program_.Assembly().PrintPdfFile(single);
}

void PreviewTab::PrintSelected() {
    const std::string output = SelectedOutput();
    if (IsFile(output)) program_.Assembly().PrintPdfFile(output);
}

void PreviewTab::PrintAllOutputs() {
    // Each row is selected in turn to show progress. Rows past the widget's count are skipped for
    // selection, and outputs no longer on disk are not printed.
    const std::vector<std::string> outputs = program_.Run().OutputList().Entries();
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        if (static_cast<int>(i) < lbprt_->count()) lbprt_->setCurrentRow(static_cast<int>(i));
        if (IsFile(outputs[i])) program_.Assembly().PrintPdfFile(outputs[i]);
    }
}

void PreviewTab::MailSelected() {
    const std::string output = SelectedOutput();
    // Only an existing selected file is handed to mailing.
    if (IsFile(output)) program_.Assembly().MailOutputFile(output);
}

}  // namespace papyrion::ui
