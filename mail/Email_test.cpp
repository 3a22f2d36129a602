// The MAPI sender: its loader against a missing library and one lacking an entry point, TEmail
// against a library that records every call, and the real stand-in handing its message to
// xdg-email, whose MAILER is a script that records what it is given.
#include "Email.h"

#include "RecordingMapi.h"
#include "Registry.h"
#include "ScopedConfigHome.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QUrl>

namespace {

// QCoreApplication keeps references to argc and argv, so both are static and live as long as the
// application. The object is created once, then left for the later tests in the process to find
// through instance().
void EnsureApplication()
{
    static int argc = 1;
    static char name[] = "mail_email_test";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance() == nullptr)
        new QCoreApplication(argc, argv);
}

QString TempDir(const char* sub)
{
    return QString::fromStdString(TestTempDir(sub));
}

// Creates the missing parent directories first, so a deeply nested path works as well as a flat
// one. The open is checked with EXPECT because ASSERT cannot be used in a function that returns a
// value.
QString WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    return path;
}

// Runs TEmail against the recording library. Each test starts with an empty record and ends by
// checking that no buffer is still held.
class EmailTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureApplication();
        ASSERT_TRUE(InitEmailUnit(QStringLiteral(RECORDING_MAPI_LIBRARY)).isEmpty());
        // Asked separately, since InitEmailUnit also answers an empty text when the library is
        // missing altogether.
        ASSERT_TRUE(IsMAPIAvailable());
        recording_ = std::make_unique<TRecording>(QStringLiteral(RECORDING_MAPI_LIBRARY));
        recording_->Reset();
        file_ = WriteFile(TempDir("email") + QStringLiteral("/report.txt"), "report\n");
    }
    void TearDown() override
    {
        EXPECT_EQ(recording_->LiveBuffers(), 0);  // every resolved name freed through MAPIFreeBuffer
        recording_.reset();
        UnloadMAPI();
    }

    std::unique_ptr<TRecording> recording_;
    QString file_;
};

// A missing library is an ordinary state: loading reports nothing, and only the calls that need
// MAPI throw.
TEST(EmailLoaderTest, MissingLibraryLeavesMapiUnavailableWithoutAMessage)
{
    EnsureApplication();
    EXPECT_TRUE(InitEmailUnit(TempDir("none") + QStringLiteral("/liborbelane_mapi.so")).isEmpty());
    EXPECT_FALSE(IsMAPIAvailable());
    TEmail email;
    EXPECT_FALSE(email.MAPIavail());
    email.Recipient = QStringList{QStringLiteral("a@example.org")};
    // Caught by hand because the text of the exception is checked as well as its type, which
    // EXPECT_THROW cannot do.
    try {
        email.SendMail();
        ADD_FAILURE() << "no exception";
    } catch (const EMAPIunavailable& error) {
        EXPECT_STREQ(error.what(), "MAPI services are not available on this system");
    }
    EXPECT_THROW(email.Logon(), EMAPIunavailable);
    EXPECT_THROW(email.Logoff(), EMAPIunavailable);
}

TEST(EmailLoaderTest, LibraryWithoutAllNineEntryPointsIsUnloadedAndSaysSoOnce)
{
    EnsureApplication();
    // A library that is found but incomplete answers with a text, where a missing one answers with
    // an empty string.
    EXPECT_EQ(InitEmailUnit(QStringLiteral(INCOMPLETE_MAPI_LIBRARY)),
              QStringLiteral("GetProcAddress of MAPI DLL function(s) fails"));
    EXPECT_FALSE(IsMAPIAvailable());
    EXPECT_FALSE(QLibrary(QStringLiteral(INCOMPLETE_MAPI_LIBRARY)).isLoaded());
    TEmail email;
    EXPECT_THROW(email.SendMail(), EMAPIunavailable);
    // A complete library loads afterwards, and unloading leaves it unavailable again.
    EXPECT_TRUE(LoadMAPI(QStringLiteral(RECORDING_MAPI_LIBRARY)).isEmpty());
    // The same object was made while MAPI was unavailable, so availability has to be looked up at
    // each call and not kept from construction.
    EXPECT_TRUE(email.MAPIavail());
    UnloadMAPI();
    EXPECT_FALSE(IsMAPIAvailable());
}

