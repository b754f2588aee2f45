/*
 * The account dialog: address, password, a remember-password tick and an automatic-fetch tick,
 * plus a button that starts a stationery download through the web functions. Each address edit
 * goes at once into the live settings, the web services and the settings file. The download's
 * callback reports status and log lines and, after a good login, stores the first download and may
 * close the dialog after a delay. Every close path runs done, which saves the address, the
 * password choice and the fetch tick.
 */
#include "ui/startupwindow.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTime>
#include <QTimer>
#include <exception>

#include "core/inifile.h"
#include "core/settings_keys.h"
#include "online/sampleoverlay.h"
#include "online/stationery.h"
#include "online/stationerysetup.h"
#include "ui/configurationwindow.h"
#include "ui/dropwindow.h"
#include "ui/program.h"
#include "ui/webfunctions.h"

namespace papyrion::ui {
namespace {

// Makes a named label; text set later with setText is plain too.
QLabel* PlainLabel(const QString& text, const char* name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    // Texts from the site are shown as they are, never as markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace

StartupDialog::StartupDialog(Program& program) : program_(program) {
    setObjectName(QStringLiteral("TForm5"));
    setWindowTitle(program_.Tr("F5Title"));
    resize(365, 372);
    SettingsModel& settings = program_.State().Settings();

    auto* image1 = PlainLabel(QString(), "Image1", this);
    // The program folder is joined without a separator, so it has to end in one.
    image1->setPixmap(
        QIcon(QString::fromStdString(program_.State().ProgramFolder()) + "icons/stationery-on.svg")
            .pixmap(32, 32));
    auto* label3 = PlainLabel(program_.Tr("F5Welkom"), "Label3", this);
    auto* label6 = PlainLabel(program_.Tr("Title"), "Label6", this);
    auto* label7 = PlainLabel(program_.Tr("F5gebrnam"), "Label7", this);
    edit2_ = new QLineEdit(this);
    edit2_->setObjectName(QStringLiteral("Edit2"));
    auto* label5 = PlainLabel(program_.Tr("F5wachtw"), "Label5", this);
    edit1_ = new QLineEdit(this);
    edit1_->setObjectName(QStringLiteral("Edit1"));
    // A password field that keeps the real text, whatever its length.
    edit1_->setEchoMode(QLineEdit::Password);
    checkbox1_ = new QCheckBox(program_.Tr("f5saveww"), this);
    checkbox1_->setObjectName(QStringLiteral("CheckBox1"));
    checkbox2_ = new QCheckBox(program_.Tr("DirectUpLoad"), this);
    checkbox2_->setObjectName(QStringLiteral("CheckBox2"));
    // Hidden until a download starts, then it carries the download's status.
    label4_ = PlainLabel(program_.Tr("f5Accongeldig"), "Label4", this);
    label4_->setWordWrap(true);
    label4_->hide();
    button4_ = new QPushButton(program_.Tr("F5Transfer"), this);
    button4_->setObjectName(QStringLiteral("Button4"));
    auto* button1 = new QPushButton(program_.Tr("Createact"), this);
    button1->setObjectName(QStringLiteral("Button1"));
    auto* button3 = new QPushButton(program_.Tr("Gosetup"), this);
    button3->setObjectName(QStringLiteral("Button3"));
    auto* label2 = PlainLabel(program_.Tr("ZiviRAVSite"), "Label2", this);
    auto* image2 = PlainLabel(QString(), "Image2", this);
    image2->setPixmap(QPixmap(QString::fromStdString(program_.State().ProgramFolder() +
                                                     std::string(kSamplePictureName))));
    // Collects the download's activity lines, each stamped with the time.
    memo1_ = new QPlainTextEdit(this);
    memo1_->setObjectName(QStringLiteral("Memo1"));
    memo1_->setReadOnly(true);
    memo1_->hide();

    auto* grid = new QGridLayout(this);
    grid->addWidget(image1, 0, 0);
    grid->addWidget(label3, 0, 1);
    grid->addWidget(label6, 1, 1);
    grid->addWidget(label7, 2, 0);
    grid->addWidget(edit2_, 2, 1);
    grid->addWidget(label5, 3, 0);
    grid->addWidget(edit1_, 3, 1);
    grid->addWidget(checkbox1_, 4, 1);
    grid->addWidget(checkbox2_, 5, 1);
    grid->addWidget(button4_, 6, 1);
    grid->addWidget(label4_, 7, 0, 1, 2);
    grid->addWidget(image2, 8, 0, 1, 2, Qt::AlignCenter);
    grid->addWidget(label2, 9, 0, 1, 2, Qt::AlignCenter);
    grid->addWidget(button1, 10, 0);
    grid->addWidget(button3, 10, 1);
    grid->setRowStretch(8, 1);

    // The ticks and the password are read from the settings only here, at construction.
    checkbox2_->setChecked(settings.IsYes(setting::kFetchStationeryAutomatically));
    if (settings.IsYes(setting::kRememberPassword)) {
        checkbox1_->setChecked(true);
        // Filled only when remember-password is yes, from the stored form of the password.
        edit1_->setText(
            QString::fromStdString(PasswordFromStoredForm(settings.Value(setting::kPassword))));
    }

    // Every keystroke reaches AddressEdited, and so does setText from showEvent or SetAccount.
    connect(edit2_, &QLineEdit::textChanged, this, &StartupDialog::AddressEdited);
    connect(checkbox1_, &QCheckBox::toggled, this, [this](bool on) {
        // Goes into the live settings only; the settings file hears of it through StorePassword in
        // done.
        program_.State().Settings().SetValue(setting::kRememberPassword, on ? "y" : "n");
    });
    connect(checkbox2_, &QCheckBox::toggled, this, [this](bool on) {
        program_.State().Settings().SetValue(setting::kFetchStationeryAutomatically,
                                             on ? "y" : "n");
    });
    connect(button4_, &QPushButton::clicked, this, &StartupDialog::DownloadNow);
    connect(button1, &QPushButton::clicked, this, [this] {
        program_.Web().Browser().Open(program_.Web().Services().Site().CreateAccount());
    });
    // Cancelling still saves through done.
    connect(button3, &QPushButton::clicked, this, &QDialog::reject);
}

void StartupDialog::SetAccount(const std::string& address, const std::string& password) {
    edit2_->setText(QString::fromStdString(address));
    edit1_->setText(QString::fromStdString(password));
}

// Leading and trailing spaces are cut from the address but kept in the password.
std::string StartupDialog::Address() const { return edit2_->text().trimmed().toStdString(); }

std::string StartupDialog::Password() const { return edit1_->text().toStdString(); }

void StartupDialog::AddressEdited(const QString& text) {
    SettingsModel& settings = program_.State().Settings();
    // A text equal to the stored address changes nothing: showEvent setting the stored address
    // does not rewrite the file or notify the services again.
    if (settings.Value(setting::kAccountEmail) == text.toStdString()) return;
    settings.SetValue(setting::kAccountEmail, text.toStdString());
    program_.Web().Services().AccountAddressChanged();
    try {
        // When this write fails the live value and the services have already changed; the error is
        // only shown.
        IniWrite(settings.File(), setting::kAccountEmail.section, setting::kAccountEmail.key,
                 text.toStdString());
    } catch (const std::exception& error) {
        program_.Ui().ShowError(error.what());
    }
}

void StartupDialog::showEvent(QShowEvent* event) {
    // The configuration window's corner, a little in and down.
    const QPoint corner = program_.Configuration().pos();
    move(corner.x() + 10, corner.y() + 74);
    const QString address =
        QString::fromStdString(program_.State().Settings().Value(setting::kAccountEmail));
    // Brings back the stored address; typed text left over from an earlier showing is replaced.
    if (edit2_->text() != address) edit2_->setText(address);
    memo1_->clear();
    // A single space, which is emptied again when a download starts.
    label4_->setText(QStringLiteral(" "));
    QDialog::showEvent(event);
}

void StartupDialog::DownloadNow() {
    label4_->setText(QString());
    label4_->show();
    // Taken now, so the callback stores the password as it stood at the click.
    const std::string password = Password();
    const bool started = program_.Web().StartStationeryDownload(
        Address(), password, true, [this, password](const StationeryDownloadReport& report) {
            // Re-enabled on every report, good or bad.
            button4_->setEnabled(true);
            label4_->setText(QString::fromStdString(report.status));
            for (const std::string& line : report.activity) {
                memo1_->appendPlainText(QTime::currentTime().toString(Qt::TextDate) + " " +
                                        QString::fromStdString(line));
            }
            // Without an OK login only status and log change.
            if (report.login.state != "OK") return;
            try {
                // The drop window's status label, if it has one under that name, is set to "1".
                if (auto* status = program_.Drop().findChild<QLabel*>("Setupstatusx")) {
                    status->setText(QStringLiteral("1"));
                }
                SettingsModel& settings = program_.State().Settings();
                const bool letterhead = TakeFirstDownload(settings, report);
                // The password is stored only when the remember box is ticked at the moment of the
                // report.
                if (checkbox1_->isChecked()) {
                    StorePassword(settings, program_.State().BackupFile(), true, password);
                }
                // Only when TakeFirstDownload returns true does the drop window switch to
                // stationery, on_letterhead run with the first PDF and the dialog close.
                if (!letterhead) return;
                program_.Drop().SetWithStationery(true);
                if (on_letterhead) on_letterhead(report.first_pdf);
                // The timer is tied to the dialog, so it does not fire after the dialog is
                // destroyed.
                QTimer::singleShot(close_delay_ms, this, &QDialog::accept);
            } catch (const std::exception& error) {
                program_.Ui().ShowError(error.what());
            }
        });
    // When nothing started the button stays usable; otherwise it waits for the callback.
    if (started) button4_->setEnabled(false);
}

// Reached by accept, reject and the delayed close alike.
void StartupDialog::done(int result) {
    label4_->hide();
    SettingsModel& settings = program_.State().Settings();
    try {
        // The address goes into the live settings; the file got it at each edit.
        settings.SetValue(setting::kAccountEmail, Address());
        // Unticking the box forgets a saved password as well.
        StorePassword(settings, program_.State().BackupFile(), checkbox1_->isChecked(), Password());
        const std::string automatic = checkbox2_->isChecked() ? "y" : "n";
        settings.SetValue(setting::kFetchStationeryAutomatically, automatic);
        // The fetch tick goes into both the live settings and the settings file.
        IniWrite(settings.File(), setting::kFetchStationeryAutomatically.section,
                 setting::kFetchStationeryAutomatically.key, automatic);
    } catch (const std::exception& error) {
        program_.Ui().ShowError(error.what());
    }
    // The base close comes last, so an error box appears while the dialog is still up.
    QDialog::done(result);
}

}  // namespace papyrion::ui
