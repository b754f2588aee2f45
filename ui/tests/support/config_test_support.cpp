/*
 * Helpers for the configuration window tests. They write PDFs whose pages differ in width, read
 * back the first page's width and the page count through the PDF engine, and start a Program whose
 * boxes, prints, browser and file dialogs feed the fixture's recording fields. Start must run
 * before Find, Click, Text or PageFile, because those dereference program_. File dialogs take
 * their answers from dialog_answers_ in order, one entry per dialog.
 */
#include "config_test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QWidget>

#include "pdfengine/pdfengine.h"

namespace papyrion::ui::testing {

namespace fs = std::filesystem;

fs::path WritePagesPdf(const fs::path& file, int pages) {
    fs::create_directories(file.parent_path());
    pdf::PdfEngine engine;
    engine.CreateDocument();
    // Only pages - 1 pages are appended, because the loop below treats page 1 as already present
    // after CreateDocument. With pages of 1 or less nothing is appended.
    if (pages > 1) engine.AppendPages(pages - 1);
    for (int page = 1; page <= pages; ++page) {
        engine.UsePage(page);
        // The width comes from PageWidth: page 3, for example, is 500 + 10 * 3 = 530 points wide.
        // The height is 800 for every page.
        engine.SetPageSize(PageWidth(page), 800);
        // The text PAGE-n at 50,700 lets a reader also tell the pages apart by their content.
        engine.PlaceText(50, 700, "PAGE-" + std::to_string(page));
    }
    // SaveFile reports success as 1. A failure is only an EXPECT, so the test goes on and the path
    // is still returned.
    EXPECT_EQ(engine.SaveFile(file.string()), 1) << file;
    return file;
}

double FirstPageWidth(const fs::path& pdf) {
    pdf::PdfEngine engine;
    // Both a file that does not open and a file with no pages give 0, so a caller cannot tell
    // these cases apart.
    if (engine.OpenFile(pdf.string()) != 1 || engine.CountPages() < 1) return 0;
    engine.UsePage(1);
    return engine.GetPageWidth();
}

int PageCount(const fs::path& pdf) {
    pdf::PdfEngine engine;
    return engine.OpenFile(pdf.string()) == 1 ? engine.CountPages() : -1;
}

void ConfigWindowTest::SetUp() { EnsureApplication(); }

Program& ConfigWindowTest::Start(const std::string& settings) {
    folder_.WriteSettings(settings);
    ProgramOptions options;
    // Sleeps are made no-ops, so waits inside the program cost no test time.
    options.hooks.sleep = [](std::chrono::milliseconds) {};
    options.box_handler = [this](BoxKind, const std::string& text) {
        boxes_.push_back(text);
        // Every box, question or not, gets the value answer_ holds at the moment the box is shown.
        return answer_;
    };
    options.wiring.print_pdf_file = [this](const std::string& path) {
        printed_.push_back(path);
        // Printing only records the path and reports success; nothing reaches a printer.
        return true;
    };
    options.desktop.browser = browser_;
    program_ = std::make_unique<Program>(std::move(options));
    program_->Ui().SetFileDialogHandler([this](const FileRequest& request) {
        dialog_titles_.push_back(request.title);
        dialog_filters_.push_back(request.filters);
        // Answers are used first in, first out. Once they run out, each further dialog gets an
        // empty list.
        if (dialog_answers_.empty()) return std::vector<std::string>{};
        std::vector<std::string> answer = dialog_answers_.front();
        dialog_answers_.erase(dialog_answers_.begin());
        return answer;
    });
    return *program_;
}

void ConfigWindowTest::Click(const char* name) {
    auto* button = Find<QAbstractButton>(name);
    ASSERT_NE(button, nullptr);
    button->click();
}

void ConfigWindowTest::DoubleClick(QWidget* widget) {
    const QPointF at(2, 2);
    // A lone double-click event, with no press or release before it, at point 2,2 in widget
    // coordinates.
    QMouseEvent press(QEvent::MouseButtonDblClick, at, widget->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
}

void ConfigWindowTest::DoubleClickRow(QListWidget* list, int row) {
    // Row -1 aims 2 pixels above the viewport's bottom edge. Otherwise the point is the centre of
    // the row's visible rectangle.
    const QPointF at = row < 0 ? QPointF(2, list->viewport()->height() - 2)
                               : QPointF(list->visualItemRect(list->item(row)).center());
    // Press, release, double-click, release is the sequence a real double-click delivers, so views
    // that act on press or release also see it.
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                    QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, list->viewport()->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &event);
    }
}

QString ConfigWindowTest::Text(const char* name) {
    QWidget* widget = Find(name);
    // Labels and buttons give their text. Any other widget, or a name that was not found, gives an
    // empty string.
    if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text();
    return {};
}

fs::path ConfigWindowTest::PageFile(const std::string& name) const {
    // The path depends on the run's temporary folder, so Start must come first.
    return fs::path(program_->State().RunTempDir()) / "pages" / name;
}

}  // namespace papyrion::ui::testing