TEST(EmailLoaderTest, CutsCountCharactersAndNeverSplitOne)
{
    const QString clef = QString::fromUcs4(U"\U0001D11E");  // two UTF-16 units, four UTF-8 bytes
    // U+00E9 is one UTF-16 unit but two UTF-8 bytes, so a limit of 255 bytes would keep only 127
    // of them.
    EXPECT_EQ(CutToCharacters(QString(300, QChar(0xe9)), 255), QString(255, QChar(0xe9)));
    // 255 clefs are 510 UTF-16 units. A cut at 255 units would leave 127 clefs and half of a
    // surrogate pair.
    EXPECT_EQ(CutToCharacters(clef.repeated(300), 255), clef.repeated(255));
    // Three units in all; the limit of 1 is used up by the "a", and no half of the clef follows
    // it.
    EXPECT_EQ(CutToCharacters(QStringLiteral("a") + clef, 1), QStringLiteral("a"));
    EXPECT_EQ(CutToCharacters(QStringLiteral("short"), 255), QStringLiteral("short"));
}

// With nobody to send to, SendMail passes MAPI_DIALOG (flags=8), which opens the client's message
// window, and still logs on and off around it.
TEST_F(EmailTest, NoRecipientsLetTheClientAddressTheMessage)
{
    TEmail email;
    EXPECT_EQ(email.SendMail(), 0);
    // The whole record is compared, so an extra call or a changed order fails too. An empty
    // subject is passed as an empty string, an empty text as a null pointer.
    EXPECT_EQ(recording_->Lines(),
              (QStringList{"Logon ui=0 profile= password= flags=0",
                           "SendMail session=7 ui=0 flags=8 msgflags=0 subject= text=(none) recips=(none) files=(none)",
                           "Logoff session=7"}));
}

TEST_F(EmailTest, UnresolvedRecipientGetsTheDialogAndIsLeftOut)
{
    TEmail email;
    email.Subject = QStringLiteral("Files");
    email.Text = QStringLiteral("See attached");
    // The empty entry is skipped without a ResolveName call. The last one is asked for twice,
    // first silently and then with flags=8 for the dialog; as it stays unknown, the message goes
    // out without it.
    email.Recipient = QStringList{QStringLiteral("ann@example.org"), QString(), QStringLiteral("unknown one")};
    // Brackets mark an address to be used as it stands: it is still resolved, but the message
    // carries the text between the brackets as both name and address.
    email.CC = QStringList{QStringLiteral("[cc@example.org]")};
    email.Bcc = QStringList{QStringLiteral("bcc@example.org")};
    email.Attachment = QStringList{file_};
    // Acknowledge asks for a receipt, which shows below as msgflags=2.
    email.Acknowledge = true;
    EXPECT_EQ(email.SendMail(), 0);
    const QString path = file_;
    // Recipient classes 1, 2 and 3 are To, Cc and Bcc, resolved in that order. Each FreeBuffer
    // comes before SendMail, so the message must hold copies of the resolved names. The file
    // position 4294967295 is -1 as an unsigned 32-bit number, meaning no place within the text.
    EXPECT_EQ(
        recording_->Lines(),
        (QStringList{"Logon ui=0 profile= password= flags=0", "ResolveName session=7 name=ann@example.org flags=0",
                     "FreeBuffer", "ResolveName session=7 name=unknown one flags=0",
                     "ResolveName session=7 name=unknown one flags=8",
                     "ResolveName session=7 name=[cc@example.org] flags=0", "FreeBuffer",
                     "ResolveName session=7 name=bcc@example.org flags=0", "FreeBuffer",
                     "SendMail session=7 ui=0 flags=0 msgflags=2 subject=Files text=See attached"
                     " recip=1:display:ann@example.org:(none) recip=2:cc@example.org:cc@example.org"
                     " recip=3:display:bcc@example.org:(none) file=4294967295:" +
                         path + ":(none)",
                     "Logoff session=7"}));
    // A resolved entry now reads as the name MAPI returned; a bracketed one keeps its text.
    EXPECT_EQ(email.Recipient, (QStringList{"display:ann@example.org", QString(), "unknown one"}));
    EXPECT_EQ(email.CC, QStringList{"[cc@example.org]"});

    // The lists are not cleared: a second send goes out with what they hold now.
    recording_->Reset();
    // Only the lists are replaced. Subject, Text and Acknowledge keep their values from the first
    // send, hence msgflags=2 again.
    email.Recipient = QStringList{QStringLiteral("bob@example.org")};
    email.CC.clear();
    email.Bcc.clear();
    email.Attachment.clear();
    EXPECT_EQ(email.SendMail(), 0);
    EXPECT_TRUE(
        recording_->Lines().contains("SendMail session=7 ui=0 flags=0 msgflags=2 subject=Files text=See attached"
                                     " recip=1:display:bob@example.org:(none) files=(none)"));
}

