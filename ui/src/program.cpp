#include "ui/program.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "core/restart.h"
#include "delivery/printing.h"
#include "processingtab.h"
#include "stationerytab.h"
#include "ui/configurationwindow.h"
#include "ui/dropwindow.h"
#include "ui/startupwindow.h"
#include "ui/stationerychooser.h"
#include "ui/templateeditor.h"
#include "ui/webfunctions.h"

namespace papyrion::ui {

Program::Program(ProgramOptions options) : options_(std::move(options)) {
    QGuiApplication::setApplicationDisplayName(
        QString::fromUtf8(kApplicationTitle.data(), kApplicationTitle.size()));
    QApplication::setQuitOnLastWindowClosed(false);
    if (options_.box_handler) ui_.SetBoxHandler(options_.box_handler);
    // Label69 and the installer state come from the web functions (TForm4).
    if (!options_.desktop.updates)
        options_.desktop.updates = std::make_shared<WebUpdateService>(*this);
    options_.desktop.FillDefaults();
    RunHooks hooks = options_.hooks;
    hooks.translate = [this](std::string_view keyword) {
        return table_ ? table_->Translate(keyword) : std::string(kMissingText);
    };
    state_ = std::make_unique<RunState>(ProgramFolder(), hooks);
    state_->SetCommandLine(options_.arguments);

    drop_ = std::make_unique<DropWindow>(*this);
    if (!table_) LoadTable();  // the drop window's creation stopped before its texts
    web_functions_ = std::make_unique<WebFunctions>(
        *this, options_.desktop.browser, options_.package_installer, options_.http_client);
    config_ = std::make_unique<ConfigurationWindow>(*this);
    template_editor_ = std::make_unique<TemplateEditor>(*this);
    startup_ = std::make_unique<StartupDialog>(*this);
    // "Nu downloaden" stored the first file as the letterhead: the tab takes
    // it into use from its first page.
    startup_->on_letterhead = [this](const std::string&) {
        config_->Stationery().ChooseLetterhead();
    };
    stationery_chooser_ = std::make_unique<StationeryChooser>(*this);
    RunWiringOptions wiring = options_.wiring;
    wiring.print_pdf_file = [this](const std::string& path) { return PrintFile(path); };
    if (wiring.search_path.empty()) {
        if (const char* path = std::getenv("PATH")) wiring.search_path = path;
    }
    wiring.display = config_->Display();
    assembly_ = std::make_unique<RunAssembly>(*state_, *table_, ui_, wiring);
}

Program::~Program() { End(); }

QDialog& Program::StartupWindow() { return *startup_; }

bool Program::PrintFile(const std::string& path) {
    if (options_.wiring.print_pdf_file) return options_.wiring.print_pdf_file(path);
    // The printer the list shows now, whatever it showed at the last print.
    const ProcessingTab* tab = config_ ? ProcessingTab::Of(*config_) : nullptr;
    const PrinterChoice choice = tab ? tab->ChosenPrinter() : PrinterChoice{};
    PrintSetup setup{ui_, *options_.desktop.printers, choice};
    return PrintPdfFile(path, setup);
}

void Program::LoadTable() {
    SettingsModel& settings = state_->Settings();
    if (settings.DropWindowCountry().empty()) settings.LoadDropWindowCountry();
    table_ = std::make_unique<TranslationTable>(
        state_->ProgramFolder(), settings.DropWindowCountry(), ui_,
        [&settings](const std::string& code) { settings.StoreDropWindowCountry(code); });
    table_->Load();
}

QString Program::Tr(std::string_view keyword) {
    if (!table_) return QString::fromUtf8(kMissingText.data(), kMissingText.size());
    return QString::fromStdString(table_->Translate(keyword));
}

void Program::ShowStartupWindow() {
    if (options_.show_startup_window) {
        options_.show_startup_window(*startup_);
    } else {
        startup_->exec();
    }
}

void Program::Show() {
    drop_->show();
    // Without a window manager nothing activates the window; the first
    // activation (set-up window, command-line files) must come all the same.
    QTimer::singleShot(0, drop_.get(), [this] {
        if (drop_->Activations() == 0) drop_->Activate();
    });
}

int Program::Exec() {
    Show();
    const int code = QApplication::exec();
    const bool restart = restart_requested_;
    End();
    if (restart) {
        try {
            if (options_.start_again) {
                options_.start_again();
            } else {
                RestartProgram(RunningExecutable(), [] {});
            }
        } catch (const std::exception& error) {
            std::fprintf(stderr, "papyrion: %s\n", error.what());
            return 1;
        }
    }
    return code;
}

bool Program::Busy() const {
    // Also asked while the windows are still being made (a box of a
    // creation step lets events run).
    return (config_ && config_->Running()) || (drop_ && drop_->Processing()) ||
           (assembly_ && assembly_->Run().Running());
}

void Program::AfterRun() {
    QTimer::singleShot(0, drop_.get(), [this] { drop_->ProcessDrops(); });
    QTimer::singleShot(0, drop_.get(), [this] { FinishDeferred(); });
}

void Program::FinishDeferred() {
    if (Busy()) return;  // the run's end comes back here
    if (config_->ClosePending()) config_->close();
    if (restart_requested_) {
        Quit();
        return;
    }
    if (drop_->ClosePending()) drop_->close();
}

void Program::Quit() {
    quit_requested_ = true;
    // Not quit(): that would close every window again, running close steps
    // a restart must skip.
    QCoreApplication::exit(0);
}

void Program::Restart() {
    restart_requested_ = true;
    if (!Busy()) Quit();
}

void Program::End() {
    if (ended_) return;
    ended_ = true;
    if (assembly_)
        for (const std::string& path : assembly_->Mailed().Entries())
            state_->TempFiles().Remove(path);
    state_->EndProgram(ui_);
}

}  // namespace papyrion::ui
