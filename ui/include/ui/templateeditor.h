#pragma once
// The mail template editor (TForm3): the user's mail template of the
// current language as text, beside a preview of the message it gives.

#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "delivery/mailtemplate.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace papyrion::ui {

class Program;

class TemplateEditor : public QWidget {
  public:
    // Makes sure the user template exists (the system model from the
    // translation table becomes it when there is none).
    explicit TemplateEditor(Program& program);

    // Loads the user's template and shows the editor beside the
    // configuration window, non-modally. An editor already open is only
    // brought to the front: its unsaved text stays.
    void Open();

    // The template of the configuration window's language into the text;
    // the change counter starts again at 0 and the preview is refreshed.
    // A template that cannot be read is named in an error box and the
    // text stays as it was.
    void LoadUserTemplate();
    // Writes the text as the template and loads it again. A failure is
    // shown and the text stays; returns whether the template was written.
    bool SaveUserTemplate();
    // Replaces the text by the system model (an edit like any other).
    void LoadSystemModel();
    // Renders the text into the subject and body preview.
    void RefreshPreview();

    // Edits since the text was last loaded.
    int Changes() const { return changes_; }

    // The preview's clock (tests).
    void SetClock(LocalClock clock) { clock_ = std::move(clock); }

  protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    UserMailTemplate CurrentTemplate() const;
    std::vector<std::string> Lines() const;
    void SetLines(const std::vector<std::string>& lines);

    Program& program_;
    QLabel* label1_ = nullptr;
    QLabel* label2_ = nullptr;
    QLabel* label3_ = nullptr;
    QLabel* label4_ = nullptr;
    QPlainTextEdit* rich_edit1_ = nullptr;
    QPlainTextEdit* rich_edit2_ = nullptr;
    QPushButton* button1_ = nullptr;
    QPushButton* button2_ = nullptr;
    QPushButton* button3_ = nullptr;
    QPushButton* button4_ = nullptr;
    QPushButton* button6_ = nullptr;

    // The file loaded last: a save goes back to it, even when the language
    // has changed since.
    std::optional<UserMailTemplate> template_;
    MailPlaceholders placeholders_;
    std::vector<std::string> system_model_;
    std::string attachment_text_;
    std::string question_;
    LocalClock clock_ = LocalNow;
    int changes_ = 0;
    bool loading_ = false;
};

}  // namespace papyrion::ui
