/*
 * Supplies the platform defaults for the desktop services and a folder chooser. FillDefaults fills
 * only the services still left empty: a service set before the call stays, and the Linux browser
 * and log-in start, a CUPS printer directory, NoUpdateService and ChooseFolder fill the rest.
 */
#include "ui/desktopservices.h"

#include <QFile>
#include <QFileDialog>

#include "platform/loginstart_linux.h"
#include "platform/webbrowser_linux.h"

namespace papyrion::ui {

// Shows a dialog of folders only, opening at `current`; a cancelled dialog returns an empty
// string, which becomes nullopt.
std::optional<std::string> ChooseFolder(QWidget* parent, const std::string& current,
                                        const std::string& title) {
    const QString folder = QFileDialog::getExistingDirectory(parent, QString::fromStdString(title),
                                                             QString::fromStdString(current),
                                                             QFileDialog::ShowDirsOnly);
    if (folder.isEmpty()) return std::nullopt;
    // The chosen path in the file system's local encoding of names, not as UTF-16 text.
    return QFile::encodeName(folder).toStdString();
}

void DesktopServices::FillDefaults() {
    if (!browser) browser = std::make_shared<LinuxWebBrowser>();
    if (!login_start) login_start = std::make_shared<LinuxLoginStart>();
    if (!printers) printers = MakeCupsPrinterDirectory();
    if (!updates) updates = std::make_shared<NoUpdateService>();
    if (!choose_folder) choose_folder = ChooseFolder;
}

}  // namespace papyrion::ui
