// The processing tab offscreen: the folder chooser, the printer list, the
// language change, the converter, the mail template button and its save.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <filesystem>
#include <string>

#include "support/configuration_fixture.h"
#include "ui/templateeditor.h"

namespace papyrion::ui {
namespace {

namespace fs = std::filesystem;
using testing::ConfigurationTest;
using testing::ReadFile;

// Exercises the processing tab offscreen through ConfigurationTest. Each test starts the program
// from a settings file, works a widget by its object name, and reads back the widget, the
// in-memory Settings, the file on disk through Ini and ReadFile, and the recorded dialogs and
// boxes. A cancel or a No must leave all of these as they were. The save on Button24 writes the
// tab's values but keeps the file's comment, foreign sections and other tabs' settings, then
// closes the window.
class ProcessingTabTest : public ConfigurationTest {};

TEST_F(ProcessingTabTest, TheFolderChooserSetsTheArchiveFolderAndACancelKeepsIt) {
    folder_.WriteSettings(std::string(kSettings) + "[Archief Directory]\nNaam=/old/place\n");
    Start();
    auto* label = Find<QLabel>("Label41");
    EXPECT_EQ(label->text().toStdString(), "/old/place");
    // chosen_folder_ is what the folder dialog returns. Once reset, the dialog acts as cancelled
    // and the old folder stays in both the label and the setting.
    chosen_folder_ = "/new/place";
    Find<QPushButton>("Button23")->click();
    EXPECT_EQ(label->text().toStdString(), "/new/place");
    EXPECT_EQ(Settings().Value(setting::kArchiveFolder), "/new/place");
    ASSERT_EQ(folder_titles_.size(), 1u);
    EXPECT_EQ(folder_titles_[0], program_->Tr("selectdir").toStdString());

    chosen_folder_.reset();
    Find<QPushButton>("Button23")->click();
    EXPECT_EQ(label->text().toStdString(), "/new/place");
    EXPECT_EQ(Settings().Value(setting::kArchiveFolder), "/new/place");
}

TEST_F(ProcessingTabTest, ThePrinterListEndsWithTheDefaultEntryAndPreselectsTheDefaultPrinter) {
    Start();
    auto* list = Find<QComboBox>("cboPrinter");
    ASSERT_EQ(list->count(), 3);
    // Index 2, the last entry, is the default entry, placed after the printers.
    EXPECT_EQ(list->itemText(2), program_->Tr("WindefPrt"));
    // No stored choice: the default printer's own entry, not the default entry.
    EXPECT_EQ(list->currentText().toStdString(), "Laser");
    // With no stored Printer, index 1 is chosen and written to Settings.
    EXPECT_EQ(Settings().ItemIndex(setting::kPrinter), 1);
    EXPECT_TRUE(Find<QLabel>("Label73")->isHidden());
    Choose(list, 2);
    EXPECT_EQ(Settings().ItemIndex(setting::kPrinter), 2);
    // Choosing the default entry shows Label73 with the printer name it resolves to.
    EXPECT_FALSE(Find<QLabel>("Label73")->isHidden());
    EXPECT_EQ(Find<QLabel>("Label73")->text().toStdString(), "Laser");
}

TEST_F(ProcessingTabTest, ALanguageChangeAnsweredNoChangesNothingAndYesRestarts) {
    Start();
    auto* list = Find<QListWidget>("ListBox3");
    auto* label = Find<QLabel>("Label67");
    EXPECT_EQ(label->text().toStdString(), "English");
    ASSERT_NE(list->currentItem(), nullptr);
    EXPECT_TRUE(list->currentItem()->text().endsWith(QLatin1String("044")));
    const std::string file_before = ReadFile(folder_.SettingsFile());
    QListWidgetItem* dutch = list->findItems(QStringLiteral("031"), Qt::MatchEndsWith).value(0);
    ASSERT_NE(dutch, nullptr);

    answer_ = false;
    list->setCurrentItem(dutch);
    // itemClicked is emitted by hand because setCurrentItem alone never emits it.
    emit list->itemClicked(dutch);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0], program_->Tr("languagechange").toStdString());
    EXPECT_EQ(Settings().Value(setting::kCountryCode), "044");
    EXPECT_EQ(label->text().toStdString(), "English");
    // A No leaves the country, the label and the file byte for byte as they were, and asks for no
    // restart.
    EXPECT_EQ(ReadFile(folder_.SettingsFile()), file_before);
    EXPECT_FALSE(program_->RestartRequested());
    // The list keeps the clicked entry.
    EXPECT_EQ(list->currentItem(), dutch);

