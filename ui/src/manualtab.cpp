/*
 * Builds the manual tab of the configuration window: buttons to choose inputs, the input list with
 * its count, a start button and a progress bar. The inputs live in the run's InputList; each
 * change to them goes through the list, and ShowInputs redraws list and count from it afterwards.
 * Choosing, removing and starting do nothing while a run is busy. AddDropped takes dropped paths
 * and expands folders, and Display hands the run callbacks that move the bar, redraw the list and
 * set the start button's caption.
 */
#include "manualtab.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/text.h"
#include "previewtab.h"
#include "processing/inputlist.h"
#include "tabwidgets.h"
#include "ui/configurationwindow.h"
#include "ui/program.h"

namespace papyrion::ui {
namespace {

// At most this many files of one dialog are added; later ones are dropped.
constexpr std::size_t kDialogLimit = 100;

}  // namespace

// All widgets are children of `page`, stacked from top to bottom; the input list takes the spare
// height.
ManualTab::ManualTab(Program& program, ConfigurationWindow& window, QWidget* page)
    : program_(program), window_(window) {
    auto* layout = new QVBoxLayout(page);
    auto* intro = new QLabel(Tr("F1tekst2"), page);
    intro->setObjectName(QStringLiteral("Label2"));
    layout->addWidget(intro);

    auto* choose_row = new QHBoxLayout();
    auto* sel_bron = new QPushButton(Tr("knpstartsel"), page);
    sel_bron->setObjectName(QStringLiteral("Sel_Bron"));
    auto* more = new QPushButton(Tr("knpaddmore"), page);
    more->setObjectName(QStringLiteral("Button7"));
    choose_row->addWidget(sel_bron);
    choose_row->addWidget(more);
    choose_row->addStretch();
    layout->addLayout(choose_row);

    auto* list_label = new QLabel(Tr("Invoerbest"), page);
    list_label->setObjectName(QStringLiteral("Label29"));
    layout->addWidget(list_label);
    auto* list = new DoubleClickList(page);
    lb1_ = list;
    lb1_->setObjectName(QStringLiteral("LB1"));
    lb1_->setToolTip(Tr("F1hint01"));
    layout->addWidget(lb1_, 1);

    auto* count_row = new QHBoxLayout();
    auto* you_have = new QLabel(Tr("uheeft"), page);
    you_have->setObjectName(QStringLiteral("Label27"));
    nib_ = new QLabel(QStringLiteral("0"), page);
    nib_->setObjectName(QStringLiteral("nib"));
    auto* selected = new QLabel(Tr("Invoerbestsel"), page);
    selected->setObjectName(QStringLiteral("Label1"));
    count_row->addWidget(you_have);
    count_row->addWidget(nib_);
    count_row->addWidget(selected);
    count_row->addStretch();
    layout->addLayout(count_row);

    auto* start_row = new QHBoxLayout();
    button2_ = new QPushButton(Tr("knpstartproc"), page);
    button2_->setObjectName(QStringLiteral("Button2"));
    start_row->addWidget(button2_);
    start_row->addStretch();
    layout->addLayout(start_row);

    auto* progress_row = new QHBoxLayout();
    auto* progress_label = new QLabel(Tr("F1test1"), page);
    progress_label->setObjectName(QStringLiteral("Label21"));
    pb1_ = new QProgressBar(page);
    pb1_->setObjectName(QStringLiteral("PB1"));
    // A range of 0 to 1 at 0 shows an empty bar until a run's progress sets the real range.
    pb1_->setRange(0, 1);
    pb1_->setValue(0);
    progress_row->addWidget(progress_label);
    progress_row->addWidget(pb1_, 1);
    layout->addLayout(progress_row);

    QObject::connect(sel_bron, &QPushButton::clicked, page,
                     [this] { ChooseInputs("Select_input"); });
    QObject::connect(more, &QPushButton::clicked, page,
                     [this] { ChooseInputs("Select_More_input"); });
    // A double-click removes the selected entry after asking.
    list->on_double_click = [this] { RemoveSelected(); };
    QObject::connect(button2_, &QPushButton::clicked, page, [this] { Start(); });
}

QString ManualTab::Tr(std::string_view key) const { return program_.Tr(key); }

// Rebuilds the list from the inputs' entries, decoding them from local file-name bytes; nib_ shows
// the inputs' Size.
void ManualTab::ShowInputs() {
    const InputList& inputs = program_.Run().Inputs();
    lb1_->clear();
    for (const std::string& entry : inputs.Entries()) {
        lb1_->addItem(QFile::decodeName(QByteArray::fromStdString(entry)));
    }
    nib_->setText(QString::number(inputs.Size()));
}

void ManualTab::ChooseInputs(std::string_view title_key) {
    // Adding to the list of a going run would hand the new files to it.
    if (program_.Busy()) return;
    FileRequest request;
    request.title = Tr(title_key).toStdString();
    request.folder = QFile::encodeName(QDir::currentPath()).toStdString();
    // Besides the PDF and Word filters, one for every kind a run takes:
    // otherwise an .odt or .xlsx could only be typed in.
    std::string every_kind;
    // An ending such as ODT adds " *.odt *.ODT"; substr(1) below drops the first leading space.
    for (std::string_view ending : AcceptedInputEndings()) {
        const std::string upper(ending);
        every_kind += " *." + LowerCaseAscii(upper) + " *." + upper;
    }
    request.filters = {Tr("filterpdf").toStdString() + " (*.pdf *.PDF)",
                       Tr("filterdoc").toStdString() + " (*.doc *.DOC)",
                       Tr("filteralle").toStdString() + " (" + every_kind.substr(1) + ")"};
    request.multiple = true;
    std::vector<std::string> chosen = program_.Ui().ChooseFiles(request);
    // Keeps the first 100 chosen files.
    if (chosen.size() > kDialogLimit) chosen.resize(kDialogLimit);
    InputList& inputs = program_.Run().Inputs();
    for (const std::string& path : chosen) {
        inputs.Add(path);
        // Handling messages after each Add keeps the window responding while many files are added.
        program_.Ui().ProcessPendingMessages();
    }
    // A cancelled dialog leaves the selected count and the list as they were, apart from the
    // redraw.
    if (!chosen.empty()) program_.Run().SetSelectedFileCount(static_cast<int>(chosen.size()));
    ShowInputs();
}

void ManualTab::RemoveSelected() {
    if (program_.Busy()) return;
    const QListWidgetItem* item = lb1_->currentItem();
    // Needs a current item that is also selected.
    if (!item || !item->isSelected()) return;
    // Encoded back to bytes so that it matches the entry as the inputs store it.
    const std::string entry = QFile::encodeName(item->text()).toStdString();
    const std::string question =
        Tr("weetuzeker").toStdString() + entry + Tr("weetuzeker01").toStdString();
    if (!program_.Ui().AskYesNo(question)) return;
    program_.Run().Inputs().Remove(entry);
    ShowInputs();
}

void ManualTab::AddDropped(const std::vector<std::string>& paths) {
    InputList& inputs = program_.Run().Inputs();
    FolderQueue queue;
    // Folders among the paths are gathered first and expanded only after every path has been
    // taken.
    for (const std::string& path : paths) AddDroppedPath(inputs, queue, path);
    ExpandFolderQueue(inputs, queue);
    button2_->setText(Tr("mstartverwerking"));
    ShowInputs();
}

void ManualTab::Start() {
    if (program_.Busy()) return;
    InputList& inputs = program_.Run().Inputs();
    // Empty entries are removed first; if none are left, nothing starts.
    inputs.RemoveEmpty();
    if (inputs.Empty()) return;
    program_.Ui().ProcessPendingMessages();
    // The stationery tab is refreshed before the inputs are processed.
    window_.RefreshStationeryTab();
    window_.ProcessInputs();
    // With direct print off, index 0, the run ends on the Preview tab.
    if (program_.State().Settings().ItemIndex(setting::kDirectPrint) == 0) {
        window_.SetActiveTab("TabSheet5");
        // The run ends on the Preview tab: with its first page, not an
        // empty frame (the preview action has shown it already).
        if (!program_.Run().OutputList().Entries().empty() && program_.Run().ActionCode() != "0") {
            window_.Preview().ShowPage(1);
        }
    }
}

RunDisplay ManualTab::Display() {
    RunDisplay display;
    // The maximum is at least 1 and the value is clamped to it: (5, 3) gives a range of 0 to 3 at
    // 3, and (0, 0) a range of 0 to 1 at 0. Each call also redraws the list.
    display.progress = [this](int position, int maximum) {
        pb1_->setRange(0, std::max(1, maximum));
        pb1_->setValue(std::min(position, pb1_->maximum()));
        ShowInputs();
    };
    display.button_caption = [this](const std::string& caption) {
        button2_->setText(QString::fromStdString(caption));
    };
    return display;
}

}  // namespace papyrion::ui
