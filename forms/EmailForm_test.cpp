// The send-files dialog driven headless by object name: every message of its checks, the
// permissions, a MAPI send against the recording library, SMTP sends against the real loopback
// server and a refusing port.
#include "EmailForm.h"

#include "Email.h"
#include "MessageBox.h"
#include "RealSmtpServer.h"
#include "RecordingMapi.h"
#include "RegIniFile.h"
#include "ScopedConfigHome.h"
#include "Settings.h"
#include "Smtp.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QImage>
#include <QJsonArray>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTcpServer>
#include <QTest>

#include <memory>
#include <vector>

namespace {

class EmailFormTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(config_.IsValid());
        ASSERT_TRUE(temp_.isValid());
        SetMessageBoxHook([this](const TMessageBoxRequest& request) {
            messages_ << request.text;
            // The cursor is normal again whenever the dialog speaks (but for a send nested in
            // another, which still runs).
            if (!nested_) {
                EXPECT_EQ(QApplication::overrideCursor(), nullptr);
            }
            return TMsgResult::Ok;
        });
        AllowMapi = AllowInternet = true;
        file_ = WriteFile(QStringLiteral("report.txt"), "quarterly report\n");
    }
    void TearDown() override
    {
        form_.reset();
        SetMessageBoxHook({});
        SetModalDialogHook({});
        SetSMTPSetupHook({});
        AllowMapi = AllowInternet = false;
        UnloadMAPI();
    }

    QString WriteFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = temp_.path() + QLatin1Char('/') + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }
    TEmailForm& Form(const QString& initialFile = QString())
    {
        if (!form_) {
            form_ = std::make_unique<TEmailForm>();
            form_->InitialFile = initialFile;
            form_->show();
        }
        return *form_;
    }
    template <class T>
    T* Find(const char* name)
    {
        T* child = Form().findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    void Click(const char* name) { QTest::mouseClick(Find<QPushButton>(name), Qt::LeftButton); }
    QStringList Listed()
    {
        QStringList names;
        auto* list = Find<QListWidget>("ListBox1");
        for (int i = 0; i < list->count(); ++i)
            names << list->item(i)->text();
        return names;
    }
    static void WriteEmailSetting(const char* name, const QString& value)
    {
        TRegIniFile(SettingsKey()).WriteString(QStringLiteral("Email"), QString::fromLatin1(name), value);
    }

    TScopedConfigHome config_;
    QTemporaryDir temp_;
    QStringList messages_;
    QString file_;
    bool nested_ = false;
    std::unique_ptr<TEmailForm> form_;
};

TEST_F(EmailFormTest, ShowsTheInitialFileAndTheProductNameByDefault)
{
    TEmailForm& form = Form(file_);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Orbelane Email"));
    EXPECT_EQ(Listed(), QStringList{file_});
    EXPECT_EQ(Find<QLineEdit>("Edit1")->text(), QStringLiteral("Orbelane"));
    EXPECT_EQ(Find<QLineEdit>("Edit2")->text(), QStringLiteral("Orbelane"));
    EXPECT_TRUE(Find<QLineEdit>("Edit3")->text().isEmpty());
    EXPECT_FALSE(Find<QRadioButton>("RadioButton1")->isChecked());
    EXPECT_TRUE(Find<QRadioButton>("RadioButton2")->isChecked());
    EXPECT_EQ(Find<QRadioButton>("RadioButton1")->text(), QStringLiteral("MAPI Email"));
    EXPECT_EQ(Find<QRadioButton>("RadioButton2")->text(), QStringLiteral("Internet SMTP Email"));
    const std::pair<const char*, const char*> buttons[] = {
        {"BitBtn3", "&Add"}, {"BitBtn4", "&Delete"}, {"BitBtn2", "&Send"}, {"BitBtn1", "&Cancel"}};
    for (const auto& [name, text] : buttons)
        EXPECT_EQ(Find<QPushButton>(name)->text(), QString::fromLatin1(text)) << name;
    EXPECT_TRUE(Find<QPushButton>("BitBtn2")->isDefault());
    EXPECT_NE(form.findChild<TEmail*>(QStringLiteral("Email1")), nullptr);
}

