/*
 * Builds the stationery tab inside a given page widget and keeps it in step with the settings
 * model. Two Role records, one for the letterhead and one for the continuation, each hold their
 * setting keys and the widgets BuildRole makes for them. Connect then wires those widgets to
 * Choose, SelectFile, PickFromChooser and Step, which each write the file, page or rule setting
 * and end in RefreshStationeryTab. That refresh asks the page-file code for page counts, page-file
 * paths and thumbnail JPEGs for both roles and copies the counts and paths into the roles.
 * ShowRole then redraws each role from them.
 */
#include "stationerytab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <filesystem>
#include <system_error>

#include "core/settings.h"
#include "processing/pagerules.h"
#include "settingsbinding.h"
#include "tabwidgets.h"
#include "ui/configurationwindow.h"
#include "ui/dropwindow.h"
#include "ui/program.h"
#include "ui/stationerychooser.h"
#include "ui/webfunctions.h"

namespace papyrion::ui {

// A thumbnail that answers a double-click.
class ThumbnailLabel : public QLabel {
  public:
    using QLabel::QLabel;
    // Called after the base handler on each double-click; while it is empty, a double-click does
    // nothing extra.
    std::function<void()> on_double_click;

  protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        QLabel::mouseDoubleClickEvent(event);
        if (on_double_click) on_double_click();
    }
};

namespace {

// True only for a non-empty path that names an existing regular file. The error_code overload
// turns a failing filesystem query into false instead of an exception.
bool IsFile(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

// A page range field: its text is brought to the canonical form when it gets
// the focus and when it loses it, so what the user sees is what is saved.
class RangeEdit : public QLineEdit {
  public:
    // The field keeps a reference to the settings model, so the model must outlive it; key_ is the
    // page-range setting that Normalise writes.
    RangeEdit(QWidget* parent, SettingsModel& settings, SettingKey key)
        : QLineEdit(parent), settings_(settings), key_(key) {}

  protected:
    void focusInEvent(QFocusEvent* event) override {
        Normalise();
        QLineEdit::focusInEvent(event);
    }
    void focusOutEvent(QFocusEvent* event) override {
        Normalise();
        QLineEdit::focusOutEvent(event);
    }

  private:
    // Rewrites the text through NormalizePageRange and stores that same string under key_, so the
    // field and the setting agree after each focus change.
    void Normalise() {
        const std::string range = NormalizePageRange(text().toStdString());
        setText(QString::fromStdString(range));
        settings_.SetValue(key_, range);
    }

    SettingsModel& settings_;
    SettingKey key_;
};

// A styled frame that carries the design's object name; the caller gives it a layout and children.
QFrame* Panel(QWidget* parent, const char* name) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setFrameShape(QFrame::StyledPanel);
    return panel;
}

// The thumbnail's box: an A4 page at size 18 is about 112 by 158 pixels.
constexpr int kThumbnailBox = 162;

}  // namespace

