/*
 * Shows a window for editing the user's mail template, with the input text on the left and a
 * read-only preview with its subject on the right. The template object comes from CurrentTemplate,
 * which builds it from the state folder, the country-code setting and the program's model file,
 * and Open rebuilds it each time. changes_ counts edits to the input; loading_ keeps text set by
 * the code from counting, and LoadUserTemplate resets the count. Closing with a nonzero count asks
 * whether to save, and a failing save keeps the window open.
 */
#include "ui/templateeditor.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

#include "core/settings_keys.h"
#include "iconwidget.h"
#include "ui/configurationwindow.h"
#include "ui/dropwindow.h"
#include "ui/program.h"

namespace papyrion::ui {
namespace {

// Passes the explicit size, so the whole std::string is converted, embedded zero bytes included.
QString FromUtf8(const std::string& text) { return QString::fromUtf8(text.data(), text.size()); }

}  // namespace

TemplateEditor::TemplateEditor(Program& program) : QWidget(nullptr, Qt::Window), program_(program) {
    setObjectName(QStringLiteral("TForm3"));
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(panel);

    const auto label = [panel](const char* name) {
        auto* l = new QLabel(panel);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    const auto button = [panel](const char* name) {
        auto* b = new QPushButton(panel);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    label2_ = label("Label2");
    rich_edit1_ = new QPlainTextEdit(panel);
    rich_edit1_->setObjectName(QStringLiteral("RichEdit1"));
    rich_edit1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    button2_ = button("Button2");
    button6_ = button("Button6");
    label3_ = label("Label3");
    button3_ = button("Button3");
    label1_ = label("Label1");
    label4_ = label("Label4");
    label4_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    rich_edit2_ = new QPlainTextEdit(panel);
    rich_edit2_->setObjectName(QStringLiteral("RichEdit2"));
    rich_edit2_->setReadOnly(true);
    rich_edit2_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* image1 = new IconWidget(panel, "Image1",
                                  QString::fromStdString(program_.State().ProgramFolder()) +
                                      QStringLiteral("icons/mail.svg"));
    image1->setFixedSize(40, 40);
    button1_ = button("Button1");
    button4_ = button("Button4");
    // Designed outside the visible area, without an action.
    auto* button5 = button("Button5");
    button5->hide();

    auto* grid = new QGridLayout(panel);
    grid->addWidget(label2_, 0, 0);
    grid->addWidget(rich_edit1_, 1, 0, 2, 1);
    auto* input_buttons = new QHBoxLayout;
    input_buttons->addWidget(button2_);
    input_buttons->addWidget(button6_);
    input_buttons->addStretch();
    grid->addLayout(input_buttons, 3, 0);
    grid->addWidget(label3_, 0, 1);
    auto* subject = new QHBoxLayout;
    subject->addWidget(label1_);
    subject->addWidget(label4_, 1);
    grid->addLayout(subject, 1, 1);
    grid->addWidget(rich_edit2_, 2, 1);
    auto* preview_buttons = new QHBoxLayout;
    preview_buttons->addWidget(button3_);
    preview_buttons->addStretch();
    grid->addLayout(preview_buttons, 3, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(image1);
    bottom->addStretch();
    bottom->addWidget(button1_);
    bottom->addWidget(button4_);
    grid->addLayout(bottom, 4, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(2, 1);
    resize(580, 455);

    // Each text change counts as an edit unless the code filling the field has set loading_.
    connect(rich_edit1_, &QPlainTextEdit::textChanged, this, [this] {
        if (!loading_) ++changes_;
    });
    connect(button2_, &QPushButton::clicked, this, [this] { LoadUserTemplate(); });
    connect(button3_, &QPushButton::clicked, this, [this] { RefreshPreview(); });
    connect(button6_, &QPushButton::clicked, this, [this] { LoadSystemModel(); });
    // The window closes only when the save succeeded; on failure the error has been shown and the
    // edits stay.
    connect(button1_, &QPushButton::clicked, this, [this] {
        if (SaveUserTemplate()) close();
    });
    connect(button4_, &QPushButton::clicked, this, [this] { close(); });

    setWindowIcon(program_.Drop().windowIcon());
    setWindowTitle(program_.Tr("f3title1"));
    label2_->setText(program_.Tr("f3title2"));
    label3_->setText(program_.Tr("f3title3"));
    label1_->setText(program_.Tr("Onderwerp"));
    button2_->setText(program_.Tr("Haal_invoer_op"));
    button6_->setText(program_.Tr("Haal_sysmodel_op"));
    button3_->setText(program_.Tr("Ververs_resultaat"));
    button1_->setText(program_.Tr("knpinstops"));
    button4_->setText(program_.Tr("Knpsluiten"));
    // Kept as std::string because they feed the yes/no question and the preview's attachment name.
    question_ = program_.Tr("Emailchinp").toStdString();
    attachment_text_ = program_.Tr("f3bijlagenaam").toStdString();

    // The placeholders and the system model both come from the program's translation table.
    const TranslateFn translate = [this](std::string_view keyword) {
        return program_.Table().Translate(keyword);
    };
    placeholders_ = MailPlaceholders::FromTranslations(translate);
    system_model_ = SystemMailModel(translate);
    // The input starts with the system model and its preview. LoadSystemModel counts that as an
    // edit, so changes_ is zeroed at the end. Only Open loads the user template.
    LoadSystemModel();
    RefreshPreview();
    template_ = CurrentTemplate();
    try {
        // A failing creation only shows the error; the editor can still be used.
        template_->CreateWhenMissing(system_model_);
    } catch (const std::exception& error) {
        program_.Ui().ShowError(error.what());
    }
    changes_ = 0;
}

// Built anew on each call, so a changed state folder or country code takes effect on the next Open
// or load.
UserMailTemplate TemplateEditor::CurrentTemplate() const {
    const RunState& state = program_.State();
    return UserMailTemplate(
        UserTemplatePath(state.Dir(), state.Settings().Value(setting::kCountryCode)),
        std::filesystem::path(state.ProgramFolder()) / kMailModelFileName);
}

// An editor already shown is only raised, which keeps unsaved edits. Otherwise it takes the
// configuration window's geometry and reloads the template from file.
void TemplateEditor::Open() {
    if (isVisible()) {
        raise();
        activateWindow();
        return;
    }
    setGeometry(program_.Configuration().geometry());
    template_ = CurrentTemplate();
    LoadUserTemplate();
    show();
    raise();
    activateWindow();
}

void TemplateEditor::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Over the configuration window, whose place the user knows. The text
    // is not reloaded here: a box of our own or a return from another
    // program activates the editor too, and must not cost unsaved edits.
    // During a run the configuration window may be a thin strip over the
    // drop window: no place for the editor.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !program_.Busy()) {
        setGeometry(program_.Configuration().geometry());
    }
}

// The input split into lines by SplitTemplateLines; the save and the preview both read it.
std::vector<std::string> TemplateEditor::Lines() const {
    return SplitTemplateLines(rich_edit1_->toPlainText().toStdString());
}

void TemplateEditor::SetLines(const std::vector<std::string>& lines) {
    // Every line with its line end, so that a last empty line comes back
    // as it was saved.
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    loading_ = true;
    rich_edit1_->setPlainText(FromUtf8(text));
    loading_ = false;
}

// A Load that returns no lines leaves the input as it is. The edit count is zeroed even when
// loading failed, and then the preview follows the input.
void TemplateEditor::LoadUserTemplate() {
    if (!template_) template_ = CurrentTemplate();
    try {
        if (auto lines = template_->Load()) SetLines(*lines);
    } catch (const std::exception& error) {
        program_.Ui().ShowError(error.what());
    }
    changes_ = 0;
    RefreshPreview();
}

// Returns false after showing the error. On success it reloads from file, which resets the edit
// count and refreshes the preview.
bool TemplateEditor::SaveUserTemplate() {
    if (!template_) template_ = CurrentTemplate();
    try {
        template_->Save(Lines());
    } catch (const std::exception& error) {
        program_.Ui().ShowError(error.what());
        return false;
    }
    LoadUserTemplate();
    return true;
}

void TemplateEditor::LoadSystemModel() {
    // Not a load from the file: the replaced text counts as an edit.
    ++changes_;
    // The previous flag is restored rather than cleared, so a caller that set loading_ keeps it
    // set.
    const bool was_loading = loading_;
    loading_ = true;
    std::string text;
    for (const std::string& line : system_model_) text += line + "\n";
    rich_edit1_->setPlainText(FromUtf8(text));
    loading_ = was_loading;
}

// Uses the clock_ value at this moment and TemplateUse::kPreview. CRLF line ends become LF and one
// trailing line end is dropped, so "Hi\r\n" shows as "Hi".
void TemplateEditor::RefreshPreview() {
    const ComposedMessage preview = ComposeFromTemplate(Lines(), placeholders_, clock_(),
                                                        attachment_text_, TemplateUse::kPreview);
    label4_->setText(FromUtf8(preview.subject));
    QString body = FromUtf8(preview.body);
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (body.endsWith(QLatin1Char('\n'))) body.chop(1);
    rich_edit2_->setPlainText(body);
}

// Answering no closes the window and drops the edits; answering yes closes it only when the save
// succeeds. Each close that goes through sets the configuration window to TabSheet4.
void TemplateEditor::closeEvent(QCloseEvent* event) {
    if (changes_ != 0 && program_.Ui().AskYesNo(question_) && !SaveUserTemplate()) {
        // The text is not lost: the editor stays open with it.
        event->ignore();
        return;
    }
    program_.Configuration().SetActiveTab("TabSheet4");
    event->accept();
}

}  // namespace papyrion::ui