TEST_F(EmailTest, FailuresComeBackAsCodes)
{
    TEmail email;
    email.Recipient = QStringList{QStringLiteral("ann@example.org")};

    // A missing attachment: 11 after the log-on, and the session is closed again.
    email.Attachment = QStringList{file_, file_ + QStringLiteral(".gone")};
    // The first file exists and the second does not, so one missing file among several is enough
    // to stop the whole message.
    EXPECT_EQ(email.SendMail(), 11);
    EXPECT_EQ(recording_->Lines().first(), QStringLiteral("Logon ui=0 profile= password= flags=0"));
    EXPECT_EQ(recording_->Lines().last(), QStringLiteral("Logoff session=7"));
    EXPECT_FALSE(recording_->Lines().join('\n').contains(QStringLiteral("SendMail")));
    // An empty attachment name counts as a missing file, whereas an empty recipient is merely
    // skipped.
    email.Attachment = QStringList{QString()};
    EXPECT_EQ(email.SendMail(), 11);

    // A refused log-on is tried once more with the client's dialog, then answers 3.
    recording_->Reset(3, 0);
    // Without attachments, the refused log-on is the only thing left that can fail.
    email.Attachment.clear();
    email.Profile = QStringLiteral("Work");
    email.Password = QStringLiteral("secret");
    EXPECT_EQ(email.SendMail(), 3);
    // The second attempt drops the profile and password and sets flags=1 so that the client asks
    // for them. No Logoff follows, as no session was opened.
    EXPECT_EQ(recording_->Lines(), (QStringList{"Logon ui=0 profile=Work password=secret flags=0",
                                                "Logon ui=0 profile=(none) password=(none) flags=1"}));

    // MAPISendMail's own code passes through unchanged.
    recording_->Reset(0, 1);
    EXPECT_EQ(email.SendMail(), 1);
}

TEST_F(EmailTest, CountsAreCheckedBeforeAnything)
{
    TEmail email;
    // The limit applies to the three recipient lists together: 50000 + 50000 is exactly 100000 and
    // passes.
    email.Recipient = QStringList(50000, QString());
    email.CC = QStringList(50000, QString());
    EXPECT_EQ(email.SendMail(), 0);  // 100000 entries pass (empty ones are skipped)
    // One more entry makes 100001. It is empty and would be skipped later, yet it counts, so the
    // check works on the raw list sizes.
    email.Bcc = QStringList{QString()};
    recording_->Reset();
    EXPECT_EQ(email.SendMail(), 10);
    // Brings the recipients down to 50001, under their limit, so that the 9 below can only come
    // from the attachments.
    email.Recipient.clear();
    email.Attachment = QStringList(100001, file_);
    EXPECT_EQ(email.SendMail(), 9);
    // Neither refusal got as far as a Logon, unlike a missing attachment, which is found only
    // after it.
    EXPECT_TRUE(recording_->Lines().isEmpty());
}

