#include "EmailForm.h"

#include "ui_EmailForm.h"

#include "Application.h"
#include "Email.h"
#include "MessageBox.h"
#include "RegIniFile.h"
#include "Settings.h"
#include "Smtp.h"

#include <QApplication>
#include <QFileDialog>
#include <QListWidget>
#include <QShowEvent>

#include <memory>

QString MailRecipient;
QString MailSubject;
QString MailMessage;
QPointer<TSMTP> SMTPSender;

namespace {

// What the dialog offers when the settings hold nothing: the product's name, not the settings
// dialog's defaults.
const QString kProductName = QStringLiteral("Orbelane");
// Seconds the SMTP client waits for each step.
constexpr int kSMTPTimeOut = 60;
// The port when the services database has no "smtp" entry.
constexpr int kDefaultSMTPPort = 80;

TSMTPSetupHook smtpSetupHook;

// The hourglass for the whole screen while it lives.
class THourglass {
public:
    THourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~THourglass() { QApplication::restoreOverrideCursor(); }
    THourglass(const THourglass&) = delete;
    THourglass& operator=(const THourglass&) = delete;
};

QStringList ListedFiles(const QListWidget& files)
{
    QStringList names;
    for (int i = 0; i < files.count(); ++i)
        names << files.item(i)->text();
    return names;
}

}  // namespace

void SetSMTPSetupHook(TSMTPSetupHook hook)
{
    smtpSetupHook = std::move(hook);
}

bool SendFilesBySMTP(const QListWidget& files)
{
    // Owned by the application, and freed here however the send ends: a nested send from a
    // second click frees only its own client.
    auto smtp = std::make_unique<TSMTP>(QCoreApplication::instance());
    SMTPSender = smtp.get();
    {
        const TRegIniFile ini(SettingsKey());
        const QString email = QStringLiteral("Email");
        smtp->Server = ini.ReadString(email, QStringLiteral("SMTPServer"), QString());
        smtp->DefaultPort = static_cast<quint16>(ini.ReadInteger(email, QStringLiteral("SMTPPort"), kDefaultSMTPPort));
        // As typed: the client takes its "address|display name" form too.
        smtp->Recipient = MailRecipient;
        smtp->Subject = MailSubject;
        smtp->Body << MailMessage;
        smtp->Attachments << ListedFiles(files);
        smtp->From = ini.ReadString(email, QStringLiteral("SMTPUserAddress"), QString());
        smtp->LogFileName.clear();
        smtp->TimeOut = kSMTPTimeOut;
        smtp->NoMessage = true;
    }
    if (smtpSetupHook)
        smtpSetupHook(*smtp);
    smtp->Send();
    return !smtp->AttachmentsFailed();
}

TEmailForm::TEmailForm(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TEmailForm>())
{
    ui->setupUi(this);
    Email1 = new TEmail(this);
    Email1->setObjectName(QStringLiteral("Email1"));
    connect(ui->BitBtn2, &QPushButton::clicked, this, [this] { RunGuarded([this] { BitBtn2Click(); }); });
    connect(ui->BitBtn3, &QPushButton::clicked, this, [this] { RunGuarded([this] { BitBtn3Click(); }); });
    connect(ui->BitBtn4, &QPushButton::clicked, this, [this] { RunGuarded([this] { BitBtn4Click(); }); });
    connect(ui->BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
}

TEmailForm::~TEmailForm() = default;

void TEmailForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Once, when the dialog opens: coming back from minimised (or from "show desktop") must not
    // put the defaults over what the user typed, nor list the file again.
    if (!event->spontaneous())
        RunGuarded([this] { FormShow(); });
}

void TEmailForm::FormShow()
{
    if (!InitialFile.isEmpty())
        ui->ListBox1->addItem(InitialFile);
    const TRegIniFile ini(SettingsKey());
    const QString email = QStringLiteral("Email");
    ui->Edit2->setText(ini.ReadString(email, QStringLiteral("DefaultSubject"), kProductName));
    ui->Edit1->setText(ini.ReadString(email, QStringLiteral("DefaultRecip"), kProductName));
}

void TEmailForm::BitBtn3Click()
{
    // Every file, also those without an extension, which "*.*" would hide here.
    QFileDialog dialog(this, QStringLiteral("Open"));
    dialog.setObjectName(QStringLiteral("OpenDialog1"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("All Files (*)"));
    if (ExecModal(dialog) != QDialog::Accepted)
        return;
    const QStringList chosen = dialog.selectedFiles();
    if (!chosen.isEmpty() && !chosen.first().isEmpty())
        ui->ListBox1->addItem(chosen.first());
}

void TEmailForm::BitBtn4Click()
{
    const QList<QListWidgetItem*> selected = ui->ListBox1->selectedItems();
    if (selected.isEmpty()) {
        ShowMessage(QStringLiteral("Please select a file(s) to remove from the list..."));
        return;
    }
    delete selected.first();
    // As after a deletion in the classic list box: nothing is selected.
    ui->ListBox1->clearSelection();
    ui->ListBox1->setCurrentRow(-1);
}

void TEmailForm::BitBtn2Click()
{
    if (ui->ListBox1->count() == 0) {
        ShowMessage(QStringLiteral("Please select or add file(s) to send..."));
        return;
    }
    if (ui->Edit1->text().isEmpty()) {
        ShowMessage(QStringLiteral("Please enter a recipient for this email..."));
        return;
    }
    if (ui->RadioButton1->isChecked())
        SendByMAPI();
    else if (ui->RadioButton2->isChecked())
        SendBySMTP();
}

void TEmailForm::SendByMAPI()
{
    if (!AllowMapi) {
        ShowMessage(QStringLiteral("Orbelane Configuration does not allow MAPI email..."));
        return;
    }
    // Allowed, but the library did not load: say that MAPI is not there rather than that the
    // settings forbid it (EMAPIunavailable's message, in the default error box).
    Email1->CheckMAPI();
    // Let the dialog repaint before the mail client takes over.
    QCoreApplication::processEvents();
    Email1->Subject = CutToCharacters(ui->Edit2->text(), kShortStringLength);
    Email1->Text = CutToCharacters(ui->Edit3->text(), kShortStringLength);
    Email1->Recipient = QStringList{ui->Edit1->text()};
    Email1->Attachment = ListedFiles(*ui->ListBox1);
    const int code = Email1->SendMail();
    if (code == 0)
        ShowMessage(QStringLiteral("mapi email successfully sent..."));
    else
        ShowMessage(QStringLiteral("mapi email failure, code = ") + QString::number(code));
}

void TEmailForm::SendBySMTP()
{
    if (!AllowInternet) {
        ShowMessage(QStringLiteral("Orbelane Configuration does not allow Internet Mail..."));
        return;
    }
    MailMessage = ui->Edit3->text();
    MailRecipient = ui->Edit1->text();
    MailSubject = ui->Edit2->text();
    bool sent = false;
    {
        const THourglass hourglass;
        sent = SendFilesBySMTP(*ui->ListBox1);
    }
    ShowMessage(QStringLiteral("Auto SMTP email sent to: ") + MailRecipient +
                (sent ? QStringLiteral(" (successful)") : QStringLiteral(" (failed)")));
}
