#pragma once
// A program whose configuration window is tested offscreen: its own data
// folder, recorded boxes answered as the test says, and recording doubles
// for the browser, the log-in start, the printers and the folder chooser.

#include <gtest/gtest.h>

#include <QComboBox>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/inifile.h"
#include "core/settings_keys.h"
#include "platform/loginstart_recording.h"
#include "platform/webbrowser_recording.h"
#include "support/window_test_support.h"
#include "ui/configurationwindow.h"
#include "ui/program.h"

namespace papyrion::ui::testing {

// Printers "Office" and "Laser", "Laser" the default.
class FixedPrinters : public PrinterDirectory {
  public:
    std::vector<std::string> PrinterNames() override { return names; }
    std::string DefaultDeviceString() override { return device; }

    std::vector<std::string> names{"Office", "Laser"};
    std::string device = "Laser,laser-driver,usb:1";
};

class ConfigurationTest : public ::testing::Test {
  protected:
    // No first-run window, logging on, English texts.
    static constexpr const char* kSettings =
        "[Run]\nSetUpStatus=1\nMiniofMaxi=n\n[Loging]\nSpace=8\n[Opties]\nCountry=044\n";

    void SetUp() override;
    // Starts the program on the settings file as it stands.
    Program& Start();

    ConfigurationWindow& Window() { return program_->Configuration(); }
    template <typename Control>
    Control* Find(const char* name) {
        auto* control = Window().findChild<Control*>(QString::fromLatin1(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    // What a user's choice of `item` does: the selection, then the choice.
    static void Choose(QComboBox* box, int item);

    std::string Ini(SettingKey key) const {
        return IniRead(folder_.SettingsFile(), key.section, key.key, "<absent>");
    }
    SettingsModel& Settings() { return program_->State().Settings(); }

    DataFolder folder_;
    std::shared_ptr<RecordingWebBrowser> browser_ = std::make_shared<RecordingWebBrowser>();
    std::shared_ptr<RecordingLoginStart> login_ = std::make_shared<RecordingLoginStart>();
    std::shared_ptr<FixedPrinters> printers_ = std::make_shared<FixedPrinters>();
    // The update status the window shows; none puts the program's own in.
    std::shared_ptr<UpdateService> updates_;
    // The folder chooser's answer; nothing is a cancel.
    std::optional<std::string> chosen_folder_;
    std::vector<std::string> folder_titles_;
    // Questions are answered with this; every box is recorded.
    bool answer_ = false;
    std::vector<std::string> boxes_;
    std::unique_ptr<Program> program_;
};

}  // namespace papyrion::ui::testing