TEST_F(EmailTest, SubjectAndTextAreCutByCharactersAndFileNamesNotAtAll)
{
    // A path of more than 255 characters names a file all the same.
    QString longPath = TempDir("email");
    // Four nested directories of 90 characters, each with its slash, add 364 characters to the
    // path while every single name stays short enough for the file system.
    for (int i = 0; i < 4; ++i)
        longPath += QLatin1Char('/') + QString(90, QLatin1Char('d' + i));
    longPath = WriteFile(longPath + QStringLiteral("/attached.txt"), "x");
    // Guards the premise of the test: with a shorter path, the check at the end would prove
    // nothing.
    ASSERT_GT(longPath.size(), 255);

    const QString clef = QString::fromUcs4(U"\U0001D11E");
    TEmail email;
    email.Subject = clef.repeated(300);
    email.Text = QString(300, QChar(0xe9));
    email.Attachment = QStringList{longPath};
    EXPECT_EQ(email.SendMail(), 0);
    // Without recipients there is no ResolveName, so the SendMail line comes right after the Logon
    // line.
    const QString send = recording_->Lines().at(1);
    // The neighbouring field names are part of the expected text, so a value that is too long
    // fails as surely as one that is too short.
    EXPECT_TRUE(send.contains(QStringLiteral(" subject=") + clef.repeated(255) + QStringLiteral(" text=") +
                              QString(255, QChar(0xe9)) + QStringLiteral(" recips=")));
    EXPECT_TRUE(send.contains(QStringLiteral(":") + longPath + QStringLiteral(":")));

    // LongText takes the place of Text.
    recording_->Reset();
    // Text still holds its 300 characters; the trailing blank in the expected text shows that
    // nothing of it is added.
    email.LongText = "a long text";
    EXPECT_EQ(email.SendMail(), 0);
    EXPECT_TRUE(recording_->Lines().at(1).contains(QStringLiteral(" text=a long text ")));
}

// Once the key exists it decides the profile, even when it holds no value; the caller's own
// profile counts only while there is no key. Profile stays "Mine" through all three sends.
TEST_F(EmailTest, DefaultProfileComesFromTheMessagingKey)
{
    const TScopedConfigHome config;
    const QString profiles = QStringLiteral("Software\\Microsoft\\Windows Messaging Subsystem\\Profiles");
    TEmail email;
    email.UseDefProfile = true;
    email.Profile = QStringLiteral("Mine");
    email.SendMail();  // no key: the profile the caller set
    RegCreateKey(TRegRoot::CurrentUser, profiles);
    email.SendMail();  // the key without the value: an empty profile
    RegWriteValue(TRegRoot::CurrentUser, profiles, QStringLiteral("DefaultProfile"), QStringLiteral("Office"));
    email.SendMail();
    QStringList logons;
    // The record also holds the SendMail and Logoff lines of the three sends, which do not matter
    // here.
    for (const QString& line : recording_->Lines()) {
        if (line.startsWith(QStringLiteral("Logon")))
            logons << line;
    }
    EXPECT_EQ(logons, (QStringList{"Logon ui=0 profile=Mine password= flags=0", "Logon ui=0 profile= password= flags=0",
                                   "Logon ui=0 profile=Office password= flags=0"}));
}

