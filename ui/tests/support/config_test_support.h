#pragma once
// The configuration window's tests: a program in a private data folder with
// its boxes, file dialogs, prints and web pages recorded, and PDFs whose
// pages tell themselves apart by their width.

#include <gtest/gtest.h>

#include <QString>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/webbrowser_recording.h"
#include "support/window_test_support.h"
#include "ui/configurationwindow.h"
#include "ui/program.h"

class QListWidget;
class QWidget;

namespace papyrion::ui::testing {

// Page n of the PDFs below is 500 + 10 * n points wide.
inline constexpr double PageWidth(int page) { return 500.0 + 10.0 * page; }

// A PDF of `pages` pages at `file`, its folder made first.
std::filesystem::path WritePagesPdf(const std::filesystem::path& file, int pages);
// The width of the first page of a PDF, 0 when it does not open or has no page.
double FirstPageWidth(const std::filesystem::path& pdf);
// The number of pages, -1 when the file does not open.
int PageCount(const std::filesystem::path& pdf);

class ConfigWindowTest : public ::testing::Test {
  protected:
    void SetUp() override;

    // Starts the program with `settings` as its settings file.
    Program& Start(const std::string& settings);

    template <typename T = QWidget>
    T* Find(const char* name) {
        T* found = program_->Configuration().findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    void Click(const char* name);
    // At the widget's top left corner.
    void DoubleClick(QWidget* widget);
    // On a line of a list as the user sees it, or with row -1 below the lines.
    void DoubleClickRow(QListWidget* list, int row);
    QString Text(const char* name);
    // The window's page files: <run folder>/pages/<name>.
    std::filesystem::path PageFile(const std::string& name) const;
    SettingsModel& Settings() { return program_->State().Settings(); }

    DataFolder folder_;
    std::unique_ptr<Program> program_;
    std::shared_ptr<RecordingWebBrowser> browser_ = std::make_shared<RecordingWebBrowser>();
    std::vector<std::string> boxes_;
    bool answer_ = false;  // to every question
    std::vector<std::string> printed_;
    // What the next file dialogs answer, one entry a dialog; none: cancelled.
    std::vector<std::vector<std::string>> dialog_answers_;
    std::vector<std::string> dialog_titles_;
    std::vector<std::vector<std::string>> dialog_filters_;
};

}  // namespace papyrion::ui::testing
