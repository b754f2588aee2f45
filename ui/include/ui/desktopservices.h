#pragma once
// The desktop services the configuration window reaches through: the web
// browser, starting with the log-in, the printers, the update status and the
// folder chooser. The program fills what is left empty with the real ones;
// tests put recording doubles in.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "delivery/printing_printers.h"
#include "platform/loginstart.h"
#include "platform/webbrowser.h"
#include "ui/updateservice.h"

class QWidget;

namespace papyrion::ui {

// Asks for a folder, starting at `current`, under `title`; nothing when the
// user cancels.
using ChooseFolderFn = std::function<std::optional<std::string>(
    QWidget* parent, const std::string& current, const std::string& title)>;

// The platform's folder chooser.
std::optional<std::string> ChooseFolder(QWidget* parent, const std::string& current,
                                        const std::string& title);

struct DesktopServices {
    std::shared_ptr<WebBrowser> browser;
    std::shared_ptr<LoginStart> login_start;
    std::shared_ptr<PrinterDirectory> printers;
    std::shared_ptr<UpdateService> updates;
    ChooseFolderFn choose_folder;

    // The real service for every one left empty.
    void FillDefaults();
};

}  // namespace papyrion::ui