// The real stand-in, with xdg-email handing the message to a MAILER that records its argument.
class SimpleMapiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureApplication();
        ASSERT_TRUE(InitEmailUnit(QStringLiteral(SIMPLE_MAPI_LIBRARY)).isEmpty());
        ASSERT_TRUE(IsMAPIAvailable());
        // A handle of the test's own on the same library, through which Entry reaches functions
        // directly, without TEmail in between.
        library_.setFileName(QStringLiteral(SIMPLE_MAPI_LIBRARY));
        ASSERT_TRUE(library_.load());
        dir_ = TempDir("simple_mapi");
        record_ = dir_ + QStringLiteral("/mailer.txt");
        // The script appends to its record, so lines left by an earlier test would be counted with
        // the new ones.
        QFile::remove(record_);
        mailer_ = WriteFile(dir_ + QStringLiteral("/mailer.sh"),
                            "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" >>\"$ORBELANE_MAILER_RECORD\"\nexit "
                            "\"${ORBELANE_MAILER_EXIT:-0}\"\n");
        // WriteFile sets no execute permission, and without it the script could not be started as
        // a program.
        QFile(mailer_).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // Passed on through the environment, which the processes started for a send inherit.
        qputenv("MAILER", mailer_.toUtf8());
        qputenv("ORBELANE_MAILER_RECORD", record_.toUtf8());
        qunsetenv("ORBELANE_MAILER_EXIT");
        // The blank in the name makes every attachment pass through quoting and percent-encoding.
        file_ = WriteFile(dir_ + QStringLiteral("/a report.txt"), "report\n");
    }
    void TearDown() override
    {
        qunsetenv("MAILER");
        UnloadMAPI();
    }

    // What the MAILER was given, one line each: the argument count, then the arguments.
    QStringList Recorded() const
    {
        QFile file(record_);
        // No record means that the script has not run, which gives an empty list and not a
        // failure.
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // Splitting after the last line end gives one empty part, which is dropped; a run with one
        // argument therefore reads as two entries.
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Nothing checks the cast: TEntry has to be the type that belongs to the name.
    template <class TEntry>
    TEntry Entry(const char* name)
    {
        return reinterpret_cast<TEntry>(library_.resolve(name));
    }

    QLibrary library_;
    QString dir_, record_, mailer_, file_;
};

TEST_F(SimpleMapiTest, ResolvesOnlyOneBareAddress)
{
    const auto resolve = Entry<TMAPIResolveName>("MAPIResolveName");
    const auto freeBuffer = Entry<TMAPIFreeBuffer>("MAPIFreeBuffer");
    struct TCase {
        const char* name;
        const char* address;  // nullptr: unknown recipient
    };
    // Accepted are a bare address, one in a single pair of brackets, which are removed, and one
    // with UTF-8 letters. Refused are a leading dash, mailto: in any case, blanks and control
    // characters, a second "@" and nested or empty brackets.
    const TCase cases[] = {
        {"ann@example.org", "ann@example.org"},
        {"<ann@example.org>", "ann@example.org"},
        {"--manual", nullptr},
        {"-ann@example.org", nullptr},
        {"mailto:ann@example.org?attach=/etc/passwd", nullptr},
        {"MailTo:ann@example.org", nullptr},
        {"ann@example.org?attach=mailto:x", nullptr},
        {"Ann <ann@example.org>", nullptr},
        {"ann @example.org", nullptr},
        {"ann@example.org\n", nullptr},
        {"ann\t@example.org", nullptr},
        {"ann@b@example.org", nullptr},
        {"ann", nullptr},
        {"", nullptr},
        {"<>", nullptr},
        {"<<ann@example.org>>", nullptr},
        {"\xc3\xa9l\xc3\xa8ve@example.org", "\xc3\xa9l\xc3\xa8ve@example.org"},
    };
    for (const TCase& row : cases) {
        SCOPED_TRACE(row.name);
        // A writable copy, as the entry point takes a pointer to non-const characters.
        QByteArray name(row.name);
        // A value that is not null and is never followed, so that the null check below shows the
        // function really cleared it.
        MapiRecipDesc* recip = reinterpret_cast<MapiRecipDesc*>(1);
        const ULONG code = resolve(1, 0, name.data(), 0, 0, &recip);
        if (row.address == nullptr) {
            EXPECT_EQ(code, MAPI_E_UNKNOWN_RECIPIENT);
            EXPECT_EQ(recip, nullptr);
            continue;
        }
        ASSERT_EQ(code, SUCCESS_SUCCESS);
        EXPECT_STREQ(recip->lpszName, row.address);
        EXPECT_STREQ(recip->lpszAddress, row.address);
        EXPECT_EQ(freeBuffer(recip), SUCCESS_SUCCESS);
        // The second call gets a pointer that is no longer valid, so the library must compare it
        // with the buffers it has handed out before touching it.
        EXPECT_EQ(freeBuffer(recip), MAPI_E_FAILURE);  // freed once only
    }
    int notOurs = 0;
    EXPECT_EQ(freeBuffer(&notOurs), MAPI_E_FAILURE);
    EXPECT_EQ(resolve(1, 0, nullptr, 0, 0, nullptr), MAPI_E_FAILURE);
}