TEST_F(EmailFormTest, ComingBackFromMinimisedKeepsWhatWasTyped)
{
    TEmailForm& form = Form(file_);
    Find<QLineEdit>("Edit1")->setText(QStringLiteral("friend@example.org"));
    Find<QLineEdit>("Edit2")->setText(QStringLiteral("The report"));
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // As the window manager minimises and restores it (also "show desktop").
        form.setWindowState(Qt::WindowMinimized);
        form.setWindowState(Qt::WindowNoState);
        QCoreApplication::processEvents();
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(Listed(), QStringList{file_});
        EXPECT_EQ(Find<QLineEdit>("Edit1")->text(), QStringLiteral("friend@example.org"));
        EXPECT_EQ(Find<QLineEdit>("Edit2")->text(), QStringLiteral("The report"));
    }
}

TEST_F(EmailFormTest, StoredDefaultsFillRecipientAndSubject)
{
    WriteEmailSetting("DefaultRecip", QStringLiteral("desk@example.org"));
    WriteEmailSetting("DefaultSubject", QStringLiteral("Weekly files"));
    Form();
    EXPECT_TRUE(Listed().isEmpty());  // opened from the search page or a capture page
    EXPECT_EQ(Find<QLineEdit>("Edit1")->text(), QStringLiteral("desk@example.org"));
    EXPECT_EQ(Find<QLineEdit>("Edit2")->text(), QStringLiteral("Weekly files"));
}

TEST_F(EmailFormTest, ChecksAnswerWithTheirMessagesAndChangeNothing)
{
    Form();
    Click("BitBtn2");
    Click("BitBtn4");  // an empty list
    Find<QListWidget>("ListBox1")->addItem(file_);
    Find<QListWidget>("ListBox1")->setCurrentRow(-1);
    Click("BitBtn4");  // nothing selected
    Find<QLineEdit>("Edit1")->clear();
    Click("BitBtn2");
    EXPECT_EQ(messages_, (QStringList{"Please select or add file(s) to send...",
                                      "Please select a file(s) to remove from the list...",
                                      "Please select a file(s) to remove from the list...",
                                      "Please enter a recipient for this email..."}));
    EXPECT_EQ(Listed(), QStringList{file_});
    EXPECT_TRUE(Form().isVisible());
}

TEST_F(EmailFormTest, AddAppendsTheChosenFileAndDeleteRemovesTheSelectedOne)
{
    const QString other = WriteFile(QStringLiteral("no extension"), "x");
    bool accept = true;
    QString title;
    SetModalDialogHook([&](QDialog& dialog) {
        auto& files = dynamic_cast<QFileDialog&>(dialog);
        EXPECT_EQ(files.objectName(), QStringLiteral("OpenDialog1"));
        EXPECT_EQ(files.fileMode(), QFileDialog::ExistingFile);
        title = files.windowTitle();
        files.setDirectory(temp_.path());
        files.selectFile(QStringLiteral("no extension"));
        return accept ? int{QDialog::Accepted} : int{QDialog::Rejected};
    });
    Form(file_);
    Click("BitBtn3");
    Click("BitBtn3");  // the same file may be listed twice
    accept = false;
    Click("BitBtn3");
    EXPECT_EQ(title, QStringLiteral("Open"));
    EXPECT_EQ(Listed(), (QStringList{file_, other, other}));
    Find<QListWidget>("ListBox1")->setCurrentRow(0);
    Click("BitBtn4");
    EXPECT_EQ(Listed(), (QStringList{other, other}));
    Click("BitBtn4");  // nothing is selected after a deletion
    EXPECT_EQ(messages_, QStringList{"Please select a file(s) to remove from the list..."});
}

TEST_F(EmailFormTest, MethodsTheSettingsForbidSendNothing)
{
    ASSERT_TRUE(InitEmailUnit(QStringLiteral(RECORDING_MAPI_LIBRARY)).isEmpty());
    TRecording recording(QStringLiteral(RECORDING_MAPI_LIBRARY));
    recording.Reset();
    AllowMapi = AllowInternet = false;
    bool smtpRan = false;
    SetSMTPSetupHook([&](TSMTP&) { smtpRan = true; });
    Form(file_);
    Click("BitBtn2");  // SMTP is the default choice
    Find<QRadioButton>("RadioButton1")->click();
    Click("BitBtn2");
    EXPECT_EQ(messages_, (QStringList{"Orbelane Configuration does not allow Internet Mail...",
                                      "Orbelane Configuration does not allow MAPI email..."}));
    EXPECT_TRUE(recording.Lines().isEmpty());
    EXPECT_FALSE(smtpRan);
}

