#pragma once
// The Preview tab (TabSheet5): the output list, a page of the chosen output
// in Image3 with its page bar, and printing and mailing of outputs. Its page
// files are its own ("preview" + page), so only its extractions set its
// page count.

#include <QObject>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <string>
#include <string_view>

#include "processing/pagefiles.h"

class QAction;
class QLabel;
class QListWidget;
class QPushButton;
class QScrollBar;
class QWidget;

namespace papyrion::ui {

class Program;

// The smallest client height of the window while this tab is shown.
inline constexpr int kPreviewMinimumHeight = 350;

// Where the tab's controls go for a client height of the window (snapped to
// kPreviewMinimumHeight) and the tab's width: the list and the page are
// client height - 110 high, the page in A4 proportions; the rows below them
// keep their distance to the window's bottom. The page gives up width rather
// than leave the list column narrower than `list_minimum` (its buttons).
struct PreviewLayout {
    int client_height = 0;
    QRect lbprt, image3, label31, label30, scrollbar1, label18;
    QRect buttons[4];  // Button1, Button3, Button5, Button18
};
PreviewLayout LayoutPreview(int client_height, int tab_width, int list_minimum = 0);

class PreviewTab : public QObject {
  public:
    PreviewTab(Program& program, QWidget* page, std::string page_folder);

    // The window's client height changed (already snapped).
    void ApplyLayout(int client_height);
    // The tab came to the front: the preview file and the output count.
    void Shown();
    // After a run: the outputs listed, the first one the preview file, and
    // with the preview action its page 1 shown.
    void AfterRun(const std::string& action_code);
    // LBprt from the run's output list.
    void ShowOutputs();
    void SetActionCode(const QString& code);
    void SetOutputCount(const std::string& caption);

    // "Print alles": every listed output that exists, each line selected in turn.
    void PrintAllOutputs();

    // The preview file's page `page`, within its pages, in Image3.
    void ShowPage(int page);
    const std::string& PreviewFile() const { return preview_file_; }
    // The render size (percent of 75 dots per inch) at which an A4 page
    // fills Image3.
    int PreviewSize() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Pick();
    void FitPicture();
    void ShowPreviewName();
    std::string SelectedOutput() const;
    void RemoveSelected();
    void DeleteSelected();
    void Forget(const std::string& output);
    void PrintPage();
    void PrintSelected();
    void MailSelected();
    QString Tr(std::string_view key) const;

    Program& program_;
    QWidget* page_;
    PageFiles page_files_;
    std::string preview_file_;
    QPixmap picture_;  // the page shown, before fitting it into Image3
    int client_height_ = 0;
    QListWidget* lbprt_ = nullptr;
    QLabel* image3_ = nullptr;
    QScrollBar* scrollbar1_ = nullptr;
    QLabel* label18_ = nullptr;
    QLabel* label30_ = nullptr;
    QLabel* label31_ = nullptr;
    QLabel* ddw_ = nullptr;
    QPushButton* buttons_[4] = {};
};

}  // namespace papyrion::ui