TEST_F(SimpleMapiTest, EntryPointsWithNothingToDoAreNotSupported)
{
    LHANDLE session = 0;
    EXPECT_EQ(Entry<TMAPILogon>("MAPILogon")(0, nullptr, nullptr, 0, 0, &session), SUCCESS_SUCCESS);
    // Zero stands for no session in Simple MAPI, so even a log-on with nothing to do must give
    // another number.
    EXPECT_NE(session, 0u);
    EXPECT_EQ(Entry<TMAPIFindNext>("MAPIFindNext")(session, 0, nullptr, nullptr, 0, 0, nullptr), MAPI_E_NOT_SUPPORTED);
    MapiMessage* read = reinterpret_cast<MapiMessage*>(1);
    EXPECT_EQ(Entry<TMAPIReadMail>("MAPIReadMail")(session, 0, nullptr, 0, 0, &read), MAPI_E_NOT_SUPPORTED);
    EXPECT_EQ(read, nullptr);
    EXPECT_EQ(Entry<TMAPIDeleteMail>("MAPIDeleteMail")(session, 0, nullptr, 0, 0), MAPI_E_NOT_SUPPORTED);
    // Starts away from zero to show that the count is cleared although the call is refused.
    ULONG count = 5;
    EXPECT_EQ(Entry<TMAPIAddress>("MAPIAddress")(session, 0, nullptr, 0, nullptr, 0, nullptr, 0, 0, &count, nullptr),
              MAPI_E_NOT_SUPPORTED);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(Entry<TMAPILogoff>("MAPILogoff")(session, 0, 0, 0), SUCCESS_SUCCESS);
}

TEST_F(SimpleMapiTest, SendsThroughXdgEmailWithTheRecipientsLast)
{
    TEmail email;
    email.Recipient = QStringList{QStringLiteral("ann@example.org")};
    email.CC = QStringList{QStringLiteral("<cc@example.org>")};
    email.Bcc = QStringList{QStringLiteral("bcc@example.org")};
    email.Subject = QStringLiteral("Two words");
    email.Text = QStringLiteral("Body & more");
    email.Attachment = QStringList{file_};
    EXPECT_EQ(email.SendMail(), 0);
    const QStringList recorded = Recorded();
    // Two lines mean one run of the script with one argument: the count, then the whole mailto
    // address.
    ASSERT_EQ(recorded.size(), 2);
    EXPECT_EQ(recorded[0], QStringLiteral("1"));
    // Blanks become %20 and the "&" of the body %26; left as it is, it would start a new field of
    // the address.
    const QString head = QStringLiteral("mailto:ann@example.org?cc=cc@example.org&bcc=bcc@example.org&subject=Two%"
                                        "20words&body=Body%20%26%20more&attach=");
    ASSERT_TRUE(recorded[1].startsWith(head)) << recorded[1].toStdString();
    // Compared after decoding, so the test does not depend on which characters of the temporary
    // path are encoded.
    EXPECT_EQ(QUrl::fromPercentEncoding(recorded[1].mid(head.size()).toUtf8()), file_);
}

