#pragma once
// The send-files dialog "Orbelane Email": the files listed are sent to one recipient, either
// through the desktop's mail client by Simple MAPI (TEmail) or straight to the SMTP server of
// the Email settings (TSMTP, through SendFilesBySMTP), as the user picks and the program-wide
// mail permissions allow. The dialog stays open after a send; Cancel closes it.

#include <QDialog>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QListWidget;
class TEmail;
class TSMTP;

namespace Ui {
class TEmailForm;
}

// What one SMTP send from the dialog carries to SendFilesBySMTP.
extern QString MailRecipient;
extern QString MailSubject;
extern QString MailMessage;
// The client of the send under way (the newest when sends overlap); empty once it is freed.
extern QPointer<TSMTP> SMTPSender;

// Sends the listed files to MailRecipient with MailSubject and the one-line MailMessage,
// through the server, port and sender address of the Email settings. True when the message
// went out with all its files; false when it went out without them because one could not be
// encoded. Any other failure leaves by the client's exception.
bool SendFilesBySMTP(const QListWidget& files);

// Test seam: sees each SMTP client once the settings are applied, before it sends.
using TSMTPSetupHook = std::function<void(TSMTP&)>;
void SetSMTPSetupHook(TSMTPSetupHook hook);

class TEmailForm : public QDialog {
    Q_OBJECT
public:
    explicit TEmailForm(QWidget* parent = nullptr);
    ~TEmailForm() override;

    // Set by the opener before the dialog is shown: the file listed first, if any.
    QString InitialFile;

public:  // events
    void FormShow();
    void BitBtn2Click();  // Send
    void BitBtn3Click();  // Add
    void BitBtn4Click();  // Delete

protected:
    void showEvent(QShowEvent* event) override;

private:
    void SendBySMTP();
    void SendByMAPI();

    std::unique_ptr<Ui::TEmailForm> ui;
    TEmail* Email1;
};