StationeryTab::StationeryTab(Program& program, ConfigurationWindow& window, QWidget* page,
                             std::string page_folder)
    : program_(program),
      window_(window),
      page_(page),
      page_files_(program.Ui(), std::move(page_folder), program.State().TempFiles()) {
    // Fills a Role's setting keys, page-file name and dialog title key; BuildRole adds the widgets
    // later.
    const auto roles_of = [](Role& role, SettingKey file, SettingKey page_key, SettingKey mode,
                             SettingKey range, std::string_view page_name,
                             std::string_view dialog_title) {
        role.file = file;
        role.page = page_key;
        role.mode = mode;
        role.range = range;
        role.page_name = page_name;
        role.dialog_title = dialog_title;
    };
    roles_of(letterhead_, setting::kLetterheadFile, setting::kLetterheadPage,
             setting::kLetterheadMode, setting::kLetterheadPages, kLetterheadPageName,
             "uwbriefpap");
    roles_of(continuation_, setting::kContinuationFile, setting::kContinuationPage,
             setting::kContinuationMode, setting::kContinuationPages, kContinuationPageName,
             "uwvolgpap");
    // The default chooser. A caller may replace choose_stationery, and PickFromChooser does
    // nothing while it is empty.
    choose_stationery = [&program] { return program.Chooser().Choose(); };
    SettingsModel& settings = program_.State().Settings();

    // A window made small scrolls the tab rather than squeezing its
    // controls; the save and close buttons stay in reach below.
    auto* content = new QWidget(page_);
    auto* layout = new QVBoxLayout(content);
    auto* heading = new QLabel(Tr("Selhuisstijl"), content);
    heading->setObjectName(QStringLiteral("Label3"));
    heading->setWordWrap(true);
    layout->addWidget(heading);

    QFrame* panel12 = Panel(content, "Panel12");
    auto* links = new QHBoxLayout(panel12);
    auto* site = new QPushButton(Tr("ZiviRAVMsg"), panel12);
    site->setObjectName(QStringLiteral("BitBtn2"));
    site->setFlat(true);
    site->setCursor(Qt::PointingHandCursor);
    site->setStyleSheet(QStringLiteral("QPushButton { color: blue; text-decoration: underline; }"));
    QObject::connect(site, &QPushButton::clicked, page_, [this] {
        program_.Browser().Open("http://" + Tr("ZiviRAVSite").toStdString() + "/");
    });
    auto* download = new QPushButton(Tr("download"), panel12);
    download->setObjectName(QStringLiteral("BitBtn1"));
    QObject::connect(download, &QPushButton::clicked, page_, [this, download] {
        // One download at a time; the button comes back when it has ended.
        download->setEnabled(false);
        // The callback runs when the download has ended: it enables the button again and has the
        // window refresh this tab.
        program_.Web().DownloadFromStationeryTab([this, download] {
            download->setEnabled(true);
            window_.RefreshStationeryTab();
        });
    });
    links->addWidget(site);
    links->addStretch();
    links->addWidget(download);
    layout->addWidget(panel12);

    // Object names per role, in the order BuildRole reads them: combo, range field, select button,
    // thumbnail, scroll bar, back, count, forward, file-name label.
    const char* letterhead_names[9] = {"ComboBox1", "Edit3",    "Button6",  "Image1", "ScrollBar2",
                                       "Button9",   "Button11", "Button10", "Label20"};
    const char* continuation_names[9] = {"ComboBox2", "Edit5",      "Button15",
                                         "Image2",    "ScrollBar3", "Button12",
                                         "Button14",  "Button13",   "Label40"};
    auto* roles = new QHBoxLayout();
    // The four rule items follow the stored item index. ShowRole hides the navigator at index 0,
    // and Choose raises 0 to 1.
    roles->addWidget(BuildRole(letterhead_, content, "Panel5", "Label28", "Briefpap",
                               letterhead_names,
                               {"geen", "allepaginas", "eerstepagina", "kiespagina"}));
    roles->addWidget(BuildRole(continuation_, content, "Panel6", "Label5", "volgpap",
                               continuation_names,
                               {"geen", "allepaginas", "p2toteind", "kiespagina"}));
    layout->addLayout(roles);

    QFrame* panel13 = Panel(content, "Panel13");
    auto* placement_row = new QHBoxLayout(panel13);
    auto* placement_label = new QLabel(Tr("plaatsing"), panel13);
    placement_label->setObjectName(QStringLiteral("Label58"));
    auto* placement = new QComboBox(panel13);
    placement->setObjectName(QStringLiteral("ComboBox3"));
    placement->addItems({Tr("Voorgrond"), Tr("achtegrond")});
    // The placement combo has no slot of its own here; its binding alone stores the chosen index.
    BindItemIndex(placement, settings, setting::kStationeryPlacement);
    placement_row->addWidget(placement_label);
    placement_row->addWidget(placement);
    placement_row->addStretch();
    layout->addWidget(panel13);

    // Kept in step with their twins on the other tabs by the window.
    auto* start = new QCheckBox(Tr("Startmetwin"), content);
    start->setObjectName(QStringLiteral("CheckBox555"));
    auto* on_top = new QCheckBox(Tr("altijdvoorgrond"), content);
    on_top->setObjectName(QStringLiteral("CheckBox444"));
    layout->addWidget(start);
    layout->addWidget(on_top);
    layout->addStretch();

    auto* buttons = new QHBoxLayout();
    auto* save = new QPushButton(Tr("knpinstops"), page_);
    save->setObjectName(QStringLiteral("Button16"));
    auto* close = new QPushButton(Tr("knpsluiten"), page_);
    close->setObjectName(QStringLiteral("Button30"));
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(close);
    ScrollingPage(*page_, content, buttons);
    // When the save fails, the error is shown and the window stays open with its edits; only a
    // successful save closes it.
    QObject::connect(save, &QPushButton::clicked, page_, [this] {
        try {
            program_.State().Settings().Save(SaveGroup::kG1);
        } catch (const std::exception& error) {
            program_.Ui().ShowError(error.what());
            return;
        }
        // Like the saves of the other two tabs: done, the window goes.
        window_.close();
    });
    QObject::connect(close, &QPushButton::clicked, page_, [this] { window_.close(); });

    // Where the design handed the chooser's pick over; the pick now goes
    // straight to the role that asked for it.
    auto* form6fn = new QLabel(content);
    form6fn->setObjectName(QStringLiteral("form6fn"));
    form6fn->hide();

    // Connect runs after BuildRole has made the bindings, so Qt calls the binding's slot first and
    // the stored rule is current when the refresh reads it.
    Connect(letterhead_);
    Connect(continuation_);
    // Only the file names are filled here; thumbnails and navigators stay empty until
    // RefreshStationeryTab runs.
    ShowFileNames();
}

