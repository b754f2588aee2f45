// Pictures of the mail template editor and the stationery chooser in Dutch
// and English for docs/screenshots/. scripts/screenshots runs this under a
// virtual X display with a fixed font set and names the folder in
// PAPYRION_SCREENSHOT_DIR; without it the test does nothing.

#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/window_test_support.h"
#include "ui/configurationwindow.h"
#include "ui/program.h"
#include "ui/stationerychooser.h"
#include "ui/templateeditor.h"

namespace papyrion::ui {
namespace {

namespace fs = std::filesystem;
using namespace ::papyrion::ui::testing;

// Events run for 300 ms against a condition that never holds, so layout and painting can finish
// before a grab.
void Settle() {
    WaitFor([] { return false; }, std::chrono::milliseconds(300));
}

void Save(QWidget& window, const fs::path& file) {
    // The widget's rendering is grabbed, and each path is printed so the caller sees every file
    // made.
    ASSERT_TRUE(window.grab().save(QString::fromStdString(file.string()), "PNG")) << file;
    std::printf("%s\n", file.c_str());
}

// A press and a release at the centre of the row, the way a single click selects a line.
void ClickLine(QListWidget& list, int row) {
    const QPointF at = list.visualItemRect(list.item(row)).center();
    QWidget* viewport = list.viewport();
    QMouseEvent press(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, viewport->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &press);
    QApplication::sendEvent(viewport, &release);
}

TEST(WindowShots, TemplateEditorAndStationeryChooser) {
    const char* out = std::getenv("PAPYRION_SCREENSHOT_DIR");
    if (out == nullptr) GTEST_SKIP() << "PAPYRION_SCREENSHOT_DIR not set";
    // EnsureApplication is not used here, since it would force the offscreen platform.
    if (!QApplication::instance()) {
        // The platform the environment names: the script's X display.
        static int argc = 1;
        static char name[] = "papyrion_ui_tests";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
    const fs::path shared = PAPYRION_SHARED_DIR;
    // Each language gets its own round with a fresh data folder, settings file and program.
    for (const auto& [country, language] : {std::pair{"031", "nl"}, std::pair{"044", "en"}}) {
        DataFolder folder;
        folder.WriteSettings(std::string("[Run]\nSetUpStatus=1\nMiniofMaxi=n\n[Opties]\nCountry=") +
                             country + "\n");
        const fs::path sample = fs::path(PAPYRION_BIN_DIR) / "Sample_Letterhead.pdf";
        // The same sample serves as both stationery files.
        fs::copy_file(sample, folder.Dir() / "Briefpapier.pdf");
        fs::copy_file(sample, folder.Dir() / "Vervolgpapier.pdf");
        for (const char* name : {"coverletter.pdf", "template.pdf", "ClarityOCGs.pdf"}) {
            std::error_code missing;  // the shots do without the corpus
            // With the error_code overload, a missing corpus file is left out instead of throwing.
            fs::copy_file(shared / "corpus/stationery" / name, folder.Dir() / name, missing);
        }
        ProgramOptions options;
        // Every box is answered no.
        options.box_handler = [](BoxKind, const std::string&) { return false; };
        Program program(std::move(options));
        // The configuration window gets a fixed position, which the editor takes its geometry from
        // when it opens.
        program.Configuration().move(40, 40);

        TemplateEditor& editor = program.Editor();
        // The same pictures on every day.
        editor.SetClock([] { return LocalDateTime{2026, 12, 10, 9, 5, 7}; });
        editor.Open();
        Settle();
        Save(editor, fs::path(out) / (std::string("template-editor-") + language + ".png"));
        editor.hide();

        StationeryChooser& chooser = program.Chooser();
        QTimer::singleShot(0, &chooser, [&, language = language] {
            Settle();
            ClickLine(*chooser.findChild<QListWidget*>("Memo1"), 1);
            Settle();
            Save(chooser, fs::path(out) / (std::string("stationery-chooser-") + language + ".png"));
            chooser.findChild<QPushButton*>("Button4")->click();
        });
        chooser.Choose();
    }
}

}  // namespace
}  // namespace papyrion::ui
