// The stationery chooser offscreen: the files it lists, the thumbnail
// strip, picking and cancelling, and its buttons to the web site.

#include "ui/stationerychooser.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/webbrowser_recording.h"
#include "support/window_test_support.h"
#include "ui/program.h"

namespace papyrion::ui {
namespace {

namespace fs = std::filesystem;
using namespace ::papyrion::ui::testing;

class StationeryChooserTest : public ::testing::Test {
  protected:
    void SetUp() override {
        EnsureApplication();
        // Minimal settings; with no PDFs added the chooser lists nothing.
        folder_.WriteSettings("[Run]\nSetUpStatus=1\nMiniofMaxi=n\n[Opties]\nCountry=031\n");
    }

    std::unique_ptr<Program> Start() {
        ProgramOptions options;
        options.hooks.sleep = [](std::chrono::milliseconds) {};
        // Every box text is recorded and answered false.
        options.box_handler = [this](BoxKind, const std::string& text) {
            boxes_.push_back(text);
            return false;
        };
        // Counts start-up window showings instead of showing a dialog.
        options.show_startup_window = [this](QDialog&) { ++startup_shown_; };
        options.desktop.browser = browser_;
        return std::make_unique<Program>(std::move(options));
    }
    void AddStationery(const std::string& name) const {
        // Copies the sample PDF from the build folder into the data folder under `name`; copy_file
        // throws if that name already exists.
        fs::copy_file(fs::path(PAPYRION_BIN_DIR) / "Sample_Letterhead.pdf", folder_.Dir() / name);
    }
    // Runs `steps` inside the chooser's modal loop; the chooser's answer.
    static std::optional<std::string> ChooseWhile(
        Program& program, const std::function<void(StationeryChooser&)>& steps) {
        StationeryChooser& chooser = program.Chooser();
        // The timer fires inside Choose()'s modal loop; afterwards Button4 is clicked if the
        // chooser is still open, so the loop always ends even when `steps` picks nothing.
        QTimer::singleShot(0, &chooser, [&] {
            steps(chooser);
            if (chooser.isVisible()) chooser.findChild<QPushButton*>("Button4")->click();
        });
        return chooser.Choose();
    }
    static std::vector<std::string> Strip(const StationeryChooser& chooser) {
        std::vector<std::string> shown;
        // Slots are 0 to 3; an empty slot shows as "-".
        for (int slot = 0; slot < 4; ++slot) {
            shown.push_back(DisplayName(chooser.SlotFile(slot)));
        }
        return shown;
    }
    static std::string DisplayName(const std::string& path) {
        return path.empty() ? "-" : fs::path(path).filename().string();
    }
    static void ClickImage(StationeryChooser& chooser, int slot) {
        // Slots are 0-based but widget names are 1-based, imvb1 to imvb4; press and release go
        // straight to the widget with no event loop.
        QWidget* image = chooser.findChild<QWidget*>("imvb" + QString::number(slot + 1));
        const QPointF at(5, 5);
        QMouseEvent press(QEvent::MouseButtonPress, at, image->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, image->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(image, &press);
        QApplication::sendEvent(image, &release);
    }
    static void ClickLine(StationeryChooser& chooser, int row) {
        auto* memo = chooser.findChild<QListWidget*>("Memo1");
        // Mouse events on a list go to its viewport, at the centre of the row's rectangle.
        const QPointF at = memo->visualItemRect(memo->item(row)).center();
        QWidget* viewport = memo->viewport();
        QMouseEvent press(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, viewport->mapToGlobal(at),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &press);
        QApplication::sendEvent(viewport, &release);
    }
    static QColor PanelColour(StationeryChooser& chooser, int slot) {
        // Panels are pavb1 to pavb4; their Window colour shows the mark.
        return chooser.findChild<QWidget*>("pavb" + QString::number(slot + 1))
            ->palette()
            .color(QPalette::Window);
    }

    DataFolder folder_;
    std::vector<std::string> boxes_;
    int startup_shown_ = 0;
    std::shared_ptr<RecordingWebBrowser> browser_ = std::make_shared<RecordingWebBrowser>();
};

TEST_F(StationeryChooserTest, StripShowsFourFilesFromTheScrollBarAndAClickedLineMarksItsPanel) {
    // Mixed-case .pdf extensions are listed and sorted regardless of case; a folder named
    // folder.pdf and a .txt file are left out.
    for (const char* name : {"e5.pdf", "a1.pdf", "C3.Pdf", "b2.PDF", "d4.pdf"}) AddStationery(name);
    fs::create_directories(folder_.Dir() / "folder.pdf");
    { std::ofstream(folder_.Dir() / "notes.txt") << "no pdf"; }
    auto program = Start();
    const auto picked = ChooseWhile(*program, [&](StationeryChooser& chooser) {
        EXPECT_EQ(chooser.Files(),
                  (std::vector<std::string>{"a1.pdf", "b2.PDF", "C3.Pdf", "d4.pdf", "e5.pdf"}));
        EXPECT_EQ(chooser.findChild<QListWidget*>("Memo1")->count(), 5);
        auto* scroll = chooser.findChild<QScrollBar*>("fnscrolbar");
        // The maximum equals the file count; value v starts the strip at file v, 1-based.
        EXPECT_EQ(scroll->maximum(), 5);
        EXPECT_EQ(Strip(chooser),
                  (std::vector<std::string>{"a1.pdf", "b2.PDF", "C3.Pdf", "d4.pdf"}));
        EXPECT_EQ(chooser.findChild<QLabel*>("imnam2")->text(), "b2.PDF");
        const QPixmap thumbnail = chooser.findChild<QLabel*>("imvb1")->pixmap();
        EXPECT_FALSE(thumbnail.isNull());
        EXPECT_LE(thumbnail.width(), 101);
        EXPECT_LE(thumbnail.height(), 151);

        scroll->setValue(2);
        EXPECT_EQ(Strip(chooser),
                  (std::vector<std::string>{"b2.PDF", "C3.Pdf", "d4.pdf", "e5.pdf"}));

        scroll->setValue(1);
        // Clicking row 2 (C3.Pdf) sets the scroll to 2, so the strip starts at b2.PDF and C3.Pdf
        // sits in slot 1, whose panel alone is marked.
        ClickLine(chooser, 2);
        EXPECT_EQ(scroll->value(), 2);
        EXPECT_EQ(Strip(chooser),
                  (std::vector<std::string>{"b2.PDF", "C3.Pdf", "d4.pdf", "e5.pdf"}));
        const QColor marked = chooser.palette().color(QPalette::Highlight);
        const QColor plain = chooser.palette().color(QPalette::Button);
        EXPECT_EQ(PanelColour(chooser, 1), marked);
        for (int slot : {0, 2, 3}) EXPECT_EQ(PanelColour(chooser, slot), plain) << slot;

        // A click on a thumbnail moves the mark.
        ClickImage(chooser, 3);
        EXPECT_EQ(PanelColour(chooser, 1), plain);
        EXPECT_EQ(PanelColour(chooser, 3), marked);
        // Button5 takes the marked slot, e5.pdf, and the chooser returns its full path.
        chooser.findChild<QPushButton*>("Button5")->click();
    });
    EXPECT_EQ(picked, (folder_.Dir() / "e5.pdf").string());
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(StationeryChooserTest, OpenWithNothingMarkedSaysSoAndEmptySlotsCannotBePicked) {
    for (const char* name : {"a.pdf", "b.pdf", "c.pdf", "d.pdf", "e.pdf"}) AddStationery(name);
    auto program = Start();
    const auto cancelled = ChooseWhile(*program, [&](StationeryChooser& chooser) {
        // With nothing marked, Button5 shows a box and the chooser stays open.
        chooser.findChild<QPushButton*>("Button5")->click();
        EXPECT_TRUE(chooser.isVisible());
        EXPECT_EQ(boxes_, std::vector<std::string>{"nothing selected"});

        // At the last file the strip has one file and three empty slots,
        // whatever they showed before.
        chooser.findChild<QScrollBar*>("fnscrolbar")->setValue(5);
        EXPECT_EQ(Strip(chooser), (std::vector<std::string>{"e.pdf", "-", "-", "-"}));
        EXPECT_TRUE(chooser.findChild<QLabel*>("imvb2")->pixmap().isNull());
        EXPECT_TRUE(chooser.findChild<QLabel*>("imnam2")->text().isEmpty());
        // An empty slot cannot be marked, so Button5 shows a second box.
        ClickImage(chooser, 1);
        EXPECT_FALSE(chooser.SlotMarked(1));
        chooser.findChild<QPushButton*>("Button5")->click();
        EXPECT_TRUE(chooser.isVisible());
        EXPECT_EQ(boxes_.size(), 2u);

        // Marked, then cancelled: nothing is handed back.
        ClickImage(chooser, 0);
        EXPECT_TRUE(chooser.SlotMarked(0));
    });
    EXPECT_EQ(cancelled, std::nullopt);

    // The close box cancels as well; a new showing starts at the first file.
    const auto closed = ChooseWhile(*program, [&](StationeryChooser& chooser) {
        // A new showing starts at the first file with no mark.
        EXPECT_EQ(Strip(chooser), (std::vector<std::string>{"a.pdf", "b.pdf", "c.pdf", "d.pdf"}));
        EXPECT_FALSE(chooser.SlotMarked(0));
        chooser.close();
    });
    EXPECT_EQ(closed, std::nullopt);
}

TEST_F(StationeryChooserTest, WithoutFilesNothingIsShownAndTheSiteButtonsWork) {
    auto program = Start();
    ChooseWhile(*program, [&](StationeryChooser& chooser) {
        EXPECT_TRUE(chooser.Files().empty());
        // Even with no files the scroll maximum stays 1.
        EXPECT_EQ(chooser.findChild<QScrollBar*>("fnscrolbar")->maximum(), 1);
        EXPECT_EQ(Strip(chooser), (std::vector<std::string>(4, "-")));
        EXPECT_EQ(chooser.windowTitle(), program->Tr("uwbriefpap"));

        auto* sources = chooser.findChild<QListWidget*>("ListBox1");
        auto* login = chooser.findChild<QPushButton*>("Button1");
        // Two sources, the second selected by default, with the log-in button hidden; choosing the
        // first shows Button1, which shows the start-up window through the hook.
        EXPECT_EQ(sources->count(), 2);
        EXPECT_EQ(sources->item(0)->text(), program->Tr("ZiviRAVSite"));
        EXPECT_EQ(sources->currentRow(), 1);
        EXPECT_TRUE(login->isHidden());
        sources->setCurrentRow(0);
        EXPECT_FALSE(login->isHidden());
        login->click();
        EXPECT_EQ(startup_shown_, 1);
        sources->setCurrentRow(1);
        EXPECT_TRUE(login->isHidden());

        // Button3 opens the site in the recording browser.
        chooser.findChild<QPushButton*>("Button3")->click();
        EXPECT_EQ(browser_->urls, std::vector<std::string>{"http://www.papyrion.example/"});
    });
}

}  // namespace
}  // namespace papyrion::ui
