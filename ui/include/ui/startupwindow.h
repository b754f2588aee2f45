#pragma once
// The start-up window (TForm5): the account's address and password, "Nu
// downloaden" with its status, and the way on to the set-up. The drop
// window shows it at the first start; the stationery chooser and the
// stationery tab open it too.

#include <QDialog>
#include <functional>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace papyrion::ui {

class Program;

class StartupDialog : public QDialog {
  public:
    explicit StartupDialog(Program& program);

    // Puts an address and a password into the window (the automatic fetch
    // and the stationery tab's download button do).
    void SetAccount(const std::string& address, const std::string& password);
    std::string Address() const;
    std::string Password() const;

    // After "Nu downloaden" made the first file the letterhead, with its
    // path: the configuration window takes it into use.
    std::function<void(const std::string& letterhead)> on_letterhead;
    // How long the window stays open after such a download.
    int close_delay_ms = 2000;

    void done(int result) override;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void DownloadNow();
    void AddressEdited(const QString& text);

    Program& program_;
    QLineEdit* edit2_;  // the account address
    QLineEdit* edit1_;  // the password, masked
    QCheckBox* checkbox1_;
    QCheckBox* checkbox2_;
    QLabel* label4_;
    QPushButton* button4_;
    QPlainTextEdit* memo1_;
};

}  // namespace papyrion::ui