StationeryTab::~StationeryTab() = default;

QString StationeryTab::Tr(std::string_view key) const { return program_.Tr(key); }

// Makes one role's column and stores each widget pointer in `role`. The widgets belong to `panel`
// through Qt parenting, and `names` must hold nine entries.
QWidget* StationeryTab::BuildRole(Role& role, QWidget* parent, const char* panel_name,
                                  const char* title_label, const char* title_key,
                                  const char* names[9], std::initializer_list<const char*> items) {
    SettingsModel& settings = program_.State().Settings();
    QFrame* panel = Panel(parent, panel_name);
    auto* column = new QVBoxLayout(panel);
    auto* title = new QLabel(Tr(title_key), panel);
    title->setObjectName(QString::fromLatin1(title_label));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    column->addWidget(title);

    role.mode_box = new QComboBox(panel);
    role.mode_box->setObjectName(QString::fromLatin1(names[0]));
    for (const char* item : items) role.mode_box->addItem(Tr(item));
    column->addWidget(role.mode_box);

    auto* file_row = new QHBoxLayout();
    // The range field gets the role's range key, so its own normalisation writes the same setting
    // as the BindText binding below.
    role.range_edit = new RangeEdit(panel, settings, role.range);
    role.range_edit->setObjectName(QString::fromLatin1(names[1]));
    role.select = new QPushButton(Tr("selecteer"), panel);
    role.select->setObjectName(QString::fromLatin1(names[2]));
    file_row->addWidget(role.range_edit, 1);
    file_row->addWidget(role.select);
    column->addLayout(file_row);

    role.image = new ThumbnailLabel(panel);
    role.image->setObjectName(QString::fromLatin1(names[3]));
    role.image->setAlignment(Qt::AlignCenter);
    role.image->setMinimumSize(kThumbnailBox, kThumbnailBox);
    column->addWidget(role.image, 0, Qt::AlignHCenter);

    auto* navigator = new QHBoxLayout();
    role.back = new QPushButton(QStringLiteral("<"), panel);
    role.back->setObjectName(QString::fromLatin1(names[5]));
    role.count = new QPushButton(panel);
    role.count->setObjectName(QString::fromLatin1(names[6]));
    role.forward = new QPushButton(QStringLiteral(">"), panel);
    role.forward->setObjectName(QString::fromLatin1(names[7]));
    for (QPushButton* button : {role.back, role.forward}) button->setFixedWidth(32);
    navigator->addStretch();
    navigator->addWidget(role.back);
    navigator->addWidget(role.count);
    navigator->addWidget(role.forward);
    navigator->addStretch();
    column->addLayout(navigator);
    role.bar = new QScrollBar(Qt::Horizontal, panel);
    role.bar->setObjectName(QString::fromLatin1(names[4]));
    // The range stays 1..1 until the first ShowRole sets it to the role's page count.
    role.bar->setRange(1, 1);
    role.bar->setPageStep(1);
    column->addWidget(role.bar);

    role.name = new QLabel(panel);
    role.name->setObjectName(QString::fromLatin1(names[8]));
    role.name->setAlignment(Qt::AlignHCenter);
    column->addWidget(role.name);
    column->addStretch();

    BindItemIndex(role.mode_box, settings, role.mode);
    BindText(role.range_edit, settings, role.range);
    return panel;
}