TEST_F(EmailFormTest, MapiAllowedButNotLoadedSaysItIsNotAvailable)
{
    UnloadMAPI();
    Form(file_);
    Find<QRadioButton>("RadioButton1")->click();
    Click("BitBtn2");
    EXPECT_EQ(messages_, QStringList{"MAPI services are not available on this system"});
    EXPECT_TRUE(Form().isVisible());
}

TEST_F(EmailFormTest, MapiSendsOneRecipientAndTheListedFilesEachTime)
{
    ASSERT_TRUE(InitEmailUnit(QStringLiteral(RECORDING_MAPI_LIBRARY)).isEmpty());
    TRecording recording(QStringLiteral(RECORDING_MAPI_LIBRARY));
    recording.Reset();
    const QString second = WriteFile(QStringLiteral("second.bin"), "2");
    Form(file_);
    Find<QListWidget>("ListBox1")->addItem(second);
    Find<QRadioButton>("RadioButton1")->click();
    Find<QLineEdit>("Edit1")->setText(QStringLiteral("ann@example.org"));
    Find<QLineEdit>("Edit2")->setText(QStringLiteral("Files"));
    Find<QLineEdit>("Edit3")->setText(QStringLiteral("Here they are"));
    Click("BitBtn2");
    Click("BitBtn2");
    const QString sent = QStringLiteral("SendMail session=7 ui=0 flags=0 msgflags=0 subject=Files text=Here they are"
                                        " recip=1:display:ann@example.org:(none) file=4294967295:") +
                         file_ + QStringLiteral(":(none) file=4294967295:") + second + QStringLiteral(":(none)");
    EXPECT_EQ(recording.Lines().filter(QStringLiteral("SendMail")), (QStringList{sent, sent}));
    EXPECT_EQ(messages_, (QStringList{"mapi email successfully sent...", "mapi email successfully sent..."}));

    // A listed file that has gone: the code says so, and the dialog stays open.
    QFile::remove(second);
    Click("BitBtn2");
    EXPECT_EQ(messages_.last(), QStringLiteral("mapi email failure, code = 11"));
    recording.Reset(3, 0);
    Click("BitBtn2");
    EXPECT_EQ(messages_.last(), QStringLiteral("mapi email failure, code = 3"));
    EXPECT_TRUE(Form().isVisible());
    EXPECT_EQ(recording.LiveBuffers(), 0);
}

TEST_F(EmailFormTest, SmtpSendsWithTheEmailSettings)
{
    TRealServer server;
    ASSERT_NE(server.Port(), 0);
    WriteEmailSetting("SMTPServer", QStringLiteral("127.0.0.1"));
    WriteEmailSetting("SMTPPort", QString::number(server.Port()));
    WriteEmailSetting("SMTPUserAddress", QStringLiteral("me@example.org"));
    TSMTP* seen = nullptr;
    SetSMTPSetupHook([&](TSMTP& smtp) {
        seen = &smtp;
        EXPECT_EQ(SMTPSender.data(), &smtp);
        EXPECT_EQ(smtp.parent(), QCoreApplication::instance());
        EXPECT_EQ(smtp.DefaultPort, server.Port());
        EXPECT_EQ(smtp.TimeOut, 60);
        EXPECT_TRUE(smtp.NoMessage);
        EXPECT_TRUE(smtp.LogFileName.isEmpty());
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        smtp.ServiceName = QStringLiteral("orbelane-no-such-service");  // so the stored port is used
    });
    Form(file_);
    Find<QLineEdit>("Edit1")->setText(QStringLiteral("ann@example.org"));
    Find<QLineEdit>("Edit2")->setText(QStringLiteral("Quarterly"));
    Find<QLineEdit>("Edit3")->setText(QStringLiteral("The report."));
    Click("BitBtn2");
    EXPECT_NE(seen, nullptr);
    EXPECT_TRUE(SMTPSender.isNull());  // freed after the send
    EXPECT_EQ(messages_, QStringList{"Auto SMTP email sent to: ann@example.org (successful)"});
    ASSERT_EQ(server.Count(), 1);
    const QJsonObject envelope = server.Envelope(1);
    EXPECT_EQ(envelope[QStringLiteral("from")].toString(), QStringLiteral("me@example.org"));
    EXPECT_EQ(envelope[QStringLiteral("to")].toArray().first().toString(), QStringLiteral("ann@example.org"));
    const QJsonObject parsed = server.Parsed(1);
    EXPECT_EQ(parsed[QStringLiteral("subject")].toString(), QStringLiteral("Quarterly"));
    EXPECT_TRUE(parsed[QStringLiteral("text")].toString().startsWith(QStringLiteral("The report.")));
    const QJsonArray parts = parsed[QStringLiteral("parts")].toArray();
    ASSERT_EQ(parts.size(), 1);
    EXPECT_EQ(parts[0][QStringLiteral("name")].toString(), QStringLiteral("report.txt"));

    // A file that cannot be encoded: the message goes out without it, and the dialog does not
    // call that a success.
    Find<QListWidget>("ListBox1")->addItem(temp_.path() + QStringLiteral("/gone.pdf"));
    Click("BitBtn2");
    EXPECT_EQ(messages_.last(), QStringLiteral("Auto SMTP email sent to: ann@example.org (failed)"));
    EXPECT_EQ(server.Count(), 2);
}

