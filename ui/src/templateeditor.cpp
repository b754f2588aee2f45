#include "ui/templateeditor.h"

#include "ui/program.h"

namespace papyrion::ui {

TemplateEditor::TemplateEditor(Program& program) : program_(program) {
    setObjectName(QStringLiteral("TForm3"));
}

void TemplateEditor::Open() { show(); }

}  // namespace papyrion::ui