// The lambdas capture `role` by reference. Both roles are members of this tab and the tab cannot
// be copied, so the references stay valid as long as the tab lives.
void StationeryTab::Connect(Role& role) {
    // The binding stores the new page rule first; then the switch and the
    // thumbnails follow it.
    QObject::connect(role.mode_box, &QComboBox::currentIndexChanged, page_, [this] {
        program_.Drop().SwitchStationeryOnWhenConfigured();
        RefreshStationeryTab();
    });
    QObject::connect(role.select, &QPushButton::clicked, page_,
                     [this, &role] { SelectFile(role); });
    role.image->on_double_click = [this, &role] { PickFromChooser(role); };
    QObject::connect(role.back, &QPushButton::clicked, page_, [this, &role] { Step(role, -1); });
    QObject::connect(role.forward, &QPushButton::clicked, page_, [this, &role] { Step(role, 1); });
    // Moving the bar stores the page and refreshes. ShowRole blocks this signal while it sets the
    // bar, so one refresh does not start another.
    QObject::connect(role.bar, &QScrollBar::valueChanged, page_, [this, &role](int value) {
        program_.State().Settings().SetNumber(role.page, value);
        RefreshStationeryTab();
    });
}

// The stored page, kept within 1..999999; a setting that fails to read gives page 1. For example,
// a stored 0 gives 1 and a stored 2000000 gives 999999.
int StationeryTab::PageOf(const Role& role) const {
    try {
        const auto page = program_.State().Settings().Number(role.page);
        return page < 1 ? 1 : static_cast<int>(std::min<std::int64_t>(page, 999999));
    } catch (const std::exception&) {
        return 1;
    }
}

// The file, the clamped page and the rule index, which the page-file code works from.
StationeryChoice StationeryTab::ChoiceOf(const Role& role) const {
    const SettingsModel& settings = program_.State().Settings();
    return StationeryChoice{settings.Value(role.file), PageOf(role), settings.ItemIndex(role.mode)};
}

// The page counts must be copied into the roles before ShowRole, because it sizes the bar and
// decides the navigator's visibility from them.
void StationeryTab::RefreshStationeryTab() {
    StationeryPageFiles files;
    RefreshStationeryPageFiles(page_files_, ChoiceOf(letterhead_), ChoiceOf(continuation_), files);
    letterhead_.pages = files.letterhead_pages;
    continuation_.pages = files.continuation_pages;
    letterhead_.page_file = files.letterhead_page_file;
    continuation_.page_file = files.continuation_page_file;
    ShowRole(letterhead_, files.letterhead_jpeg);
    ShowRole(continuation_, files.continuation_jpeg);
    window_.RefreshControlStates();
}

