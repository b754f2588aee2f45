#pragma once
// The mail template editor (TForm3).

#include <QWidget>

namespace papyrion::ui {

class Program;

class TemplateEditor : public QWidget {
  public:
    explicit TemplateEditor(Program& program);

    // Loads the user's template and shows the editor beside the
    // configuration window, non-modally.
    void Open();

  private:
    Program& program_;
};

}  // namespace papyrion::ui
