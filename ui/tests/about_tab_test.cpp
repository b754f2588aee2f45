// The about tab offscreen: the site address, its save group, the log
// switches, the version history panel and restoring the start-up settings.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "abouttab.h"
#include "support/configuration_fixture.h"
#include "ui/dropwindow.h"

namespace papyrion::ui {
namespace {

using testing::ConfigurationTest;
using testing::ReadFile;

TEST(SiteAddress, TakesOutEveryWwwAndMakesAnHttpAddress) {
    EXPECT_EQ(SiteAddress("www.papyrion.example"), "http://papyrion.example/");
    EXPECT_EQ(SiteAddress("WWW.papyrion.example"), "http://papyrion.example/");
    EXPECT_EQ(SiteAddress("papyrion.example"), "http://papyrion.example/");
    EXPECT_EQ(SiteAddress("www.wWw.example"), "http://example/");
}

class AboutTabTest : public ConfigurationTest {};

// The browser double records each opened address. With browser_found false a second click must not
// show any message box.
TEST_F(AboutTabTest, TheSiteButtonOpensTheSiteOfItsCaption) {
    Start();
    auto* site = Find<QPushButton>("Button26");
    EXPECT_EQ(site->text().toStdString(), "www.papyrion.example");
    site->click();
    ASSERT_EQ(browser_->urls.size(), 1u);
    EXPECT_EQ(browser_->urls[0], "http://papyrion.example/");
    // No browser: nothing is said.
    browser_->browser_found = false;
    site->click();
    EXPECT_TRUE(boxes_.empty());
}

// The file holds a comment line and a foreign section that saving must keep. The printer combo is
// changed to 1, but the stored printer stays "0": Button21 writes the about group only and then
// hides the window.
TEST_F(AboutTabTest, SavingWritesExactlyTheAboutGroupAndLeavesThePrinterAsItIs) {
    folder_.WriteSettings(
        "; kept as written\n[Run]\nSetUpStatus=1\nMiniofMaxi=n\n[Loging]\nSpace=8\n"
        "[Opties]\nCountry=044\nPrinter=0\n[Someone else]\nTheirs=1\n");
    Start();
    Window().show();
    Choose(Find<QComboBox>("cboPrinter"), 1);
    Choose(Find<QComboBox>("ComboBox7"), 3);
    Find<QCheckBox>("CheckBox6")->click();
    Find<QPushButton>("Button21")->click();
    EXPECT_EQ(Ini(setting::kLogSize), "3");
    EXPECT_EQ(Ini(setting::kShowManualInput), "1");
    EXPECT_EQ(Ini(setting::kStayOnTop), "n");
    EXPECT_EQ(Ini(setting::kPrinter), "0");
    const std::string file = ReadFile(folder_.SettingsFile());
    EXPECT_NE(file.find("; kept as written"), std::string::npos);
    EXPECT_NE(file.find("[Someone else]\nTheirs=1"), std::string::npos);
    EXPECT_FALSE(Window().isVisible());
}

// Space=0 means logging is off at load, so both boxes start hidden. Choosing a log size shows
// them.
TEST_F(AboutTabTest, TheLogBoxesShowWithLoggingOnAndKeepTheirCrossedKeys) {
    folder_.WriteSettings(
        "[Run]\nSetUpStatus=1\n[Loging]\nSpace=0\nTrace=1\n[Opties]\nCountry=044\n");
    Start();
    auto* log = Find<QCheckBox>("CheckBox2");
    auto* trace = Find<QCheckBox>("CheckBox3");
    EXPECT_EQ(log->text().toStdString(), "Log");
    EXPECT_EQ(trace->text().toStdString(), "Trace");
    // Logging off at load: both unticked and hidden.
    EXPECT_TRUE(log->isHidden());
    EXPECT_TRUE(trace->isHidden());
    EXPECT_FALSE(log->isChecked());
    Choose(Find<QComboBox>("ComboBox7"), 2);
    EXPECT_FALSE(log->isHidden());
    EXPECT_FALSE(trace->isHidden());
    log->click();
    // The box captioned "Log" is stored under "Trace".
    EXPECT_EQ(Settings().Value(setting::kLogBox), "1");
    EXPECT_EQ(Settings().Value(setting::kTraceBox), "0");
    EXPECT_TRUE(Settings().LogBoxTicked());
    // Switching logging off again hides the boxes but keeps the tick.
    Choose(Find<QComboBox>("ComboBox7"), 0);
    EXPECT_TRUE(log->isHidden());
    EXPECT_TRUE(log->isChecked());
}

// The history file is written before Start so the panel has text to load.
TEST_F(AboutTabTest, TheVersionHistoryPanelOpensBelowTheTabsAndCloses) {
    std::ofstream(folder_.Dir() / "version10t.txt") << "1.1 first\n1.2 second\n";
    Start();
    Window().show();
    const int height = Window().height();
    auto* panel = Find<QWidget>("Panel15");
    auto* open = Find<QPushButton>("Button36");
    EXPECT_TRUE(panel->isHidden());
    open->click();
    // Opening the panel grows the window by exactly kVersionHistoryHeight, and closing it restores
    // the earlier height.
    EXPECT_EQ(Window().height(), height + kVersionHistoryHeight);
    EXPECT_FALSE(panel->isHidden());
    EXPECT_TRUE(open->isHidden());
    auto* close = Find<QPushButton>("Button35");
    EXPECT_FALSE(close->isHidden());
    // The close button sits 16 px in from the panel's right edge and 1 px from its top.
    EXPECT_EQ(close->geometry().topLeft(), QPoint(panel->width() - 16, 1));
    // The memo shows the file as written, then an empty line and one further line.
    EXPECT_EQ(Find<QPlainTextEdit>("Memo1")->toPlainText().toStdString(),
              "1.1 first\n1.2 second\n\n41524");
    close->click();
    EXPECT_EQ(Window().height(), height);
    EXPECT_TRUE(panel->isHidden());
    EXPECT_FALSE(open->isHidden());
    EXPECT_TRUE(boxes_.empty());
    Window().close();
}

// With no history file, the single message starts with the translated "Versieontbreekt" text and
// names the missing path.
TEST_F(AboutTabTest, AMissingVersionHistoryIsNamedAndThePanelStaysOpen) {
    Start();
    Window().show();
    Find<QPushButton>("Button36")->click();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_NE(boxes_[0].find((folder_.Dir() / "version10t.txt").string()), std::string::npos);
    EXPECT_EQ(boxes_[0].rfind(program_->Tr("Versieontbreekt").toStdString(), 0), 0u);
    EXPECT_FALSE(Find<QWidget>("Panel15")->isHidden());
    Window().close();
}

TEST_F(AboutTabTest, RestoringTheStartUpSettingsShowsThemAgain) {
    Start();
    Choose(Find<QComboBox>("ComboBox7"), 3);
    Find<QCheckBox>("CheckBox44")->click();
    // The file is changed behind the window after Start, so only the backup can bring the old log
    // size back.
    IniWrite(folder_.SettingsFile(), "Loging", "Space", "3");
    // The backup taken at the start goes back over the file.
    Find<QPushButton>("button22")->click();
    EXPECT_EQ(Ini(setting::kLogSize), "8");
    EXPECT_EQ(Find<QComboBox>("ComboBox7")->currentIndex(), 8);
    EXPECT_FALSE(Find<QCheckBox>("CheckBox44")->isChecked());
    EXPECT_FALSE(program_->Drop().windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST_F(AboutTabTest, TheContactButtonMailsTheSupportAddress) {
    const std::filesystem::path composer = folder_.Root() / "composer";
    const std::filesystem::path arguments = folder_.Root() / "arguments";
    // The script writes each argument on its own line to the arguments file, so the test can see
    // what the program handed over.
    std::ofstream(composer) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << arguments.string()
                            << "'\n";
    std::filesystem::permissions(composer, std::filesystem::perms::owner_all);
    setenv("PAPYRION_MAIL_COMMAND", composer.c_str(), 1);
    Start();
    auto* contact = Find<QPushButton>("Button27");
    EXPECT_EQ(contact->text().toStdString(), "support@papyrion.example");
    contact->click();
    // The mail command runs on its own, so the test waits up to 20 s for the arguments file to
    // fill.
    const bool handed_over =
        testing::WaitFor([&] { return !ReadFile(arguments).empty(); }, std::chrono::seconds(20));
    // The variable is removed before asserting, so a failure cannot leave it set for later tests.
    unsetenv("PAPYRION_MAIL_COMMAND");
    ASSERT_TRUE(handed_over) << ::testing::PrintToString(boxes_);
    EXPECT_NE(ReadFile(arguments).find("support@papyrion.example"), std::string::npos);
}

TEST_F(AboutTabTest, TheResetAsksFirstThenClearsTheSettingsAndRestarts) {
    Start();
    auto* reset = Find<QPushButton>("Button19");
    // Without a yes answer the first click only shows the reset message; the file stays and no
    // restart is requested.
    reset->click();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0], program_->Tr("Resetmsg").toStdString());
    EXPECT_TRUE(std::filesystem::exists(folder_.SettingsFile()));
    EXPECT_FALSE(program_->RestartRequested());
    answer_ = true;
    reset->click();
    EXPECT_FALSE(std::filesystem::exists(folder_.SettingsFile()));
    EXPECT_FALSE(std::filesystem::exists(folder_.Dir() / "Papyrion_Log.csv"));
    EXPECT_TRUE(program_->RestartRequested());
}

TEST_F(AboutTabTest, TheStatisticsFollowTheCounters) {
    folder_.WriteSettings(std::string(kSettings) +
                          "[Statistiek]\nAangemaakte bestanden=12\nAangemaakte paginas=40\n");
    Start();
    auto* files = Find<QLabel>("Label36");
    EXPECT_EQ(files->text(), program_->Tr("aangemaaktbest") + "12");
    EXPECT_EQ(Find<QLabel>("Label37")->text(), program_->Tr("aangemaaktpag") + "40");
    // The label follows the counter at once: 12 plus 3 shows 15.
    Settings().AddToNumber(setting::kFilesCreated, 3);
    EXPECT_EQ(files->text(), program_->Tr("aangemaaktbest") + "15");
}

}  // namespace
}  // namespace papyrion::ui
