#pragma once
// The manual tab (TabSheet2, "Hand bediening"): input files chosen by hand
// or dropped on the window, the input list, and the start of a run with its
// progress.

#include <QString>
#include <string>
#include <string_view>
#include <vector>

#include "processing/processingrun.h"

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QWidget;

namespace papyrion::ui {

class Program;
class ConfigurationWindow;

class ManualTab {
  public:
    ManualTab(Program& program, ConfigurationWindow& window, QWidget* page);

    // LB1 and the count in `nib` from the run's input list.
    void ShowInputs();
    // Paths dropped on the window: accepted files and the input files of
    // dropped folders join the list.
    void AddDropped(const std::vector<std::string>& paths);
    // The run's displays on this tab: PB1 and Button2's caption.
    RunDisplay Display();

  private:
    // The input dialog; adds what was chosen (at most 100 files).
    void ChooseInputs(std::string_view title_key);
    void RemoveSelected();
    void Start();
    QString Tr(std::string_view key) const;

    Program& program_;
    ConfigurationWindow& window_;
    QListWidget* lb1_ = nullptr;
    QLabel* nib_ = nullptr;
    QPushButton* button2_ = nullptr;
    QProgressBar* pb1_ = nullptr;
};

}  // namespace papyrion::ui
