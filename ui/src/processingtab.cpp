/*
 * Builds the processing settings tab. It holds groups for saving, mail, printing and
 * after-processing, a converter choice, a language list and two check boxes, laid out in two
 * columns above Save and Close. Most combos are bound to settings by item index, while the
 * converter and the archive folder follow their settings through OnSettingChanged. Only
 * SettingsLoaded fills the printer and language lists, and other code reaches this object through
 * Of, which finds it by object name among the window's children. A language change stores the new
 * country first and then restarts the program.
 */
#include "processingtab.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QListWidget>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <vector>

#include "controlstates.h"
#include "core/text_keys.h"
#include "iconwidget.h"
#include "settingsbinding.h"
#include "tabwidgets.h"
#include "ui/configurationwindow.h"
#include "ui/desktopservices.h"
#include "ui/dropwindow.h"
#include "ui/program.h"
#include "ui/templateeditor.h"

namespace papyrion::ui {
namespace {

// The constructor sets this name and Of searches for it, so the two must stay the same.
constexpr const char* kObjectName = "ProcessingTab";

// A framed group headed by one of the drop window's pictures and a caption.
// `beside` is a control on the caption's row, or null.
QGridLayout* Group(QWidget* parent, const char* name, Program& program, const char* picture,
                   const char* image_name, QLabel* caption, QWidget* beside = nullptr) {
    auto* frame = Named(new QFrame(parent), name);
    frame->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(frame);
    if (picture) {
        // Pictures are read from the icons folder under the program folder, by file name.
        const QString icons = QString::fromStdString(program.State().ProgramFolder()) + "icons/";
        auto* image = new IconWidget(frame, image_name, icons + QString::fromLatin1(picture));
        image->setFixedSize(32, 32);
        grid->addWidget(image, 0, 0);
    }
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    caption->setParent(frame);
    // Without a control beside it, the caption spans columns 1 and 2; with one, the caption takes
    // column 1 and the control takes column 2.
    grid->addWidget(caption, 0, 1, 1, beside ? 1 : 2);
    if (beside) {
        beside->setParent(frame);
        grid->addWidget(beside, 0, 2);
    }
    // Column 1 takes the spare width, so pictures and controls keep their size.
    grid->setColumnStretch(1, 1);
    return grid;
}

// A caption with its list on one row of a group.
void Row(QGridLayout* grid, QLabel* label, QWidget* control) {
    // Each row goes below the rows already in the grid. The label spans columns 0 and 1 under the
    // picture and caption, and the control sits in column 2.
    const int row = grid->rowCount();
    // Both widgets are moved into the group's frame, the grid's parent widget.
    label->setParent(grid->parentWidget());
    control->setParent(grid->parentWidget());
    grid->addWidget(label, row, 0, 1, 2);
    grid->addWidget(control, row, 2);
}

}  // namespace

ProcessingTab::ProcessingTab(QWidget& page, Program& program, ConfigurationWindow& window)
    : QObject(&page), program_(program), window_(window), page_(page) {
    setObjectName(QString::fromLatin1(kObjectName));
    SettingsModel& settings = program_.State().Settings();
    const auto tr = [this](std::string_view keyword) { return program_.Tr(keyword); };
    // The two orders differ in which answer sits at index 0, so each combo's item index depends on
    // which list it gets.
    const QStringList no_yes{tr("Nee"), tr("Ja")};
    const QStringList yes_no{tr("Ja"), tr("Nee")};
    // The controls scroll; the buttons stay below them.
    QWidget* p = new QWidget(&page);

    // Where outputs go.
    QGridLayout* saving = Group(p, "Panel1", program_, "save.svg", "Image4",
                                MakeLabel(p, "Label63", tr("f11tekst1")));
    auto* overwrite = MakeCombo(p, "ComboBox4", no_yes);
    Row(saving, MakeLabel(p, "Label23", tr("overwriteorg")), overwrite);
    auto* archive = MakeCombo(p, "ComboBox6", no_yes);
    Row(saving, MakeLabel(p, "Label12", tr("outputmap")), archive);
    auto* choose_folder = MakeButton(p, "Button23", tr("knpselect"));
    auto* folder = MakeLabel(p, "Label41");
    // The folder is shown as selectable text; only Button23 changes it.
    folder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Row(saving, folder, choose_folder);

    // Mail.
    auto* all_in_one = MakeCombo(p, "ComboBox9", no_yes);
    QGridLayout* mail = Group(p, "Panel3", program_, "mail.svg", "Image9",
                              MakeLabel(p, "Label26", tr("f11tekst4")), all_in_one);
    auto* use_template = MakeCombo(p, "ComboBox11", yes_no);
    Row(mail, MakeLabel(p, "Label55", tr("emailtemp")), use_template);
    auto* edit_template = MakeButton(p, "Button8", tr("knpemailmod"));
    // The template button goes alone in column 2 on a new row below the template choice.
    edit_template->setParent(mail->parentWidget());
    mail->addWidget(edit_template, mail->rowCount(), 2);

    // Printing.
    QGridLayout* print = Group(p, "Panel2", program_, "print.svg", "Image5",
                               MakeLabel(p, "Label33", tr("f11tekst3")));
    auto* printer = MakeCombo(p, "cboPrinter", {});
    // The printer combo keeps a width of 14 characters instead of growing to the longest printer
    // name.
    printer->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    printer->setMinimumContentsLength(14);
    Row(print, MakeLabel(p, "Label47", tr("selprt")), printer);
    auto* default_printer = MakeLabel(p, "Label73");
    default_printer->setParent(print->parentWidget());
    // Label73 is created hidden in the printing group.
    default_printer->hide();
    print->addWidget(default_printer, print->rowCount(), 2);

    // After processing.
    QGridLayout* after = Group(p, "Panel4", program_, "configured.svg", "Image10",
                               MakeLabel(p, "Label62", tr("f11tekst2")));
    auto* direct_save = MakeCombo(p, "ComboBox10", yes_no);
    Row(after, MakeLabel(p, "Label34", tr("naverwopsl")), direct_save);
    auto* direct_mail = MakeCombo(p, "ComboBox8", no_yes);
    Row(after, MakeLabel(p, "Label64", tr("naverwemail")), direct_mail);
    auto* direct_print = MakeCombo(p, "ComboBox5", no_yes);
    Row(after, MakeLabel(p, "Label42", tr("naverwprt")), direct_print);

    // The office suite that turns documents into PDF.
    auto* converter_panel = Named(new QFrame(p), "Panel14");
    converter_panel->setFrameShape(QFrame::StyledPanel);
    auto* converter_layout = new QGridLayout(converter_panel);
    auto* converter =
        MakeCombo(converter_panel, "ComboBox13", {tr("geen"), tr("msOffice"), tr("ooOffice")});
    converter_layout->addWidget(MakeLabel(converter_panel, "Label48", tr("Convertwith")), 0, 0);
    converter_layout->addWidget(converter, 0, 1);
    converter_layout->setColumnStretch(0, 1);

    // The language.
    auto* language_label = MakeLabel(p, "Label67", tr("land"));
    auto* languages = Named(new QListWidget(p), "ListBox3");
    // A fixed-width font is needed so that the padded names in FillLanguageList line the codes up
    // in a column.
    languages->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    languages->setMaximumHeight(90);

    auto* start_at_login = MakeCheck(p, "CheckBox55", tr("Startmetwin"));
    auto* on_top = MakeCheck(p, "CheckBox44", tr("altijdvoorgrond"));
    auto* save = MakeButton(p, "Button24", tr("knpinstops"));
    auto* close = MakeButton(p, "Button31", tr("knpsluiten"));

    auto* columns = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(saving->parentWidget());
    left->addWidget(mail->parentWidget());
    left->addWidget(print->parentWidget());
    left->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(after->parentWidget());
    right->addWidget(converter_panel);
    right->addWidget(language_label);
    right->addWidget(languages);
    right->addWidget(start_at_login);
    right->addWidget(on_top);
    right->addStretch();
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(close);
    auto* content = new QVBoxLayout(p);
    content->addLayout(columns);
    content->addStretch();
    ScrollingPage(page, p, buttons);

    // These combos read and write their settings by item index; the printer list is filled later,
    // in FillPrinterList.
    BindItemIndex(overwrite, settings, setting::kOverwriteInput);
    BindItemIndex(archive, settings, setting::kArchiveOutputs);
    BindItemIndex(all_in_one, settings, setting::kAllInOneMail);
    BindItemIndex(use_template, settings, setting::kUseMailTemplate);
    BindItemIndex(printer, settings, setting::kPrinter);
    BindItemIndex(direct_save, settings, setting::kDirectSave);
    BindItemIndex(direct_mail, settings, setting::kDirectMail);
    BindItemIndex(direct_print, settings, setting::kDirectPrint);
    // The blocker keeps the shown index from being taken as a choice. The same lambda runs again
    // whenever kPdfConverter changes elsewhere.
    const auto show_converter = [converter, &settings] {
        const QSignalBlocker quiet(converter);
        converter->setCurrentIndex(settings.ConverterItem());
    };
    show_converter();
    OnSettingChanged(converter, settings, setting::kPdfConverter, show_converter);
    const auto show_folder = [folder, &settings] {
        folder->setText(QString::fromStdString(settings.Value(setting::kArchiveFolder)));
    };
    show_folder();
    OnSettingChanged(folder, settings, setting::kArchiveFolder, show_folder);

    // activated fires only for a user's choice, not for setCurrentIndex, so bindings and refills
    // do not run these handlers.
    connect(overwrite, &QComboBox::activated, this, [this, &settings](int item) {
        ChooseOverwrite(settings, item);
        window_.RefreshControlStates();
    });
    connect(archive, &QComboBox::activated, this, [this, &settings](int item) {
        ChooseArchive(settings, item);
        window_.RefreshControlStates();
    });
    connect(use_template, &QComboBox::activated, this, [this] { window_.RefreshControlStates(); });
    connect(printer, &QComboBox::activated, this, [this] { window_.RefreshControlStates(); });
    connect(converter, &QComboBox::activated, this,
            [&settings](int item) { ChooseConverter(settings, item); });
    connect(choose_folder, &QPushButton::clicked, this, [this] { ChooseArchiveFolder(); });
    connect(edit_template, &QPushButton::clicked, this, [this] {
        // The editor tab is brought to the front before the editor opens.
        window_.SetActiveTab("TabSheet4");
        program_.Editor().Open();
    });
    connect(languages, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { LanguageClicked(item); });
    connect(save, &QPushButton::clicked, this, [this] { Save(); });
    // Close shuts the window without saving.
    connect(close, &QPushButton::clicked, &window_, &QWidget::close);
}

ProcessingTab* ProcessingTab::Of(const ConfigurationWindow& window) {
    // The search also looks below the direct children. It gives null when no object has the name
    // or when the object is not a ProcessingTab.
    return dynamic_cast<ProcessingTab*>(
        window.findChild<QObject*>(QString::fromLatin1(kObjectName)));
}

void ProcessingTab::SettingsLoaded() {
    // Both lists are rebuilt from the loaded settings and the language table, discarding what they
    // held.
    FillPrinterList();
    FillLanguageList();
}

void ProcessingTab::FillPrinterList() {
    SettingsModel& settings = program_.State().Settings();
    auto* list = page_.findChild<QComboBox*>(QStringLiteral("cboPrinter"));
    const std::string default_entry = program_.Tr(text::kDefaultPrinter).toStdString();
    PrinterChoice choice;
    // The saved index is passed in, so the loader can choose which entry is selected among the
    // printers found now.
    try {
        choice = LoadPrinterChoice(*program_.Desktop().printers, default_entry,
                                   settings.ItemIndex(setting::kPrinter));
    } catch (const std::exception& error) {
        // Without the platform's printers the default-printer entry is left.
        program_.Ui().ShowError(error.what());
        choice.entries = {default_entry};
    }
    // The refill runs under a blocker. The chosen index is written back so the setting matches the
    // list just built.
    const QSignalBlocker quiet(list);
    list->clear();
    for (const std::string& entry : choice.entries) list->addItem(QString::fromStdString(entry));
    settings.SetItemIndex(setting::kPrinter, choice.selected);
    list->setCurrentIndex(choice.selected);
}

PrinterChoice ProcessingTab::ChosenPrinter() const {
    const auto* list = page_.findChild<QComboBox*>(QStringLiteral("cboPrinter"));
    PrinterChoice choice;
    for (int i = 0; i < list->count(); ++i)
        choice.entries.push_back(list->itemText(i).toStdString());
    // The current state of the combo is read, including a choice not yet saved.
    choice.selected = list->currentIndex();
    choice.default_entry = program_.Tr(text::kDefaultPrinter).toStdString();
    return choice;
}

void ProcessingTab::FillLanguageList() {
    auto* list = page_.findChild<QListWidget*>(QStringLiteral("ListBox3"));
    auto* label = page_.findChild<QLabel*>(QStringLiteral("Label67"));
    const std::string country = program_.State().Settings().Value(setting::kCountryCode);
    const QSignalBlocker quiet(list);
    list->clear();
    const std::vector<std::string>& entries = program_.Table().LanguageList();
    // The widest name sets the padding: names of 10 and 7 characters are both padded to 13, so
    // every code starts in column 13.
    qsizetype name_width = 0;
    for (const std::string& entry : entries) {
        name_width = std::max(name_width, QString::fromStdString(LanguageEntryName(entry)).size());
    }
    for (const std::string& entry : entries) {
        // Shown as name and code in columns; the entry itself goes with it.
        const QString shown =
            QString::fromStdString(LanguageEntryName(entry)).leftJustified(name_width + 3) +
            QString::fromStdString(LanguageEntryCode(entry));
        auto* item = new QListWidgetItem(shown, list);
        // The full entry is kept with the item, so LanguageClicked reads the code from it rather
        // than from the padded text.
        item->setData(Qt::UserRole, QString::fromStdString(entry));
        // The entry whose code equals the stored country becomes current and names the label; with
        // no match, nothing is current and the label keeps its text.
        if (LanguageEntryCode(entry) == country) {
            list->setCurrentItem(item);
            label->setText(QString::fromStdString(LanguageEntryName(entry)));
        }
    }
}

void ProcessingTab::ChooseArchiveFolder() {
    auto* folder = page_.findChild<QLabel*>(QStringLiteral("Label41"));
    // A cancelled dialog gives nothing, and the label keeps its text.
    const auto chosen = program_.Desktop().choose_folder(&window_, folder->text().toStdString(),
                                                         program_.Tr("selectdir").toStdString());
    if (chosen) folder->setText(QString::fromStdString(*chosen));
    // The setting is written in either case from the label, so a cancel stores the folder already
    // shown.
    program_.State().Settings().SetValue(setting::kArchiveFolder, folder->text().toStdString());
}

void ProcessingTab::LanguageClicked(QListWidgetItem* item) {
    if (!item) return;
    SettingsModel& settings = program_.State().Settings();
    const std::string entry = item->data(Qt::UserRole).toString().toStdString();
    const std::string code = LanguageEntryCode(entry);
    // A click on the current language, or on an entry without a code, asks nothing.
    if (code.empty() || code == settings.Value(setting::kCountryCode)) return;
    if (!program_.Ui().AskYesNo(program_.Tr("languagechange").toStdString())) return;
    try {
        // Written at once: the new instance reads its language from the file.
        settings.StoreDropWindowCountry(code);
    } catch (const std::exception& error) {
        // A restart would come back in the old language.
        program_.Ui().ShowError(error.what());
        return;
    }
    // The setting and the label change only after storing succeeded, and the restart comes last.
    settings.SetValue(setting::kCountryCode, code);
    page_.findChild<QLabel*>(QStringLiteral("Label67"))
        ->setText(QString::fromStdString(LanguageEntryName(entry)));
    program_.Restart();
}

void ProcessingTab::Save() {
    try {
        // A failure shows the error and leaves the window open, so the user can try again.
        program_.State().Settings().Save(SaveGroup::kG3);
    } catch (const std::exception& error) {
        program_.Ui().ShowError(error.what());
        return;
    }
    // Control states are refreshed before the window closes.
    window_.RefreshControlStates();
    window_.close();
}

}  // namespace papyrion::ui