    answer_ = true;
    emit list->itemClicked(dutch);
    // A Yes stores "031" both in memory and in the file, updates the label and asks for a restart.
    EXPECT_EQ(Settings().Value(setting::kCountryCode), "031");
    EXPECT_EQ(label->text().toStdString(), "Nederlands");
    EXPECT_EQ(Ini(setting::kCountryCode), "031");
    EXPECT_TRUE(program_->RestartRequested());

    // The entry of the current language asks nothing.
    boxes_.clear();
    emit list->itemClicked(dutch);
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(ProcessingTabTest, TheConverterListSetsTheConverterCode) {
    folder_.WriteSettings(std::string(kSettings) + "PDFConverter=oo\n");
    Start();
    auto* converter = Find<QComboBox>("ComboBox13");
    EXPECT_EQ(converter->currentIndex(), 2);
    for (const auto& [item, code] : {std::pair{1, "MS"}, {0, "??"}, {2, "OO"}}) {
        Choose(converter, item);
        EXPECT_EQ(Settings().Value(setting::kPdfConverter), code);
    }
}

TEST_F(ProcessingTabTest, TheTemplateButtonShowsOnlyWithTheTemplateAndOpensTheEditorOnThisTab) {
    Start();
    auto* button = Find<QPushButton>("Button8");
    EXPECT_FALSE(button->isHidden());
    Choose(Find<QComboBox>("ComboBox11"), 1);
    // Button8 is visible at index 0 of ComboBox11 and hidden at index 1.
    EXPECT_TRUE(button->isHidden());
    Choose(Find<QComboBox>("ComboBox11"), 0);
    // Starting on another tab shows that the click switches to TabSheet4.
    Window().SetActiveTab("TabSheet6");
    button->click();
    EXPECT_EQ(Find<QTabWidget>("PageControl1")->currentWidget()->objectName(), "TabSheet4");
    EXPECT_TRUE(program_->Editor().isVisible());
    // The editor is closed so its window does not outlast the test.
    program_->Editor().close();
}

TEST_F(ProcessingTabTest, SavingWritesExactlyTheProcessingGroupAndCloses) {
    // The comment line and the foreign section are there to show the save keeps them.
    folder_.WriteSettings(
        "; kept as written\n[Run]\nSetUpStatus=1\nMiniofMaxi=n\n[Loging]\nSpace=8\n"
        "[Opties]\nCountry=044\nPrinter=0\nDirectPrint=0\n[Someone else]\nTheirs=1\n");
    Start();
    Window().show();
    Choose(Find<QComboBox>("cboPrinter"), 1);
    Choose(Find<QComboBox>("ComboBox5"), 1);
    // An about-tab setting: saved by that tab only.
    Choose(Find<QComboBox>("ComboBox7"), 3);
    // The save writes Printer and DirectPrint from the new choices. The log size stays 8 because
    // ComboBox7's change belongs to another tab, and the window closes.
    Find<QPushButton>("Button24")->click();
    EXPECT_EQ(Ini(setting::kPrinter), "1");
    EXPECT_EQ(Ini(setting::kDirectPrint), "1");
    EXPECT_EQ(Ini(setting::kLogSize), "8");
    const std::string file = ReadFile(folder_.SettingsFile());
    EXPECT_NE(file.find("; kept as written"), std::string::npos);
    EXPECT_NE(file.find("[Someone else]\nTheirs=1"), std::string::npos);
    EXPECT_FALSE(Window().isVisible());
}

}  // namespace
}  // namespace papyrion::ui
