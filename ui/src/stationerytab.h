#pragma once
// The stationery tab (TabSheet3, "Huisstijl toevoegen"): the letterhead and
// continuation PDFs with their page rules, thumbnails and page navigators,
// the placement, and the tab's save. Each stationery role cuts its chosen
// page into a page file named by the role, so the two roles never share a
// file, whatever their stationery files are called.

#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/settings_keys.h"
#include "processing/pagefiles.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QWidget;

namespace papyrion::ui {

class Program;
class ConfigurationWindow;
class ThumbnailLabel;

class StationeryTab {
  public:
    // Fills `page` with the tab's controls and binds them to the settings.
    // Page files go into `page_folder` (ends in "/").
    StationeryTab(Program& program, ConfigurationWindow& window, QWidget* page,
                  std::string page_folder);
    ~StationeryTab();
    StationeryTab(const StationeryTab&) = delete;
    StationeryTab& operator=(const StationeryTab&) = delete;

    // Recounts both stationery files, sets the navigators, redraws the
    // thumbnails (making both page files), then the window's control states.
    void RefreshStationeryTab();
    // Takes the stationery file just stored for the role into use: page 1,
    // and a page rule "Geen" becomes "Op alle pagina's".
    void ChooseLetterhead();
    void ChooseContinuation();
    // The file names of both stationery files in Label20 and Label40.
    void ShowFileNames();

    const std::string& LetterheadPageFile() const { return letterhead_.page_file; }
    const std::string& ContinuationPageFile() const { return continuation_.page_file; }

    // The stationery chooser (Image1/Image2 double-click): the picked file,
    // nothing when cancelled. Program::Chooser() by default.
    std::function<std::optional<std::string>()> choose_stationery;

  private:
    struct Role {
        SettingKey file;
        SettingKey page;
        SettingKey mode;
        SettingKey range;
        std::string_view page_name;  // the role's page files: name + page + ".pdf"
        std::string_view dialog_title;
        QComboBox* mode_box = nullptr;
        QLineEdit* range_edit = nullptr;
        QPushButton* select = nullptr;
        ThumbnailLabel* image = nullptr;
        QScrollBar* bar = nullptr;
        QPushButton* back = nullptr;
        QPushButton* count = nullptr;
        QPushButton* forward = nullptr;
        QLabel* name = nullptr;
        int pages = 1;
        std::string page_file;
    };

    QWidget* BuildRole(Role& role, QWidget* parent, const char* panel, const char* title_label,
                       const char* title_key, const char* names[9],
                       std::initializer_list<const char*> items);
    void Connect(Role& role);
    void Choose(Role& role);
    void SelectFile(Role& role);
    void PickFromChooser(Role& role);
    void Step(Role& role, int delta);
    void ShowRole(Role& role, const std::string& jpeg);
    StationeryChoice ChoiceOf(const Role& role) const;
    int PageOf(const Role& role) const;
    QString Tr(std::string_view key) const;

    Program& program_;
    ConfigurationWindow& window_;
    QWidget* page_;
    PageFiles page_files_;
    Role letterhead_;
    Role continuation_;
};

}  // namespace papyrion::ui
