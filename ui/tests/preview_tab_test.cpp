// The Preview and manual tabs: outputs listed after a run, the page shown
// and paged, printing and mailing by hand, the list's two removal
// commands, the tab's resize rule, and input files chosen by hand.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QTabWidget>
#include <filesystem>
#include <fstream>

#include "previewtab.h"
#include "stationerytab.h"
#include "support/config_test_support.h"
#include "ui/configurationwindow.h"
#include "ui/dropwindow.h"

namespace papyrion::ui {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using namespace ::papyrion::ui::testing;

// Drives the configuration window's Preview tab and its manual-processing controls offscreen
// through ConfigWindowTest. Files are dropped or chosen by hand, a run follows, and the tests read
// back the output list, labels, scroll bar and page files, along with recorded prints, mail
// hand-offs and boxes. Drops only count once the program has gone idle with outcomes, which
// DropForPreview waits for. kSettings, used by every test, sets the country code "031" and
// Handbediening=1. LayoutPreview is first checked as a plain function of height and width before
// the live window is resized.
constexpr const char* kSettings =
    "[Run]\nSetUpStatus=1\nMiniofMaxi=n\n[Loging]\nSpace=8\n[Opties]\nCountry=031\n"
    "Handbediening=1\n";

class PreviewTabTest : public ConfigWindowTest {
  protected:
    // Drops the files on the drop window's preview area and waits for the run.
    void DropForPreview(const std::vector<fs::path>& files) {
        DropWindow& drop = program_->Drop();
        // x is the centre of the imsetup icon, so the drop lands on that icon. The wait ends only
        // when the program is not busy and at least one outcome exists, so callers see finished
        // outputs.
        const int x = drop.findChild<QWidget*>("imsetup")->geometry().center().x();
        ASSERT_TRUE(DropFiles(&drop, x, files));
        ASSERT_TRUE(
            WaitFor([&] { return !program_->Busy() && !program_->Run().Outcomes().empty(); }));
    }
    // Returns LBprt's lines in display order as plain strings, ready for ElementsAre.
    std::vector<std::string> Listed() {
        std::vector<std::string> lines;
        auto* list = Find<QListWidget>("LBprt");
        for (int i = 0; i < list->count(); ++i)
            lines.push_back(list->item(i)->text().toStdString());
        return lines;
    }
    void Select(int row) { Find<QListWidget>("LBprt")->setCurrentRow(row); }
    // Each run writes <name>_output.pdf into the in folder, next to its input.
    std::string Output(const char* name) { return (folder_.Root() / "in" / name).string(); }
};

TEST_F(PreviewTabTest, ADropForPreviewListsTheOutputsAndShowsThePagesOfTheFirst) {
    const fs::path a = WritePagesPdf(folder_.Root() / "in/a.pdf", 3);
    const fs::path b = WritePagesPdf(folder_.Root() / "in/b.pdf", 1);
    Start(kSettings);
    // The drop order is b then a, yet the list shows a first, so the list order does not follow
    // the drop order.
    DropForPreview({b, a});
    EXPECT_THAT(Listed(), ElementsAre(Output("a_output.pdf"), Output("b_output.pdf")));
    EXPECT_EQ(Text("DDW"), "0");
    EXPECT_EQ(Find("Label31")->toolTip().toStdString(), Output("a_output.pdf"));
    EXPECT_EQ(Text("Label30"), "Hier staan 2 output bestanden");
    EXPECT_FALSE(Find<QLabel>("Image3")->pixmap().isNull());
    // Label18 reads "page of pages": here page 1 of a's three pages.
    EXPECT_EQ(Text("Label18"), "1 van 3");
    EXPECT_EQ(FirstPageWidth(PageFile("preview1.pdf")), PageWidth(1));

    auto* bar = Find<QScrollBar>("ScrollBar1");
    EXPECT_EQ(bar->maximum(), 3);
    // 4 is beyond the maximum of 3, so QScrollBar clamps the value to 3. The label, tooltip and
    // page file then follow the clamped value.
    bar->setValue(4);
    EXPECT_EQ(bar->value(), 3);
    EXPECT_EQ(Text("Label18"), "3 van 3");
    EXPECT_EQ(bar->toolTip(), "3 van 3");
    EXPECT_EQ(FirstPageWidth(PageFile("preview3.pdf")), PageWidth(3));

    // Stationery extractions leave the preview's page count alone.
    const fs::path stationery = WritePagesPdf(folder_.Root() / "stationery.pdf", 1);
    Settings().SetValue(setting::kLetterheadFile, stationery.string());
    // ChooseLetterhead extracts pages of its own, but ScrollBar1's range must still be 3
    // afterwards.
    program_->Configuration().Stationery().ChooseLetterhead();
    EXPECT_EQ(bar->maximum(), 3);

    // "Print pagina" prints the page shown.
    bar->setValue(2);
    // Button1 prints a one-page file holding only the page shown (page 2), not the whole output.
    Click("Button1");
    ASSERT_EQ(printed_.size(), 1u);
    EXPECT_EQ(PageCount(printed_[0]), 1);
    EXPECT_EQ(FirstPageWidth(printed_[0]), PageWidth(2));
    printed_.clear();
    // Button3 prints only the selected output (row 1), and Button5 prints every listed output in
    // list order.
    Select(1);
    Click("Button3");
    EXPECT_THAT(printed_, ElementsAre(Output("b_output.pdf")));
    printed_.clear();
    Click("Button5");
    EXPECT_THAT(printed_, ElementsAre(Output("a_output.pdf"), Output("b_output.pdf")));

    // The window's close deletes the preview's page files.
    program_->Configuration().show();
    program_->Configuration().close();
    EXPECT_FALSE(fs::exists(PageFile("preview3.pdf")));
    EXPECT_FALSE(fs::exists(PageFile("preview3.jpg")));
    EXPECT_TRUE(fs::exists(Output("a_output.pdf")));
    // boxes_.front() is streamed only when the expectation fails, which is exactly when the vector
    // is not empty.
    EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

TEST_F(PreviewTabTest, DoubleClicksPickTheShownOutputAndAnEmptyListIgnoresThem) {
    const fs::path a = WritePagesPdf(folder_.Root() / "in/a.pdf", 2);
    const fs::path b = WritePagesPdf(folder_.Root() / "in/b.pdf", 1);
    Start(kSettings);
    auto* list = Find<QListWidget>("LBprt");
    // The double-click on row -1 hits no item and comes before any run, so Label31 stays empty.
    DoubleClickRow(list, -1);
    EXPECT_TRUE(Text("Label31").isEmpty());

    DropForPreview({a, b});
    // Picking row 1 shows b's single page: Label18 reads 1 of 1 and the scroll bar maximum is 1.
    DoubleClickRow(list, 1);
    EXPECT_EQ(Find("Label31")->toolTip().toStdString(), Output("b_output.pdf"));
    EXPECT_EQ(Text("Label18"), "1 van 1");
    EXPECT_EQ(Find<QScrollBar>("ScrollBar1")->maximum(), 1);

    // An output gone from disk leaves the list when it is picked.
    fs::remove(Output("a_output.pdf"));
    // a's output is gone from disk, so picking it removes the entry from both the widget and the
    // run's OutputList.
    DoubleClickRow(list, 0);
    EXPECT_THAT(Listed(), ElementsAre(Output("b_output.pdf")));
    EXPECT_THAT(program_->Run().OutputList().Entries(), ElementsAre(Output("b_output.pdf")));
}

TEST_F(PreviewTabTest, TakingAnOutputOffTheListAndDeletingItsFileAreTwoCommands) {
    const fs::path a = WritePagesPdf(folder_.Root() / "in/a.pdf", 1);
    const fs::path b = WritePagesPdf(folder_.Root() / "in/b.pdf", 1);
    Start(kSettings);
    DropForPreview({a, b});
    auto* list = Find<QListWidget>("LBprt");
    // Both commands hang as actions on the list itself, so they appear in its context menu.
    EXPECT_EQ(list->contextMenuPolicy(), Qt::ActionsContextMenu);
    auto* remove = list->findChild<QAction*>("RemoveOutput");
    auto* remove_file = list->findChild<QAction*>("DeleteOutput");
    ASSERT_NE(remove, nullptr);
    ASSERT_NE(remove_file, nullptr);

    Select(0);
    // RemoveOutput only takes the line off the list. The file stays, and Label30's count drops to
    // 1.
    remove->trigger();
    EXPECT_THAT(Listed(), ElementsAre(Output("b_output.pdf")));
    EXPECT_TRUE(fs::exists(Output("a_output.pdf")));
    EXPECT_EQ(Text("Label30"), "Hier staan 1 output bestanden");

    Select(0);
    answer_ = false;
    // DeleteOutput asks first and names the file. A No (answer_ false) keeps both the file and the
    // line.
    remove_file->trigger();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_THAT(boxes_[0], ::testing::HasSubstr(Output("b_output.pdf")));
    EXPECT_TRUE(fs::exists(Output("b_output.pdf")));
    EXPECT_EQ(Listed().size(), 1u);
    answer_ = true;
    remove_file->trigger();
    EXPECT_FALSE(fs::exists(Output("b_output.pdf")));
    EXPECT_TRUE(Listed().empty());
    // Nothing selected, nothing asked.
    remove_file->trigger();
    // Still two boxes: with the list empty nothing is selected, so no question is put.
    EXPECT_EQ(boxes_.size(), 2u);
}

TEST_F(PreviewTabTest, MailBestandHandsTheSelectedOutputToTheMailProgramAndKeepsIt) {
    // A mail program that takes every message.
    const fs::path composer = folder_.Root() / "composer";
    std::ofstream(composer) << "#!/bin/sh\nexit 0\n";
    fs::permissions(composer, fs::perms::owner_all);
    // PAPYRION_MAIL_COMMAND points the program at a script that exits 0 at once, and owner_all
    // above gives it the execute bit it needs to run.
    setenv("PAPYRION_MAIL_COMMAND", composer.c_str(), 1);
    const fs::path a = WritePagesPdf(folder_.Root() / "in/a.pdf", 1);
    Start(kSettings);
    Click("Button18");  // nothing listed: nothing to mail
    DropForPreview({a});
    Select(0);
    Click("Button18");
    // The variable is unset right after its last use so it does not leak into later tests in the
    // same process.
    unsetenv("PAPYRION_MAIL_COMMAND");
    EXPECT_TRUE(program_->Mailed().Contains(Output("a_output.pdf")))
        << ::testing::PrintToString(boxes_);
    program_->Configuration().show();
    // Closing the configuration window must not delete an output that Mailed() records as handed
    // to the mail program.
    program_->Configuration().close();
    EXPECT_TRUE(fs::exists(Output("a_output.pdf")));
}

TEST_F(PreviewTabTest, ThePreviewFollowsTheWindowsHeightAndNeverGoesBelow350) {
    struct Case {
        int height, image_height, image_width;
    } cases[] = {
        {200, 240, 170}, {349, 240, 170}, {350, 240, 170}, {450, 340, 240}, {643, 533, 377}};
    for (const Case& c : cases) {
        const PreviewLayout layout = LayoutPreview(c.height, 580);
        EXPECT_EQ(layout.client_height, std::max(c.height, 350)) << c.height;
        EXPECT_EQ(layout.image3.size(), QSize(c.image_width, c.image_height)) << c.height;
        EXPECT_EQ(layout.lbprt.height(), c.image_height) << c.height;
        // The buttons sit 60 pixels and Label18 45 pixels above the bottom of the client height,
        // so they move with it.
        EXPECT_EQ(layout.buttons[0].top(), layout.client_height - 60) << c.height;
        EXPECT_EQ(layout.label18.top(), layout.client_height - 45) << c.height;
    }

    Start(kSettings);
    ConfigurationWindow& window = program_->Configuration();
    window.show();
    window.SetActiveTab("TabSheet5");
    window.resize(602, 300);
    // 300 is below the tab's floor, so the window must end at 350. The wait allows for the resize
    // taking effect later.
    ASSERT_TRUE(WaitFor([&] { return window.height() == 350; }, std::chrono::seconds(5)))
        << window.height();
    EXPECT_EQ(Find("Image3")->size(), QSize(170, 240));
    EXPECT_EQ(Find("LBprt")->height(), 240);
    // A page is drawn as wide as the frame shows it (A4: 620 pixels at 100),
    // not smaller and blown up.
    EXPECT_GE(window.Preview().PreviewSize() * 620 / 100, 170);
    // Other tabs keep any height down to the window's own minimum.
    window.SetActiveTab("TabSheet3");
    // On TabSheet3 the 350 floor no longer applies: 420 is kept, and 300 stops at the window's own
    // minimum.
    window.resize(602, 420);
    EXPECT_TRUE(WaitFor([&] { return window.height() == 420; }, std::chrono::seconds(5)));
    window.resize(602, 300);
    EXPECT_TRUE(WaitFor([&] { return window.height() == window.MinimumSize().height(); },
                        std::chrono::seconds(5)));
    window.close();
}

TEST_F(PreviewTabTest, InputFilesChosenByHandAreProcessedByStartVerwerking) {
    const fs::path a = WritePagesPdf(folder_.Root() / "in/a.pdf", 1);
    const fs::path b = WritePagesPdf(folder_.Root() / "in/b.pdf", 1);
    const fs::path c = WritePagesPdf(folder_.Root() / "in/c.pdf", 1);
    Start(kSettings);
    auto* lb1 = Find<QListWidget>("LB1");
    // dialog_answers_ feeds the file dialog in order. Sel_Bron takes a and b, the first Button7
    // gets the empty answer (a cancel), and the second Button7 adds b and c.
    dialog_answers_ = {{a.string(), b.string()}, {}, {b.string(), c.string()}};
    Click("Sel_Bron");
    EXPECT_EQ(lb1->count(), 2);
    EXPECT_EQ(Text("nib"), "2");
    Click("Button7");  // cancelled
    Click("Button7");
    EXPECT_EQ(dialog_titles_[0], "Selecteer de invoerbestanden");
    EXPECT_EQ(dialog_titles_[2], "Selecteer meer invoerbestanden");
    // PDF first, then Word, then every kind a run takes (an .odt or .xlsx
    // need not be typed in).
    ASSERT_EQ(dialog_filters_[0].size(), 3u);
    EXPECT_NE(dialog_filters_[0][0].find("(*.pdf *.PDF)"), std::string::npos);
    EXPECT_NE(dialog_filters_[0][2].find("(*.pdf *.PDF *.doc *.DOC *.docx"), std::string::npos);
    EXPECT_NE(dialog_filters_[0][2].find("*.odt *.ODT"), std::string::npos);
    EXPECT_NE(dialog_filters_[0][2].find("*.xlsb *.XLSB"), std::string::npos);
    // b was offered twice, yet only three lines are listed, so the duplicate is not added again.
    EXPECT_EQ(lb1->count(), 3);
    EXPECT_EQ(Text("nib"), "3");

    // A double-click asks before a line goes.
    answer_ = true;
    DoubleClickRow(lb1, 2);
    // With answer_ true, removing row 2 (c) is confirmed, and nib follows the new count.
    EXPECT_EQ(lb1->count(), 2);
    EXPECT_EQ(Text("nib"), "2");
    // A double-click on no row asks nothing: the box count stays at the one from row 2.
    DoubleClickRow(lb1, -1);
    EXPECT_EQ(boxes_.size(), 1u);

    // As after the set-up icon: the action of the configured steps.
    program_->Configuration().SetActionCode("4");
    Click("Button2");
    // Button2 empties LB1 as it runs. Only a and b were left, so c gets no output and two outputs
    // are listed.
    EXPECT_EQ(lb1->count(), 0);
    EXPECT_TRUE(fs::exists(Output("a_output.pdf")));
    EXPECT_TRUE(fs::exists(Output("b_output.pdf")));
    EXPECT_FALSE(fs::exists(Output("c_output.pdf")));
    EXPECT_EQ(Listed().size(), 2u);
    // Without "direct print" the manual run ends on the Preview tab, which
    // shows the first output's first page whatever the action.
    EXPECT_EQ(Find<QTabWidget>("PageControl1")->currentWidget()->objectName(), "TabSheet5");
    EXPECT_FALSE(Find<QLabel>("Image3")->pixmap().isNull());
    EXPECT_EQ(Text("Label18"), "1 van 1");
}

TEST_F(PreviewTabTest, CommandLineFilesArePrintedAfterTheirRunWithDirectPrint) {
    const fs::path a = WritePagesPdf(folder_.Root() / "in/a.pdf", 1);
    const fs::path b = WritePagesPdf(folder_.Root() / "in/b.pdf", 1);
    ProgramOptions options;
    options.arguments = {a.string(), b.string()};
    options.hooks.sleep = [](std::chrono::milliseconds) {};
    // Every box is recorded and answered false, and every print is recorded and reported as
    // succeeded.
    options.box_handler = [this](BoxKind, const std::string& text) {
        boxes_.push_back(text);
        return false;
    };
    options.wiring.print_pdf_file = [this](const std::string& path) {
        printed_.push_back(path);
        return true;
    };
    // DirectPrint=1 lands in the [Opties] section that kSettings ends with.
    folder_.WriteSettings(std::string(kSettings) + "DirectPrint=1\n");
    Program program(std::move(options));
    program.Show();
    // No drop is made: the command-line files run on their own, and the wait ends when both
    // outcomes are in and the program is idle.
    ASSERT_TRUE(WaitFor([&] { return program.Run().Outcomes().size() == 2 && !program.Busy(); }));
    EXPECT_THAT(printed_, ElementsAre(Output("a_output.pdf"), Output("b_output.pdf")));
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(PreviewTabTest, FilesDroppedOnTheWindowJoinTheInputListForPreview) {
    const fs::path a = WritePagesPdf(folder_.Root() / "in/a.pdf", 1);
    // notes.xyz has an extension no run takes, so the folder drop yields only a.
    std::ofstream(folder_.Root() / "in/notes.xyz") << "no input";
    Start(kSettings);
    ConfigurationWindow& window = program_->Configuration();
    window.SetActionCode("4");
    // A folder dropped on the window itself is expanded into its accepted files.
    ASSERT_TRUE(DropFiles(&window, 10, {folder_.Root() / "in"}));
    EXPECT_EQ(Text("DDW"), "0");
    // The drop resets the action code set just before from "4" to "0".
    EXPECT_EQ(program_->Run().ActionCode(), "0");
    EXPECT_THAT(program_->Run().Inputs().Entries(), ElementsAre(a.string()));
    EXPECT_EQ(Text("nib"), "1");
    // Once inputs are waiting, Button2 carries the mstartverwerking text.
    EXPECT_EQ(Text("Button2"), program_->Tr("mstartverwerking"));
}

}  // namespace
}  // namespace papyrion::ui
