#pragma once
// The processing tab (TabSheet4) of the configuration window: where outputs
// go (overwrite, archive folder), the mail group, the printer, what happens
// after processing, the office converter and the language.

#include <QObject>
#include <string>

#include "delivery/printing_printers.h"

class QListWidgetItem;
class QWidget;

namespace papyrion::ui {

class ConfigurationWindow;
class Program;

class ProcessingTab : public QObject {
  public:
    // Makes the tab's controls on `page` and binds them to the settings.
    ProcessingTab(QWidget& page, Program& program, ConfigurationWindow& window);

    // The tab of `window`, or null when it has none.
    static ProcessingTab* Of(const ConfigurationWindow& window);

    // After a load of the settings: the printer list with its preselection,
    // the language list with the current country, the archive folder label.
    void SettingsLoaded();

    // The printer list as it stands, for a print.
    PrinterChoice ChosenPrinter() const;

  private:
    void FillPrinterList();
    void FillLanguageList();
    void ChooseArchiveFolder();
    void LanguageClicked(QListWidgetItem* item);
    void Save();

    Program& program_;
    ConfigurationWindow& window_;
    QWidget& page_;
};

}  // namespace papyrion::ui