void StationeryTab::ShowRole(Role& role, const std::string& jpeg) {
    const int mode = program_.State().Settings().ItemIndex(role.mode);
    const int page = PageOf(role);
    // The navigator shows only for a rule other than the first item and a page count other than 1.
    // A three-page file with rule 1 shows it; a one-page file never does.
    const bool navigator = mode != 0 && role.pages != 1;
    for (QWidget* control :
         {static_cast<QWidget*>(role.bar), static_cast<QWidget*>(role.back),
          static_cast<QWidget*>(role.count), static_cast<QWidget*>(role.forward)}) {
        control->setVisible(navigator);
    }
    role.count->setText(QStringLiteral("%1/%2").arg(page).arg(role.pages));
    {
        // Without the blocker, setRange or setValue could fire valueChanged, whose slot would
        // store the page and start another refresh from inside this one.
        const QSignalBlocker quiet(role.bar);
        role.bar->setRange(1, role.pages);
        role.bar->setValue(page);
    }
    // A stationery file that is gone shows no picture, not the last one.
    QPixmap picture;
    if (!jpeg.empty() && IsFile(jpeg)) picture.load(QString::fromStdString(jpeg), "JPG");
    // An empty pixmap clears the label when there is no readable JPEG.
    role.image->setPixmap(picture);
    role.name->setText(
        QString::fromStdString(DisplayFileName(program_.State().Settings().Value(role.file))));
}

void StationeryTab::ShowFileNames() {
    const SettingsModel& settings = program_.State().Settings();
    letterhead_.name->setText(
        QString::fromStdString(DisplayFileName(settings.Value(letterhead_.file))));
    continuation_.name->setText(
        QString::fromStdString(DisplayFileName(settings.Value(continuation_.file))));
}

void StationeryTab::ChooseLetterhead() { Choose(letterhead_); }

void StationeryTab::ChooseContinuation() { Choose(continuation_); }

// Does nothing unless the stored file exists. The rule is raised to 1 only from index 0 or below,
// and any other rule stays; the page is always reset to 1.
void StationeryTab::Choose(Role& role) {
    SettingsModel& settings = program_.State().Settings();
    const std::string file = settings.Value(role.file);
    if (!IsFile(file)) return;
    if (settings.ItemIndex(role.mode) <= 0) settings.SetItemIndex(role.mode, 1);
    settings.SetNumber(role.page, 1);
    RefreshStationeryTab();
}

// Only the first chosen file is used. The dialog opens in the folder from State().Dir() and shows
// a PDF filter.
void StationeryTab::SelectFile(Role& role) {
    FileRequest request;
    request.title = Tr(role.dialog_title).toStdString();
    request.folder = program_.State().Dir();
    request.filters = {Tr("filterpdf").toStdString() + " (*.pdf *.PDF)"};
    const std::vector<std::string> chosen = program_.Ui().ChooseFiles(request);
    // Cancelled: the stationery stays as it was.
    if (chosen.empty()) return;
    program_.State().Settings().SetValue(role.file, chosen.front());
    Choose(role);
}

// Does nothing when no chooser is set, or when the chooser returns nothing or an empty string.
void StationeryTab::PickFromChooser(Role& role) {
    if (!choose_stationery) return;
    const std::optional<std::string> picked = choose_stationery();
    if (!picked || picked->empty()) return;
    // The pick belongs to this role, this once.
    program_.State().Settings().SetValue(role.file, *picked);
    Choose(role);
}

// Clamps to 1..pages, with the upper bound never below 1. At page 3 of 3 a forward step stays at
// 3, and a count of 0 keeps the page at 1. The setting is written and the tab refreshed even when
// the page does not change.
void StationeryTab::Step(Role& role, int delta) {
    const int page = std::clamp(PageOf(role) + delta, 1, std::max(1, role.pages));
    program_.State().Settings().SetNumber(role.page, page);
    RefreshStationeryTab();
}

}  // namespace papyrion::ui
