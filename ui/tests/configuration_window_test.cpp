// The configuration window's frame: which tab an activation shows, the
// update status it brings up to date, and the smallest size it keeps.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <filesystem>
#include <string>

#include "support/configuration_fixture.h"
#include "ui/dropwindow.h"
#include "ui/updateservice.h"

namespace papyrion::ui {
namespace {

namespace fs = std::filesystem;
using testing::ConfigurationTest;
using testing::DropFiles;
using testing::WaitFor;

class FixedUpdateStatus : public UpdateService {
  public:
    std::string StatusText() override { return status; }
    bool DownloadEnabled() override { return false; }
    std::string status;
};

class ConfigurationWindowTest : public ConfigurationTest {
  protected:
    std::string CurrentTab() {
        return Find<QTabWidget>("PageControl1")->currentWidget()->objectName().toStdString();
    }
    // What the window system does when the user brings the window up.
    void Activate() {
        QApplication::setActiveWindow(&program_->Drop());
        QApplication::setActiveWindow(&Window());
    }
};

TEST_F(ConfigurationWindowTest, AnActivationShowsTheUpdateStatusWhicheverTabIsUp) {
    auto updates = std::make_shared<FixedUpdateStatus>();
    updates_ = updates;
    Start();
    auto* label = Find<QLabel>("Label69");
    label->hide();
    updates->status = "Version 2.0 is ready to install";
    Window().SetActiveTab("TabSheet3");
    Window().show();
    Activate();
    EXPECT_EQ(CurrentTab(), "TabSheet3");
    EXPECT_EQ(label->text().toStdString(), "Version 2.0 is ready to install");
    EXPECT_FALSE(label->isHidden());

    updates->status = "No new version";
    Activate();
    EXPECT_EQ(label->text().toStdString(), "No new version");
    Window().close();
}

TEST_F(ConfigurationWindowTest, AnExplicitTabRequestWinsOverTheRememberedTabForOneShowing) {
    folder_.WriteSettings(std::string(kSettings) + "Handbediening=1\n");
    const fs::path input = folder_.AddPdf("in/letter.pdf");
    Start();
    program_->Show();
    ConfigurationWindow& window = Window();
    // Closed on the processing tab: that tab is remembered.
    window.show();
    Activate();
    window.SetActiveTab("TabSheet4");
    window.close();

    // F1 in the drop window asks for the stationery tab.
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(&program_->Drop(), &f1);
    Activate();
    EXPECT_EQ(CurrentTab(), "TabSheet3");
    // Coming back from another window keeps the tab the user chose.
    window.SetActiveTab("TabSheet6");
    Activate();
    EXPECT_EQ(CurrentTab(), "TabSheet6");
    // Shown without a request, the window is on the tab it was closed on.
    window.close();
    window.SetActiveTab("TabSheet2");
    window.show();
    Activate();
    EXPECT_EQ(CurrentTab(), "TabSheet6");

    // A drop left of the icons is a preview: the open window comes back on
    // the Preview tab with the output listed.
    ASSERT_TRUE(DropFiles(&program_->Drop(), 1, {input}));
    ASSERT_TRUE(
        WaitFor([&] { return program_->Run().Outcomes().size() == 1 && !program_->Busy(); }));
    ASSERT_TRUE(WaitFor([&] { return window.isVisible(); }));
    Activate();
    EXPECT_EQ(CurrentTab(), "TabSheet5");
    window.close();
}

TEST_F(ConfigurationWindowTest, TheWindowKeepsRoomForItsTabsExceptAsTheStrip) {
    Start();
    ConfigurationWindow& window = Window();
    // Told apart from the drop window in the task bar.
    EXPECT_EQ(window.windowTitle(), program_->Tr("f11tekst0"));
    EXPECT_NE(window.windowTitle(), program_->Drop().windowTitle());
    window.show();
    window.resize(120, 90);
    ASSERT_TRUE(WaitFor([&] { return window.width() >= 120; }, std::chrono::seconds(5)));
    EXPECT_GE(window.height(), 350);
    const QTabBar* bar = Find<QTabWidget>("PageControl1")->tabBar();
    EXPECT_GE(window.width(), bar->sizeHint().width());

    // The strip during a run goes below it; afterwards the minimum is back.
    window.ShowAsStrip(QRect(10, 10, 300, 80));
    EXPECT_EQ(window.height(), 6);
    window.RestoreFromStrip();
    EXPECT_EQ(window.minimumSize(), window.MinimumSize());
    EXPECT_GE(window.height(), 350);
    window.close();
}

}  // namespace
}  // namespace papyrion::ui
