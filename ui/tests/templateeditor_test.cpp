// The mail template editor offscreen: the template it makes, loads and
// saves, its preview, and closing with and without saving.

#include "ui/templateeditor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/text_keys.h"
#include "support/window_test_support.h"
#include "ui/configurationwindow.h"
#include "ui/program.h"

namespace papyrion::ui {
namespace {

namespace fs = std::filesystem;
using namespace ::papyrion::ui::testing;

// Each test gets a fresh program in its own data folder. Boxes are recorded with their kind, and
// the editor's controls are reached by object name.
class TemplateEditorTest : public ::testing::Test {
  protected:
    void SetUp() override { EnsureApplication(); }

    // The caller owns the returned program. Resetting it and calling Start again gives a second
    // start on the same folder.
    std::unique_ptr<Program> Start(const std::string& country = "031") {
        folder_.WriteSettings("[Run]\nSetUpStatus=1\nMiniofMaxi=n\n[Opties]\nCountry=" + country +
                              "\n");
        ProgramOptions options;
        options.hooks.sleep = [](std::chrono::milliseconds) {};
        options.box_handler = [this](BoxKind kind, const std::string& text) {
            // Questions are prefixed "ask:" and every other box kind "box:", so tests can check
            // which kind was shown.
            boxes_.push_back((kind == BoxKind::kQuestion ? "ask: " : "box: ") + text);
            return answer_;
        };
        auto program = std::make_unique<Program>(std::move(options));
        // A fixed clock makes the date and time fields known: 10-12-2026 and 09:05:07.
        program->Editor().SetClock([] { return LocalDateTime{2026, 12, 10, 9, 5, 7}; });
        return program;
    }
    fs::path Template(const std::string& country = "031") const {
        // There is one template file per country code, for example Email_user044.txt for 044.
        return folder_.Dir() / ("Email_user" + country + ".txt");
    }
    template <typename T>
    static T* Control(TemplateEditor& editor, const char* name) {
        auto* control = editor.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    static void Click(TemplateEditor& editor, const char* button) {
        Control<QPushButton>(editor, button)->click();
    }
    static void Type(TemplateEditor& editor, const QString& text) {
        auto* edit = Control<QPlainTextEdit>(editor, "RichEdit1");
        // Typing appends at the end, after whatever text is already there.
        edit->moveCursor(QTextCursor::End);
        edit->insertPlainText(text);
    }
    static std::string Text(TemplateEditor& editor) {
        return Control<QPlainTextEdit>(editor, "RichEdit1")->toPlainText().toStdString();
    }

    DataFolder folder_;
    std::vector<std::string> boxes_;
    bool answer_ = false;
};

TEST_F(TemplateEditorTest, FirstStartWritesTheTwentyModelLinesOfTheLanguage) {
    ASSERT_FALSE(fs::exists(Template()));
    auto program = Start("031");
    std::string expected;
    // Each model line is translated, a line of just * is written as a single space, and every line
    // ends in CRLF.
    for (int i = 1; i <= text::kSystemMailModelLines; ++i) {
        std::string line = program->Table().Translate(text::SystemMailModelLine(i));
        expected += (line == "*" ? " " : line) + "\r\n";
    }
    EXPECT_EQ(ReadFile(Template()), expected);
    // This proves the Dutch table was used, rather than only that the file matches the loop's own
    // output.
    EXPECT_NE(expected.find("SUBJECT: Document van :DATUM:"), std::string::npos);

    // An existing template is the user's: a later start leaves it alone.
    program.reset();
    // An empty file still counts as existing, so the second start must neither refill it nor show
    // a box.
    fs::resize_file(Template(), 0);
    program = Start("031");
    EXPECT_EQ(ReadFile(Template()), "");
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(TemplateEditorTest, OpensWithTheTemplateAndItsPreviewOverTheConfigurationWindow) {
    auto program = Start("044");
    {
        // The file is written in binary mode so the CRLF endings reach it unchanged.
        std::ofstream(Template("044"), std::ios::binary)
            << "TO: jan@x.nl\r\nSUBJECT: Invoice :DATE:\r\n// note:BR:hidden\r\n"
               "See :ATTACHMENT:.:BR:Bye\r\n\r\n";
    }
    program->Configuration().setGeometry(120, 80, 640, 480);
    TemplateEditor& editor = program->Editor();
    editor.Open();
    EXPECT_TRUE(editor.isVisible());
    // The editor takes the configuration window's geometry.
    EXPECT_EQ(editor.geometry(), QRect(120, 80, 640, 480));
    EXPECT_EQ(editor.windowTitle(), program->Tr("f3title1"));
    EXPECT_EQ(editor.Changes(), 0);  // loading is no edit
    // The editor shows LF line endings where the file has CRLF.
    EXPECT_EQ(Text(editor),
              "TO: jan@x.nl\nSUBJECT: Invoice :DATE:\n// note:BR:hidden\nSee "
              ":ATTACHMENT:.:BR:Bye\n\n");
    // Label4 shows the subject with :DATE: filled in from the fixed clock.
    EXPECT_EQ(Control<QLabel>(editor, "Label4")->text().toStdString(), "Invoice 10-12-2026");
    // The preview drops the TO, SUBJECT and // lines, turns :BR: into a line break, and replaces
    // :ATTACHMENT: with a description.
    EXPECT_EQ(Control<QPlainTextEdit>(editor, "RichEdit2")->toPlainText().toStdString(),
              "See  the name of the attachment made .\nBye\n");

    // Edits show in the preview when asked for.
    Type(editor, "On :TIME:");
    EXPECT_EQ(editor.Changes(), 1);
    // Button3 refreshes the preview, and :TIME: becomes 09:05:07 from the fixed clock.
    Click(editor, "Button3");
    EXPECT_EQ(Control<QPlainTextEdit>(editor, "RichEdit2")->toPlainText().toStdString(),
              "See  the name of the attachment made .\nBye\n\nOn 09:05:07");
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(TemplateEditorTest, ActivationAndOpeningAgainKeepUnsavedText) {
    auto program = Start();
    TemplateEditor& editor = program->Editor();
    editor.Open();
    Type(editor, "nog niet bewaard");
    // Another window in front, then the editor again.
    program->Configuration().show();
    // Moving the active window away and back must not reload the file over the typed text.
    QApplication::setActiveWindow(&program->Configuration());
    QApplication::setActiveWindow(&editor);
    ASSERT_TRUE(editor.isActiveWindow());
    // A second Open while the editor is still open keeps the unsaved edit.
    editor.Open();
    EXPECT_NE(Text(editor).find("nog niet bewaard"), std::string::npos);
    EXPECT_GT(editor.Changes(), 0);

    // Button2 loads the file on purpose, and that is no edit.
    Click(editor, "Button2");
    EXPECT_EQ(Text(editor).find("nog niet bewaard"), std::string::npos);
    EXPECT_EQ(editor.Changes(), 0);
    // The system model is an edit like any other.
    Click(editor, "Button6");
    EXPECT_GT(editor.Changes(), 0);
}

TEST_F(TemplateEditorTest, ClosingWithNoLeavesTheFileAsItWasAndSaveWritesIt) {
    auto program = Start();
    const std::string before = ReadFile(Template());
    TemplateEditor& editor = program->Editor();
    // Closing switches the configuration window to TabSheet4, even though TabSheet3 was active.
    program->Configuration().SetActiveTab("TabSheet3");
    editor.Open();
    Type(editor, "weg ermee");
    answer_ = false;
    // Button4 closes the editor, and with answer_ false the question about saving is declined.
    Click(editor, "Button4");
    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(boxes_, std::vector<std::string>{"ask: " + program->Tr("Emailchinp").toStdString()});
    EXPECT_EQ(ReadFile(Template()), before);
    EXPECT_EQ(program->Configuration()
                  .findChild<QTabWidget*>("PageControl1")
                  ->currentWidget()
                  ->objectName(),
              "TabSheet4");

    // Opened again, the file's text is back; Button1 saves and closes
    // without a question.
    boxes_.clear();
    editor.Open();
    EXPECT_EQ(Text(editor).find("weg ermee"), std::string::npos);
    Control<QPlainTextEdit>(editor, "RichEdit1")->setPlainText("SUBJECT: kort\n\nregel");
    Click(editor, "Button1");
    EXPECT_FALSE(editor.isVisible());
    EXPECT_TRUE(boxes_.empty());
    // The text is saved with CRLF endings, and a final line ending is added.
    EXPECT_EQ(ReadFile(Template()), "SUBJECT: kort\r\n\r\nregel\r\n");
}

TEST_F(TemplateEditorTest, AFailedSaveKeepsTheEditorOpenWithTheText) {
    auto program = Start();
    TemplateEditor& editor = program->Editor();
    editor.Open();
    Type(editor, "belangrijk");
    const std::string typed = Text(editor);
    // The folder is gone and a file has its name: nothing can be written there.
    const fs::path away = folder_.Dir().string() + "-away";
    // Moving the folder away and putting a plain file at its path makes writing the template fail.
    fs::rename(folder_.Dir(), away);
    { std::ofstream(folder_.Dir()) << "no folder"; }

    // Answering yes to the save question makes close try to save, and that save fails.
    answer_ = true;
    editor.close();
    // A failed save cancels the close.
    EXPECT_TRUE(editor.isVisible());
    ASSERT_EQ(boxes_.size(), 2u);
    EXPECT_EQ(boxes_[0], "ask: " + program->Tr("Emailchinp").toStdString());
    EXPECT_NE(boxes_[1].find("box: Unable to write " + Template().string()), std::string::npos);
    EXPECT_EQ(Text(editor), typed);
    // Button1 fails in the same way while the folder path is blocked.
    Click(editor, "Button1");
    EXPECT_TRUE(editor.isVisible());
    EXPECT_EQ(Text(editor), typed);

    // With the folder back in place, the same text saves and the editor closes.
    fs::remove(folder_.Dir());
    fs::rename(away, folder_.Dir());
    boxes_.clear();
    Click(editor, "Button1");
    EXPECT_FALSE(editor.isVisible());
    EXPECT_TRUE(boxes_.empty());
    EXPECT_NE(ReadFile(Template()).find("belangrijk\r\n"), std::string::npos);
}

}  // namespace
}  // namespace papyrion::ui
