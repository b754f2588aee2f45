#pragma once
// The configuration window (TForm1): five tabs in the page control
// PageControl1 (stationery, processing settings, about, manual input,
// preview). It owns the run's input list and action code (through the
// program's run), the "Minimaliseeer" strip, and its close steps.

#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "processing/processingrun.h"

class QCheckBox;
class QTabWidget;

namespace papyrion::ui {

class Program;
class StationeryTab;
class ManualTab;
class PreviewTab;

class ConfigurationWindow : public QWidget {
  public:
    // Runs the creation steps; an error is shown and ends them there.
    explicit ConfigurationWindow(Program& program);
    ~ConfigurationWindow() override;

    // Runs the processing run over the input list, once: a call from an
    // event handled during the run returns at once. An error that ends the
    // run is shown with the entries it left, which are then taken off the
    // list rather than tried again. Then the outputs are listed and the
    // first one becomes the preview file.
    void ProcessInputs();
    bool Running() const { return running_; }

    void SetActionCode(const std::string& code);

    // Which dependent controls show, from the current settings (printer
    // label, range fields, thumbnails, archive and overwrite, template button).
    void RefreshControlStates();
    // Shows the manual tabs ("Hand bediening", "Preview") with their captions
    // while CheckBox6 is ticked, hides them with empty captions otherwise.
    void RefreshManualTabs();
    // Names every setting the last load could not read, in one error box.
    void ShowSettingProblems();
    // The stationery tab's counts, navigators, thumbnails and page files.
    void RefreshStationeryTab();

    // Tabs by object name: "TabSheet3" (house style), "TabSheet4" (processing
    // settings), "TabSheet6" (about), "TabSheet2" (manual), "TabSheet5" (preview).
    void SetActiveTab(const char* name);
    // SetActiveTab for a caller that shows the window for a purpose (the
    // set-up icon's stationery tab, a preview drop's Preview tab): the next
    // showing keeps that tab instead of the remembered one.
    void RequestTab(const char* name);

    // The smallest size outside the strip: every tab caption without scroll
    // arrows, and the height the Preview tab keeps.
    QSize MinimumSize() const { return minimum_; }

    StationeryTab& Stationery() { return *stationery_; }
    ManualTab& Manual() { return *manual_; }
    PreviewTab& Preview() { return *preview_; }
    // The run's displays in this window (progress, Button2, Label30).
    RunDisplay Display();

    // While a drop is processed with "Minimaliseeer" ticked: a thin strip
    // over the drop window; Restore puts the window back as it was.
    bool ShrinkWhileProcessing() const;
    void ShowAsStrip(const QRect& drop_window);
    void RestoreFromStrip();

    // Close steps when no run is going on; during a run they wait for its end.
    bool ClosePending() const { return close_pending_; }

  protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void Create();
    void Activate();
    void StartUpdateCheck();
    void TabChanged();

    Program& program_;
    QTabWidget* tabs_ = nullptr;
    std::unique_ptr<StationeryTab> stationery_;
    std::unique_ptr<ManualTab> manual_;
    PreviewTab* preview_ = nullptr;  // a child of its page
    QRect before_strip_;
    bool strip_ = false;
    bool running_ = false;
    bool close_pending_ = false;
    int remembered_tab_ = 0;
    int requested_tab_ = -1;      // none
    bool fresh_showing_ = false;  // shown, not yet activated since
    QSize minimum_;
};

}  // namespace papyrion::ui
