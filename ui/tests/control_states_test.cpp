// Controls of the configuration window that depend on each other: the
// manual tabs, the visibility refresh, the exclusions of overwriting and
// archiving, and the boxes shared by three tabs.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <filesystem>
#include <string>

#include "controlstates.h"
#include "core/restart.h"
#include "support/configuration_fixture.h"
#include "ui/dropwindow.h"

namespace papyrion::ui {
namespace {

namespace fs = std::filesystem;
using testing::ConfigurationTest;

// The drop window's stay-on-top state is read from its window flags.
bool OnTop(QWidget& window) { return window.windowFlags().testFlag(Qt::WindowStaysOnTopHint); }

class ControlStates : public ConfigurationTest {
  protected:
    // The stationery tab's controls the refresh shows and hides; stand-ins
    // where that tab has not made them.
    void EnsureStationeryControls() {
        // Labels are made, under these names, for any stationery controls the tab lacks, so the
        // refresh has all of them to show or hide.
        auto* page = Find<QWidget>("TabSheet3");
        for (const char* name : {"Edit3", "Edit5", "Image1", "Label20", "Image2", "Label40"}) {
            if (!Window().findChild<QWidget*>(QString::fromLatin1(name))) {
                (new QLabel(page))->setObjectName(QString::fromLatin1(name));
            }
        }
    }
    // isHidden is used rather than isVisible because the window is never shown here, so every
    // control would read as invisible.
    bool Shown(const char* name) { return !Find<QWidget>(name)->isHidden(); }
};

TEST_F(ControlStates, HandBedieningShowsAndHidesTheManualTabsWithTheirCaptions) {
    folder_.WriteSettings(std::string(kSettings) + "Handbediening=1\n");
    Start();
    auto* tabs = Find<QTabWidget>("PageControl1");
    const int manual = tabs->indexOf(Find<QWidget>("TabSheet2"));
    const int preview = tabs->indexOf(Find<QWidget>("TabSheet5"));
    const auto expect = [&](bool shown) {
        EXPECT_EQ(tabs->isTabVisible(manual), shown);
        EXPECT_EQ(tabs->isTabVisible(preview), shown);
        // A hidden manual tab also loses its caption, and a shown one gets its translation back.
        EXPECT_EQ(tabs->tabText(manual), shown ? program_->Tr("f1tab5") : QString());
        EXPECT_EQ(tabs->tabText(preview), shown ? program_->Tr("f1tab6") : QString());
    };
    expect(true);
    auto* box = Find<QCheckBox>("CheckBox6");
    ASSERT_TRUE(box->isChecked());
    box->click();
    expect(false);
    EXPECT_EQ(Settings().Value(setting::kShowManualInput), "0");
    box->click();
    expect(true);
    EXPECT_EQ(tabs->tabText(manual).toStdString(), "Manual operation");
}

TEST_F(ControlStates, TheRefreshShowsWhatTheSettingsCallFor) {
    const fs::path archive = folder_.Root() / "archive";
    fs::create_directories(archive);
    Start();
    EnsureStationeryControls();
    struct Case {
        const char* what;
        int letterhead, continuation, archive_option, mail_template, printer;
        // Edit3, Edit5, Image1/Label20, Image2/Label40, ComboBox4/Label23, Button8, Label73
        bool edit3, edit5, image1, image2, overwrite, template_button, default_printer;
    };
    const Case cases[] = {
        {"nothing chosen", 0, 0, 0, 0, 0, false, false, false, false, true, true, false},
        {"letterhead by range", 3, 1, 0, 0, 0, true, false, true, true, true, true, false},
        {"continuation by range", 2, 3, 0, 1, 0, false, true, true, true, true, false, false},
        {"archiving hides overwriting", 0, 0, 1, 0, 1, false, false, false, false, false, true,
         false},
        {"the default-printer entry names the default printer", 1, 0, 0, 0, 2, false, false, true,
         false, true, true, true},
    };
    // The archive folder exists, so the refresh accepts archive option 1.
    Settings().SetValue(setting::kArchiveFolder, archive.string());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Overwriting is reset to 1 before each case, so the check below shows whether the refresh
        // cleared it. In the archiving case it drops to 0 and its list is hidden.
        Settings().SetItemIndex(setting::kOverwriteInput, 1);
        // The case values are traced through the table: letterhead 3 shows Edit3, continuation 3
        // shows Edit5, mail template 1 hides Button8 and printer 2 shows Label73.
        Settings().SetItemIndex(setting::kLetterheadMode, c.letterhead);
        Settings().SetItemIndex(setting::kContinuationMode, c.continuation);
        Settings().SetItemIndex(setting::kArchiveOutputs, c.archive_option);
        Settings().SetItemIndex(setting::kUseMailTemplate, c.mail_template);
        Settings().SetItemIndex(setting::kPrinter, c.printer);
        Window().RefreshControlStates();
        EXPECT_EQ(Shown("Edit3"), c.edit3);
        EXPECT_EQ(Shown("Edit5"), c.edit5);
        EXPECT_EQ(Shown("Image1"), c.image1);
        EXPECT_EQ(Shown("Label20"), c.image1);
        EXPECT_EQ(Shown("Image2"), c.image2);
        EXPECT_EQ(Shown("Label40"), c.image2);
        EXPECT_EQ(Shown("ComboBox4"), c.overwrite);
        EXPECT_EQ(Shown("Label23"), c.overwrite);
        // Archiving on leaves no overwriting behind the hidden list.
        EXPECT_EQ(Settings().ItemIndex(setting::kOverwriteInput), c.overwrite ? 1 : 0);
        EXPECT_EQ(Shown("Button8"), c.template_button);
        EXPECT_EQ(Shown("Label73"), c.default_printer);
        if (c.default_printer) {
            EXPECT_EQ(Find<QLabel>("Label73")->text().toStdString(), "Laser");
        }
    }
}

TEST_F(ControlStates, OverwritingAndArchivingExcludeEachOther) {
    const fs::path archive = folder_.Root() / "archive";
    fs::create_directories(archive);
    folder_.WriteSettings(std::string(kSettings) + "[Archief Directory]\nNaam=" + archive.string() +
                          "\nOptie=1\n");
    Start();
    auto* overwrite = Find<QComboBox>("ComboBox4");
    auto* archiving = Find<QComboBox>("ComboBox6");
    ASSERT_EQ(archiving->currentIndex(), 1);

    // Choosing overwriting switches archiving off, both on screen and in the settings.
    Choose(overwrite, 1);
    EXPECT_EQ(archiving->currentIndex(), 0);
    EXPECT_EQ(Settings().ItemIndex(setting::kArchiveOutputs), 0);
    EXPECT_EQ(Settings().ItemIndex(setting::kOverwriteInput), 1);
    EXPECT_FALSE(overwrite->isHidden());

    // Choosing archiving clears overwriting and hides its list.
    Choose(archiving, 1);
    EXPECT_EQ(archiving->currentIndex(), 1);
    EXPECT_EQ(overwrite->currentIndex(), 0);
    EXPECT_EQ(Settings().ItemIndex(setting::kOverwriteInput), 0);
    EXPECT_TRUE(overwrite->isHidden());

    // Without the folder archiving cannot be switched on.
    Choose(archiving, 0);
    Choose(overwrite, 1);
    // The "gone" folder is never created, so the next choice of archiving falls back to 0 and
    // overwriting stays on and shown.
    Settings().SetValue(setting::kArchiveFolder, (folder_.Root() / "gone").string());
    Choose(archiving, 1);
    EXPECT_EQ(archiving->currentIndex(), 0);
    EXPECT_EQ(Settings().ItemIndex(setting::kArchiveOutputs), 0);
    EXPECT_EQ(Settings().ItemIndex(setting::kOverwriteInput), 1);
    EXPECT_FALSE(overwrite->isHidden());
}

TEST_F(ControlStates, AlwaysOnTopBoxesMoveTogetherAndApplyAtOnce) {
    Start();
    // A CheckBox444 made here only joins the linked boxes after SetUpControlStates runs again.
    if (!Window().findChild<QCheckBox*>(QStringLiteral("CheckBox444"))) {
        // The stationery tab's box, wherever it is made.
        (new QCheckBox(Find<QWidget>("TabSheet3")))->setObjectName(QStringLiteral("CheckBox444"));
        SetUpControlStates(Window(), *program_);
    }
    DropWindow& drop = program_->Drop();
    ASSERT_FALSE(OnTop(drop));
    Find<QCheckBox>("CheckBox44")->click();
    for (const char* name : {"CheckBox4", "CheckBox44", "CheckBox444"}) {
        EXPECT_TRUE(Find<QCheckBox>(name)->isChecked()) << name;
    }
    EXPECT_TRUE(OnTop(drop));
    // Applied before any save.
    EXPECT_EQ(Ini(setting::kStayOnTop), "<absent>");

    Find<QCheckBox>("CheckBox444")->click();
    for (const char* name : {"CheckBox4", "CheckBox44", "CheckBox444"}) {
        EXPECT_FALSE(Find<QCheckBox>(name)->isChecked()) << name;
    }
    EXPECT_FALSE(OnTop(drop));
}

TEST_F(ControlStates, StartUpBoxesMoveTogetherAndTheEntryFollowsAtOnce) {
    Start();
    // Ticking either start-up box ticks the other and at once registers the running executable as
    // the login entry.
    Find<QCheckBox>("CheckBox55")->click();
    EXPECT_TRUE(Find<QCheckBox>("CheckBox5")->isChecked());
    EXPECT_TRUE(login_->enabled);
    ASSERT_EQ(login_->enabled_programs.size(), 1u);
    EXPECT_EQ(login_->enabled_programs[0], RunningExecutable());
    Find<QCheckBox>("CheckBox5")->click();
    EXPECT_FALSE(Find<QCheckBox>("CheckBox55")->isChecked());
    EXPECT_FALSE(login_->enabled);
    // Unticking removes the entry with exactly one disable call.
    EXPECT_EQ(login_->disables, 1);
}

TEST_F(ControlStates, TheLoadMakesTheStartUpEntryAndTheDropWindowMatchTheSettings) {
    struct Case {
        const char* what;
        const char* start_up;
        bool entry_before;
        bool entry_after;
        int enables, disables;
    };
    const Case cases[] = {
        {"an entry removed outside the program comes back", "y", false, true, 1, 0},
        {"an entry left behind goes", "n", true, false, 0, 1},
        {"an entry in place is written anew with this program", "y", true, true, 1, 0},
        {"no entry stays none", "n", false, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case also sets "Desktop voorgrond=y", so after each load the drop window stays on
        // top and CheckBox44 is ticked.
        folder_.WriteSettings(std::string("[Run]\nSetUpStatus=1\nDesktop voorgrond=y\n") +
                              "Windows StartUp=" + c.start_up + "\n[Opties]\nCountry=044\n");
        // A new login recorder is made per case, so its counts start at zero.
        login_ = std::make_shared<RecordingLoginStart>();
        login_->enabled = c.entry_before;
        Start();
        EXPECT_EQ(login_->enabled, c.entry_after);
        // An entry already in place is still enabled again, which is why the third case counts one
        // enable.
        ASSERT_EQ(static_cast<int>(login_->enabled_programs.size()), c.enables);
        if (c.enables > 0) {
            EXPECT_EQ(login_->enabled_programs[0], RunningExecutable());
        }
        EXPECT_EQ(login_->disables, c.disables);
        EXPECT_TRUE(OnTop(program_->Drop()));
        EXPECT_TRUE(Find<QCheckBox>("CheckBox44")->isChecked());
        // The program is dropped so the next case's Start loads its own settings file.
        program_.reset();
    }
}

}  // namespace
}  // namespace papyrion::ui
