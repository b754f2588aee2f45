#pragma once
// The about tab (TabSheet6) of the configuration window: what the program
// is, the web site and the contact mail, resetting and restoring the
// settings, logging, the manual tabs, the update interval, and the version
// history panel under the tabs.

#include <QObject>
#include <string>
#include <string_view>

class QWidget;

namespace papyrion::ui {

class ConfigurationWindow;
class Program;

// The web site of the site button: "http://" + the caption with every
// "www." (any case) taken out + "/".
std::string SiteAddress(std::string_view caption);

// What the version history panel adds to the window's height.
inline constexpr int kVersionHistoryHeight = 130;

class AboutTab : public QObject {
  public:
    AboutTab(QWidget& page, Program& program, ConfigurationWindow& window);

    static AboutTab* Of(const ConfigurationWindow& window);

    // After a load of the settings: which log boxes show, the statistics,
    // the update status.
    void SettingsLoaded();
    // The update check's last answer in Label69, which is made visible; the
    // window's activation calls it, whichever tab shows.
    void ShowUpdateStatus();

  private:
    void ShowStatistics();
    void OpenVersionHistory();
    void CloseVersionHistory();
    void RestoreStartupSettings();
    void Save();

    Program& program_;
    ConfigurationWindow& window_;
    QWidget& page_;
    QWidget* history_ = nullptr;  // Panel15, under the tabs
};

}  // namespace papyrion::ui