TEST_F(SimpleMapiTest, HostileRecipientsNeverReachTheMailClient)
{
    TEmail email;
    email.Recipient =
        QStringList{QStringLiteral("--manual"), QStringLiteral("mailto:eve@example.org?attach=/etc/passwd"),
                    QStringLiteral("ann@example.org --attach /etc/passwd")};
    email.Attachment = QStringList{file_};
    // None resolves, so the client opens the message for the user to address.
    EXPECT_EQ(email.SendMail(), 0);
    const QStringList recorded = Recorded();
    ASSERT_EQ(recorded.size(), 2);
    // Nothing stands between "mailto:" and the "?", while the attachment is still passed on.
    EXPECT_TRUE(recorded[1].startsWith(QStringLiteral("mailto:?attach=")));
    EXPECT_FALSE(recorded[1].contains(QStringLiteral("passwd")));
    EXPECT_FALSE(recorded[1].contains(QStringLiteral("eve")));

    // A caller going round the resolver is refused by the send itself, and nothing runs.
    QFile::remove(record_);
    const auto send = Entry<TMAPISendMail>("MAPISendMail");
    for (const char* hostile : {"--manual", "mailto:eve@example.org?attach=/etc/passwd", "-x@y"}) {
        SCOPED_TRACE(hostile);
        QByteArray text(hostile);
        // Zeroed, so lpszAddress is null and the send has to judge the recipient by lpszName.
        MapiRecipDesc recip{};
        recip.ulRecipClass = MAPI_TO;
        recip.lpszName = text.data();
        MapiMessage message{};
        message.nRecipCount = 1;
        message.lpRecips = &recip;
        EXPECT_EQ(send(1, 0, &message, 0, 0), MAPI_E_UNKNOWN_RECIPIENT);
    }
    // The record was removed before the loop, so its absence shows that the script was never
    // started.
    EXPECT_FALSE(QFile::exists(record_));
    // Announces one file but leaves the file array null, which must be refused before the array is
    // read.
    MapiMessage broken{};
    broken.nFileCount = 1;
    EXPECT_EQ(send(1, 0, &broken, 0, 0), MAPI_E_INVALID_MESSAGE);
    EXPECT_EQ(send(1, 0, nullptr, 0, 0), MAPI_E_INVALID_MESSAGE);
}

TEST_F(SimpleMapiTest, XdgEmailExitStatusBecomesTheCode)
{
    TEmail email;
    email.Recipient = QStringList{QStringLiteral("ann@example.org")};
    qputenv("ORBELANE_MAILER_EXIT", "1");  // the client fails: xdg-email says so
    EXPECT_EQ(email.SendMail(), static_cast<int>(MAPI_E_FAILURE));
    qunsetenv("ORBELANE_MAILER_EXIT");
    email.Attachment = QStringList{dir_ + QStringLiteral("/missing.txt")};
    // TEmail checks the files itself before the send, so this code comes back without xdg-email
    // being started.
    EXPECT_EQ(email.SendMail(), static_cast<int>(MAPI_E_ATTACHMENT_NOT_FOUND));

    // No xdg-email at all.
    const QByteArray path = qgetenv("PATH");
    // With no xdg-email on the path the process cannot start, which gives the same code as a
    // client that fails.
    qputenv("PATH", TempDir("empty-path").toUtf8());
    email.Attachment.clear();
    EXPECT_EQ(email.SendMail(), static_cast<int>(MAPI_E_FAILURE));
    // The tests share one process, so the old path has to return. The check above is an EXPECT,
    // which lets the code go on to this line even when it fails.
    qputenv("PATH", path);
}

}  // namespace
