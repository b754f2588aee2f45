// The configuration window's dependent controls: which of them show, the
// manual tabs, and the rules that tie controls of different tabs together.
// Controls are found by object name, whichever tab made them.

#include "controlstates.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTabWidget>
#include <filesystem>

#include "abouttab.h"
#include "core/restart.h"
#include "core/text_keys.h"
#include "delivery/printing_printers.h"
#include "platform/loginstart.h"
#include "processingtab.h"
#include "settingsbinding.h"
#include "ui/configurationwindow.h"
#include "ui/desktopservices.h"
#include "ui/dropwindow.h"
#include "ui/program.h"

namespace papyrion::ui {
namespace {

bool ArchiveFolderExists(const SettingsModel& settings) {
    std::error_code ec;
    return std::filesystem::is_directory(settings.ArchiveFolder(), ec);
}

}  // namespace

void ChooseOverwrite(SettingsModel& settings, int item) {
    settings.SetItemIndex(setting::kOverwriteInput, item);
    if (item == 1) settings.SetItemIndex(setting::kArchiveOutputs, 0);
}

void ChooseArchive(SettingsModel& settings, int item) {
    if (item == 1 && ArchiveFolderExists(settings)) {
        settings.SetItemIndex(setting::kArchiveOutputs, 1);
        settings.SetItemIndex(setting::kOverwriteInput, 0);
    } else {
        settings.SetItemIndex(setting::kArchiveOutputs, 0);
    }
}

void ChooseConverter(SettingsModel& settings, int item) {
    settings.SetValue(setting::kPdfConverter, item == 1 ? "MS" : item == 2 ? "OO" : "??");
}

void ApplyAlwaysOnTop(QWidget& drop_window, bool on_top) {
    if (drop_window.windowFlags().testFlag(Qt::WindowStaysOnTopHint) == on_top) return;
    // A new window flag hides the window; it comes back where it was.
    const bool visible = drop_window.isVisible();
    drop_window.setWindowFlag(Qt::WindowStaysOnTopHint, on_top);
    if (visible) drop_window.show();
}

void MatchLoginStart(LoginStart& login_start, bool wanted) {
    // Failures are not told: the setting stays as the user chose, and the
    // next load tries again. A wanted entry is always written anew: one in
    // place may name another copy of the program (a build tree the user has
    // since replaced by the installed program, or the other way round).
    if (wanted) {
        login_start.Enable(RunningExecutable());
    } else if (login_start.Enabled()) {
        login_start.Disable();
    }
}

void SetUpControlStates(ConfigurationWindow& window, Program& program) {
    SettingsModel& settings = program.State().Settings();
    for (const char* name : {"CheckBox4", "CheckBox44", "CheckBox444"}) {
        if (auto* box = window.findChild<QCheckBox*>(QString::fromLatin1(name))) {
            BindTick(box, settings, setting::kStayOnTop);
        }
    }
    for (const char* name : {"CheckBox5", "CheckBox55", "CheckBox555"}) {
        if (auto* box = window.findChild<QCheckBox*>(QString::fromLatin1(name))) {
            BindTick(box, settings, setting::kStartAtLogin);
            // The user's click, at once; a load of the settings matches the
            // entry in SettingsLoaded.
            QObject::connect(box, &QCheckBox::clicked, &window, [&program](bool checked) {
                MatchLoginStart(*program.Desktop().login_start, checked);
            });
        }
    }
    // Applied at once, before any save.
    OnSettingChanged(&window, settings, setting::kStayOnTop, [&program, &settings] {
        ApplyAlwaysOnTop(program.Drop(), settings.Checked(setting::kStayOnTop));
    });
    OnSettingChanged(&window, settings, setting::kShowManualInput,
                     [&window] { window.RefreshManualTabs(); });
}

void SettingsLoaded(ConfigurationWindow& window, Program& program) {
    if (ProcessingTab* tab = ProcessingTab::Of(window)) tab->SettingsLoaded();
    if (AboutTab* tab = AboutTab::Of(window)) tab->SettingsLoaded();
    const SettingsModel& settings = program.State().Settings();
    ApplyAlwaysOnTop(program.Drop(), settings.Checked(setting::kStayOnTop));
    // The entry may have been removed or left behind outside the program.
    MatchLoginStart(*program.Desktop().login_start, settings.Checked(setting::kStartAtLogin));
    window.RefreshControlStates();
    window.RefreshManualTabs();
}

void ConfigurationWindow::RefreshControlStates() {
    SettingsModel& settings = program_.State().Settings();
    const auto show = [this](const char* name, bool visible) {
        if (auto* control = findChild<QWidget*>(QString::fromLatin1(name))) {
            control->setVisible(visible);
        }
    };

    if (auto* label = findChild<QLabel*>(QStringLiteral("Label73"))) {
        label->hide();
        const auto* printers = findChild<QComboBox*>(QStringLiteral("cboPrinter"));
        if (printers && printers->currentIndex() >= 0 &&
            printers->currentText() == program_.Tr(text::kDefaultPrinter)) {
            const std::string device = ReadDefaultPrinterDevice(*program_.Desktop().printers);
            label->setText(QString::fromStdString(DefaultPrinterName(device)));
            label->show();
        }
    }

    const int letterhead = settings.ItemIndex(setting::kLetterheadMode);
    const int continuation = settings.ItemIndex(setting::kContinuationMode);
    show("Edit3", letterhead == 3);
    show("Edit5", continuation == 3);
    show("Image1", letterhead != 0);
    show("Label20", letterhead != 0);
    show("Image2", continuation != 0);
    show("Label40", continuation != 0);

    const int archive = settings.ItemIndex(setting::kArchiveOutputs);
    if (archive == 0) {
        show("Label23", true);
        show("ComboBox4", true);
    } else if (archive == 1 && ArchiveFolderExists(settings)) {
        show("Button23", true);
        show("ComboBox4", false);
        settings.SetItemIndex(setting::kOverwriteInput, 0);
        show("Label23", false);
    }

    show("Button8", settings.ItemIndex(setting::kUseMailTemplate) == 0);
    program_.Drop().ApplyIconState();
}

void ConfigurationWindow::RefreshManualTabs() {
    auto* tabs = findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    if (!tabs) return;
    const bool on = program_.State().Settings().Checked(setting::kShowManualInput);
    struct ManualPage {
        const char* name;
        std::string_view caption_key;
    };
    for (const ManualPage& tab :
         {ManualPage{"TabSheet2", "f1tab5"}, ManualPage{"TabSheet5", "f1tab6"}}) {
        const int index = tabs->indexOf(tabs->findChild<QWidget*>(QString::fromLatin1(tab.name)));
        if (index < 0) continue;
        tabs->setTabVisible(index, on);
        tabs->setTabText(index, on ? program_.Tr(tab.caption_key) : QString());
    }
}

}  // namespace papyrion::ui
