/*
 * The Qt face of the program's user interface: two status lines, an activity bar, message boxes,
 * file choice and an event pump. Attach hands it the widgets; until then status and bar calls
 * change no widget. Boxes are kept one at a time: a message or error that comes while a box is
 * open is queued and shown once the outermost box closes. A set box handler or file handler
 * replaces the Qt dialogs entirely, and its answer is returned as it is.
 */
#include "ui/qtuserinterface.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>

#include "processing/processingrun.h"

namespace papyrion::ui {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

void QtUserInterface::Attach(QWidget* parent, QLabel* line1, QLabel* line2,
                             QProgressBar* activity) {
    parent_ = parent;
    line1_ = line1;
    line2_ = line2;
    activity_ = activity;
}

void QtUserInterface::ShowStatus(int line, const std::string& text) {
    // Any line other than 1 or 2, or a line with no label attached, is dropped without a word.
    QLabel* label = line == 1 ? line1_.data() : line == 2 ? line2_.data() : nullptr;
    if (label) label->setText(Q(text));
}

void QtUserInterface::ActivityTick() {
    // The position advances even with no bar attached, and Attach does not reset it, so a bar
    // attached later goes on from there.
    activity_position_ = NextActivityPosition(activity_position_);
    if (!activity_) return;
    activity_->setValue(activity_position_);
    activity_->show();
}

void QtUserInterface::EndActivity() {
    // Back to 0, so the next tick starts again from NextActivityPosition(0).
    activity_position_ = 0;
    if (activity_) activity_->hide();
}

void QtUserInterface::ShowMessage(const std::string& text) { Box(BoxKind::kMessage, text); }

void QtUserInterface::ShowError(const std::string& text) { Box(BoxKind::kError, text); }

bool QtUserInterface::AskYesNo(const std::string& text) { return Box(BoxKind::kQuestion, text); }

bool QtUserInterface::Box(BoxKind kind, const std::string& text) {
    // A message from an event handled while a box waits for the user would
    // stack a second box over the first: it waits its turn. A question needs
    // its answer now, so it is asked at once.
    if (box_open_ && kind != BoxKind::kQuestion) {
        waiting_.emplace_back(kind, text);
        // A queued message has no answer; the caller gets false.
        return false;
    }
    // Only the outermost call drains the queue. Messages raised while the queue is drained are
    // appended and shown by the same loop, in order.
    const bool outer = !box_open_;
    box_open_ = true;
    const bool answer = Show(kind, text);
    if (outer) {
        while (!waiting_.empty()) {
            const auto next = waiting_.front();
            waiting_.pop_front();
            Show(next.first, next.second);
        }
        box_open_ = false;
    }
    return answer;
}

bool QtUserInterface::Show(BoxKind kind, const std::string& text) {
    // The handler answers for every kind; for messages its return value reaches ShowMessage and
    // ShowError callers' Box but is dropped there.
    if (box_handler_) return box_handler_(kind, text);
    const QString title = QGuiApplication::applicationDisplayName();
    switch (kind) {
        case BoxKind::kMessage:
            QMessageBox::information(parent_, title, Q(text));
            return false;
        case BoxKind::kError:
            QMessageBox::critical(parent_, title, Q(text));
            return false;
        case BoxKind::kQuestion:
            // True only for Yes; closing the box counts as No.
            return QMessageBox::question(parent_, title, Q(text),
                                         QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    }
    return false;
}

std::vector<std::string> QtUserInterface::ChooseFiles(const FileRequest& request) {
    if (file_handler_) return file_handler_(request);
    QFileDialog dialog(parent_, Q(request.title), Q(request.folder));
    dialog.setFileMode(request.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    QStringList filters;
    for (const std::string& filter : request.filters) filters << Q(filter);
    // With no filters given the dialog keeps its default filter.
    if (!filters.isEmpty()) dialog.setNameFilters(filters);
    if (!request.preset.empty()) dialog.selectFile(Q(request.preset));
    std::vector<std::string> files;
    // A cancelled dialog yields an empty list, the same as choosing nothing.
    if (dialog.exec() != QDialog::Accepted) return files;
    for (const QString& file : dialog.selectedFiles()) {
        // Names go back in the file system's local 8-bit encoding, not necessarily UTF-8.
        files.push_back(QFile::encodeName(file).toStdString());
    }
    return files;
}

void QtUserInterface::ProcessPendingMessages() {
    // A pending event that lets events run again would go down one more
    // level for every nested call; one level is enough for input to come in.
    if (pumping_) return;
    pumping_ = true;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    pumping_ = false;
}

}  // namespace papyrion::ui
