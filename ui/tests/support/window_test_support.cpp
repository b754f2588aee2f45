/*
 * Shared window-test plumbing: one QApplication, a temporary data folder that redirects the XDG
 * data and config variables for its lifetime, synthetic file drops, and a polling wait that keeps
 * events running. DataFolder saves the variables' old values before changing them. On destruction
 * it restores those values and then deletes the folder.
 */
#include "window_test_support.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QThread>
#include <QUrl>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace papyrion::ui::testing {

void EnsureApplication() {
    // An application made earlier, by this test or another one, is reused, since Qt allows only
    // one per process.
    if (QApplication::instance()) return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // These are static because QApplication keeps references to argc and argv for its whole life.
    static int argc = 1;
    static char name[] = "papyrion_ui_tests";
    static char* argv[] = {name, nullptr};
    // The application is never deleted; it lives until the test program ends.
    new QApplication(argc, argv);
}

DataFolder::DataFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "papyrion-ui-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so afterwards pattern holds the name of the created
    // folder.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
    root_ = pattern;
    // The old values are read before any setenv below, so the destructor can put them back.
    for (Variable& variable : variables_) {
        if (const char* old = std::getenv(variable.name)) variable.old = old;
    }
    std::filesystem::create_directories(Dir());
    setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
    // The log-in start entry goes here, never into the user's own folder.
    setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
}

DataFolder::~DataFolder() {
    for (const Variable& variable : variables_) {
        if (variable.old) {
            setenv(variable.name, variable.old->c_str(), 1);
        } else {
            unsetenv(variable.name);
        }
    }
    std::error_code ec;
    // The error_code overload keeps a failed cleanup from throwing out of the destructor.
    std::filesystem::remove_all(root_, ec);
}

void DataFolder::WriteSettings(const std::string& content) const {
    // This overwrites the whole file. Its folder must already exist, which the constructor
    // ensures.
    std::ofstream(SettingsFile()) << content;
}

std::filesystem::path DataFolder::AddPdf(const std::string& relative) const {
    const std::filesystem::path target = root_ / relative;
    std::filesystem::create_directories(target.parent_path());
    std::filesystem::copy_file(std::filesystem::path(PAPYRION_BIN_DIR) / "Sample_Letterhead.pdf",
                               target, std::filesystem::copy_options::overwrite_existing);
    return target;
}

bool DropFiles(QWidget* target, int x, const std::vector<std::filesystem::path>& files) {
    QMimeData mime;
    QList<QUrl> urls;
    for (const auto& file : files) urls << QUrl::fromLocalFile(QString::fromStdString(file));
    mime.setUrls(urls);
    // The drop height is fixed at 10; only x varies.
    const QPoint point(x, 10);
    QDragEnterEvent enter(point, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // No drop is sent when the enter was refused, just as a real drag would not drop there.
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(point), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return true;
}

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!done()) {
        // The deadline is checked only after done() fails, so a condition that holds at the
        // deadline still counts as met.
        if (std::chrono::steady_clock::now() > end) return false;
        // Events run for at most 20 ms per round, and the 2 ms pause that follows keeps the loop
        // from spinning.
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace papyrion::ui::testing
