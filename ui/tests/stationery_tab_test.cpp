// The stationery tab: choosing stationery files, their thumbnails and page
// navigators, the page files named by role, and what leaves the settings
// alone (showing the window, a cancelled dialog or chooser).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <filesystem>
#include <optional>

#include "core/inifile.h"
#include "stationerytab.h"
#include "support/config_test_support.h"
#include "ui/configurationwindow.h"
#include "ui/dropwindow.h"

namespace papyrion::ui {
namespace {

namespace fs = std::filesystem;
using namespace ::papyrion::ui::testing;

// With Country=031 the dialog titles checked below are the Dutch ones.
constexpr const char* kSettings =
    "[Run]\nSetUpStatus=1\nMiniofMaxi=n\n[Loging]\nSpace=8\n[Opties]\nCountry=031\n";

// Helpers: Tab() is the configuration window's stationery tab, Value() reads the in-memory
// settings model, Hidden() looks a control up by object name.
class StationeryTabTest : public ConfigWindowTest {
  protected:
    StationeryTab& Tab() { return program_->Configuration().Stationery(); }
    std::string Value(SettingKey key) { return Settings().Value(key); }
    bool Hidden(const char* name) { return Find(name)->isHidden(); }
};

TEST_F(StationeryTabTest, AThreePageLetterheadPagesThroughItsNavigatorIntoItsOwnPageFile) {
    // Each page of the written PDF has its own width, so PageWidth(n) and FirstPageWidth tell
    // which source page a page file holds.
    const fs::path stationery = WritePagesPdf(folder_.Root() / "stationery.pdf", 3);
    Start(kSettings);
    // The queued answer is used by the next file dialog; Button6 opens it for the letterhead.
    dialog_answers_ = {{stationery.string()}};
    Click("Button6");
    EXPECT_EQ(dialog_titles_.at(0), "Uw brief papier");
    EXPECT_EQ(Value(setting::kLetterheadFile), stationery.string());
    // Choosing a file while the rule is on item 0 moves it to item 1, all pages.
    EXPECT_EQ(Find<QComboBox>("ComboBox1")->currentIndex(), 1);  // "Geen" became all pages
    EXPECT_EQ(Text("Button11"), "1/3");
    EXPECT_EQ(Text("Label20"), "stationery.pdf");
    for (const char* control : {"Button9", "Button10", "Button11", "ScrollBar2"}) {
        EXPECT_FALSE(Hidden(control)) << control;
    }
    // The letterhead page file is named by role and page, and holds page 1 of the source.
    EXPECT_EQ(Tab().LetterheadPageFile(), PageFile("letterhead1.pdf").string());
    EXPECT_EQ(FirstPageWidth(PageFile("letterhead1.pdf")), PageWidth(1));
    // The thumbnail: size 18 at 75 DPI.
    const QPixmap thumbnail = Find<QLabel>("Image1")->pixmap();
    // Thumbnail width is the page width in points times 0.18 and 75/72; a 600-point page gives
    // 112.5 px, hence the 1.5 px tolerance for rounding.
    EXPECT_NEAR(thumbnail.width(), PageWidth(1) * 0.18 * 75 / 72, 1.5);

    Click("Button10");
    // Two clicks go from page 1 to page 3; a third click stays at 3 rather than wrapping.
    Click("Button10");
    EXPECT_EQ(Text("Button11"), "3/3");
    EXPECT_EQ(Value(setting::kLetterheadPage), "3");
    EXPECT_EQ(Find<QScrollBar>("ScrollBar2")->value(), 3);
    EXPECT_EQ(Tab().LetterheadPageFile(), PageFile("letterhead3.pdf").string());
    EXPECT_EQ(FirstPageWidth(PageFile("letterhead3.pdf")), PageWidth(3));
    Click("Button10");
    EXPECT_EQ(Text("Button11"), "3/3");
    EXPECT_EQ(Value(setting::kLetterheadPage), "3");

    // The same file as continuation paper, page 2: a page file of its own.
    dialog_answers_ = {{stationery.string()}};
    // The same file chosen as continuation paper gets its own navigator and page file,
    // continuation2, and leaves letterhead3 and its navigator as they were.
    Click("Button15");
    EXPECT_EQ(dialog_titles_.at(1), "Uw vervolg papier");
    EXPECT_EQ(Text("Button14"), "1/3");
    Click("Button13");
    EXPECT_EQ(Text("Button14"), "2/3");
    EXPECT_EQ(Tab().ContinuationPageFile(), PageFile("continuation2.pdf").string());
    EXPECT_EQ(FirstPageWidth(PageFile("continuation2.pdf")), PageWidth(2));
    EXPECT_EQ(Tab().LetterheadPageFile(), PageFile("letterhead3.pdf").string());
    EXPECT_EQ(FirstPageWidth(PageFile("letterhead3.pdf")), PageWidth(3));
    EXPECT_EQ(Text("Button11"), "3/3");

    // The scroll bar moves the page as well.
    Find<QScrollBar>("ScrollBar2")->setValue(2);
    // The scroll bar value is the 1-based page, so setting 2 writes page "2" and the label "2/3".
    EXPECT_EQ(Value(setting::kLetterheadPage), "2");
    EXPECT_EQ(Text("Button11"), "2/3");

    // No letterhead rule: no letterhead page file.
    Find<QComboBox>("ComboBox1")->setCurrentIndex(0);
    // Item 0 means no letterhead: the page file is gone and the navigator hidden.
    EXPECT_EQ(Value(setting::kLetterheadMode), "0");
    EXPECT_TRUE(Tab().LetterheadPageFile().empty());
    EXPECT_TRUE(Hidden("Button11"));

    // Closing the window deletes the page files and their thumbnails.
    program_->Configuration().show();
    // Showing then closing the window deletes the page PDFs and their JPG thumbnails.
    program_->Configuration().close();
    EXPECT_FALSE(fs::exists(PageFile("letterhead3.pdf")));
    EXPECT_FALSE(fs::exists(PageFile("continuation2.pdf")));
    EXPECT_FALSE(fs::exists(PageFile("continuation2.jpg")));
}

TEST_F(StationeryTabTest, StationeryFilesOfOneNameOrOfNamesEndingInDigitsNeverShareAPageFile) {
    // brief.pdf page 11 and brief1.pdf page 1 would both be "brief11".
    const fs::path brief = WritePagesPdf(folder_.Root() / "a/brief.pdf", 11);
    const fs::path brief1 = WritePagesPdf(folder_.Root() / "b/brief1.pdf", 1);
    const fs::path same_name = WritePagesPdf(folder_.Root() / "c/brief.pdf", 2);
    Start(kSettings);
    Settings().SetValue(setting::kLetterheadFile, brief.string());
    // ChooseLetterhead picks up the file already set in the model; the page is set afterwards and
    // applied by the refresh.
    Tab().ChooseLetterhead();
    Settings().SetNumber(setting::kLetterheadPage, 11);
    Settings().SetValue(setting::kContinuationFile, brief1.string());
    Tab().ChooseContinuation();
    Tab().RefreshStationeryTab();
    EXPECT_EQ(FirstPageWidth(Tab().LetterheadPageFile()), PageWidth(11));
    EXPECT_EQ(FirstPageWidth(Tab().ContinuationPageFile()), PageWidth(1));
    // A one-page file needs no navigator.
    EXPECT_FALSE(Hidden("Button11"));
    for (const char* control : {"Button12", "Button13", "Button14", "ScrollBar3"}) {
        EXPECT_TRUE(Hidden(control)) << control;
    }

    Settings().SetValue(setting::kContinuationFile, same_name.string());
    Tab().ChooseContinuation();
    Settings().SetNumber(setting::kLetterheadPage, 1);
    Tab().RefreshStationeryTab();
    EXPECT_NE(Tab().LetterheadPageFile(), Tab().ContinuationPageFile());
    EXPECT_EQ(Text("Label20"), "brief.pdf");
    EXPECT_EQ(Text("Label40"), "brief.pdf");
    Settings().SetNumber(setting::kContinuationPage, 2);
    Tab().RefreshStationeryTab();
    // After a page change and refresh, each page file follows its own page: 1 for the letterhead,
    // 2 for the continuation.
    EXPECT_EQ(FirstPageWidth(Tab().LetterheadPageFile()), PageWidth(1));
    EXPECT_EQ(FirstPageWidth(Tab().ContinuationPageFile()), PageWidth(2));
}

TEST_F(StationeryTabTest, CancellingOrShowingChangesNoStationeryAndAPickGoesOnceToItsRole) {
    const fs::path letterhead = WritePagesPdf(folder_.Root() / "letterhead.pdf", 3);
    const fs::path picked = WritePagesPdf(folder_.Root() / "picked.pdf", 2);
    Start(kSettings);
    dialog_answers_ = {{letterhead.string()}};
    Click("Button6");
    Click("Button10");
    // The letterhead ends at page 3 with mode 1; the continuation rule is set to item 0 directly
    // in the model.
    Click("Button10");
    Settings().SetItemIndex(setting::kContinuationMode, 0);

    const auto unchanged = [&] {
        EXPECT_EQ(Value(setting::kLetterheadFile), letterhead.string());
        EXPECT_EQ(Value(setting::kLetterheadPage), "3");
        EXPECT_EQ(Value(setting::kLetterheadMode), "1");
    };
    const std::string continuation_before = Value(setting::kContinuationFile);
    // No answers are queued now, so both file dialogs count as cancelled.
    Click("Button6");  // cancelled
    Click("Button15");
    unchanged();
    EXPECT_EQ(Value(setting::kContinuationFile), continuation_before);
    EXPECT_EQ(Value(setting::kContinuationMode), "0");

    int asked = 0;
    std::optional<std::string> answer;
    // Replaces the chooser window; returning nullopt counts as a cancel.
    Tab().choose_stationery = [&] {
        ++asked;
        return answer;
    };
    // A double-click on the letterhead thumbnail asks the chooser once, and its cancel changes
    // nothing.
    DoubleClick(Find("Image1"));
    EXPECT_EQ(asked, 1);
    unchanged();
    EXPECT_EQ(Value(setting::kContinuationMode), "0");

    // Picked for the continuation: the continuation gets it, page 1.
    answer = picked.string();
    // A pick made from the continuation thumbnail goes to the continuation only: its file, mode 1
    // and page 1 of 2.
    DoubleClick(Find("Image2"));
    unchanged();
    EXPECT_EQ(Value(setting::kContinuationFile), picked.string());
    EXPECT_EQ(Value(setting::kContinuationMode), "1");
    EXPECT_EQ(Text("Button14"), "1/2");

    // Showing the window again (as every drop does) keeps all of it.
    ConfigurationWindow& window = program_->Configuration();
    // Showing and closing twice neither changes the settings nor asks the chooser again, so
    // `asked` stays 2.
    for (int i = 0; i < 2; ++i) {
        window.show();
        QApplication::processEvents();
        window.close();
    }
    unchanged();
    EXPECT_EQ(Value(setting::kContinuationFile), picked.string());
    EXPECT_EQ(asked, 2);
    // The message reads front() only when the check fails, that is when the list holds a box.
    EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

TEST_F(StationeryTabTest, RangesAreCanonicalOnEnterAndExitAndTheSaveWritesItsGroupOnly) {
    // Printer=7 lands under [Opties], where kSettings ends, and the page range starts out as
    // 1-999.
    Start(std::string(kSettings) + "Printer=7\n[Pagerange]\nBriefPapier=1-999\n");
    auto* edit = Find<QLineEdit>("Edit3");
    EXPECT_EQ(edit->text(), "1-999");
    edit->setText("5,3-1");
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(edit, &out);
    // On focus-out "5,3-1" is rewritten sorted, with the reversed range turned round and the
    // single page written as 5-5.
    EXPECT_EQ(edit->text(), "1-3,5-5");
    EXPECT_EQ(Value(setting::kLetterheadPages), "1-3,5-5");
    edit->setText("");
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(edit, &in);
    // An empty field becomes 1-99 on focus-in.
    EXPECT_EQ(edit->text(), "1-99");

    Find<QComboBox>("ComboBox3")->setCurrentIndex(0);
    // The model's printer is set to -1; because the save writes only the tab's group, the file
    // keeps 7.
    Settings().SetItemIndex(setting::kPrinter, -1);
    program_->Configuration().show();
    // Button16 saves and hides the window.
    Click("Button16");
    EXPECT_FALSE(program_->Configuration().isVisible());
    const auto ini = [&](SettingKey key) {
        return IniRead(folder_.SettingsFile(), key.section, key.key, "<absent>");
    };
    EXPECT_EQ(ini(setting::kLetterheadPages), "1-99");
    // Item 0 of ComboBox3 is saved as "0".
    EXPECT_EQ(ini(setting::kStationeryPlacement), "0");
    EXPECT_EQ(ini(setting::kPrinter), "7");  // not the tab's: as the file had it
}

TEST_F(StationeryTabTest, TheSiteAndDownloadButtonsAreThereAndTheSiteButtonOpensTheSite) {
    Start(kSettings);
    // BitBtn2 opens the site in the recording browser.
    Click("BitBtn2");
    EXPECT_THAT(browser_->urls, ::testing::ElementsAre("http://www.papyrion.example/"));
    EXPECT_TRUE(Find<QPushButton>("BitBtn1")->isEnabled());
    // Each of these controls must exist under this object name.
    for (const char* name :
         {"Label3", "Panel12", "Panel5", "Panel6", "Edit5", "Label40", "Panel13", "ComboBox3",
          "CheckBox555", "CheckBox444", "Button30", "Button12", "ScrollBar3", "form6fn"}) {
        EXPECT_NE(Find(name), nullptr) << name;
    }
    EXPECT_EQ(Text("Label3").toStdString().find('*'), std::string::npos);
}

TEST_F(StationeryTabTest, TheDropWindowsHintReadsTheLiveSettingsAndAMissingFileCountsAsNone) {
    const fs::path letterhead = WritePagesPdf(folder_.Root() / "letterhead.pdf", 1);
    Start(kSettings);
    DropWindow& drop = program_->Drop();
    // Choosing a page rule switches the stationery on.
    ASSERT_FALSE(drop.WithStationery());
    // Item 2 of the page-rule box turns stationery on for the drop window.
    Find<QComboBox>("ComboBox2")->setCurrentIndex(2);
    EXPECT_TRUE(drop.WithStationery());
    Find<QComboBox>("ComboBox2")->setCurrentIndex(0);
    auto* line2 = drop.findChild<QLabel*>("Label2");
    const QString warning = program_->Tr("voeresu");
    Settings().SetItemIndex(setting::kLetterheadMode, 1);

    // A letterhead path that does not exist counts as no stationery, so the warning shows even
    // with mode 1.
    Settings().SetValue(setting::kLetterheadFile, (folder_.Root() / "gone.pdf").string());
    drop.Activate();
    EXPECT_EQ(line2->text(), warning);
    // Set, not yet saved: the hint follows what the next run uses.
    Settings().SetValue(setting::kLetterheadFile, letterhead.string());
    // Activate reads the model as it is now, unsaved changes included, so an existing file removes
    // the warning.
    drop.Activate();
    EXPECT_NE(line2->text(), warning);
    Settings().SetItemIndex(setting::kLetterheadMode, 0);
    // Mode 0 brings the warning back even though the file exists.
    drop.Activate();
    EXPECT_EQ(line2->text(), warning);
}

}  // namespace
}  // namespace papyrion::ui