TEST_F(EmailFormTest, SecondSendDuringASendRunsNestedWithItsOwnClient)
{
    TRealServer server;
    ASSERT_NE(server.Port(), 0);
    WriteEmailSetting("SMTPServer", QStringLiteral("127.0.0.1"));
    WriteEmailSetting("SMTPPort", QString::number(server.Port()));
    WriteEmailSetting("SMTPUserAddress", QStringLiteral("me@example.org"));
    std::vector<TSMTP*> clients;
    bool pressed = false;
    SetSMTPSetupHook([&](TSMTP& smtp) {
        smtp.ServiceName = QStringLiteral("orbelane-no-such-service");
        clients.push_back(&smtp);
        if (clients.size() > 1)
            return;
        // While the first client waits for the server, the user presses Send again.
        smtp.OnStatusChange = [this, &smtp, &pressed] {
            if (smtp.Status() == ssEnvelope && !pressed) {
                pressed = nested_ = true;
                Find<QPushButton>("BitBtn2")->click();
                nested_ = false;
                EXPECT_TRUE(SMTPSender.isNull());  // the nested client, freed once its send was done
            }
        };
    });
    Form(file_);
    Find<QLineEdit>("Edit1")->setText(QStringLiteral("ann@example.org"));
    Click("BitBtn2");
    EXPECT_TRUE(pressed);
    ASSERT_EQ(clients.size(), 2u);
    EXPECT_EQ(messages_, (QStringList{"Auto SMTP email sent to: ann@example.org (successful)",
                                      "Auto SMTP email sent to: ann@example.org (successful)"}));
    EXPECT_EQ(server.Count(), 2);
    EXPECT_TRUE(SMTPSender.isNull());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(EmailFormTest, SmtpFailureShowsTheClientsErrorAndKeepsTheDialog)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();  // nothing listens there now
    WriteEmailSetting("SMTPServer", QStringLiteral("127.0.0.1"));
    WriteEmailSetting("SMTPPort", QString::number(port));
    SetSMTPSetupHook([](TSMTP& smtp) { smtp.ServiceName = QStringLiteral("orbelane-no-such-service"); });
    Form(file_);
    Find<QLineEdit>("Edit3")->setText(QStringLiteral("text"));
    Click("BitBtn2");
    ASSERT_EQ(messages_.size(), 1);
    EXPECT_EQ(messages_[0], QStringLiteral("Winsock Error No. 10061"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(SMTPSender.isNull());
    EXPECT_TRUE(Form().isVisible());
    EXPECT_EQ(Listed(), QStringList{file_});
    EXPECT_EQ(Find<QLineEdit>("Edit3")->text(), QStringLiteral("text"));
}

TEST_F(EmailFormTest, CancelClosesTheDialog)
{
    Form(file_);
    Click("BitBtn1");
    EXPECT_FALSE(Form().isVisible());
    EXPECT_EQ(Form().result(), int{QDialog::Rejected});
}

}  // namespace
