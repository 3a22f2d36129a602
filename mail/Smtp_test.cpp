// The SMTP client against a real server (aiosmtpd on loopback, started here) whose messages are
// read back with Python's email module, and against a scripted server in this process for the
// error paths: the client's waits run the event loop, so the scripted server answers from
// inside them.
#include "Smtp.h"

#include "MailEncoders.h"
#include "RealSmtpServer.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <malloc.h>
#include <memory>
#include <random>

namespace {

// Qt's sockets, timers and event loop need an application object. It is made once, if none exists
// yet, and never deleted, so it outlives the servers and clients of each test.
void EnsureApplication()
{
    // QCoreApplication takes argc by reference and keeps using argv, so both must live as long as
    // the application. Static storage gives them that; ordinary locals would dangle as soon as
    // this function returned.
    static int argc = 1;
    static char name[] = "mail_smtp_test";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance() == nullptr)
        new QCoreApplication(argc, argv);
}

// The same seed gives the same bytes on each run, because the standard fixes the output of
// std::mt19937. One generator step is spent per byte and its low eight bits are kept, so zero
// bytes, line ends and values above 127 can all turn up in the data.
QByteArray RandomBytes(int size, unsigned seed)
{
    std::mt19937 generator(seed);
    QByteArray bytes(size, '\0');
    for (char& b : bytes)
        b = static_cast<char>(generator());
    return bytes;
}

// The view is built from pointer and size, not from a C string, because the random attachments may
// hold zero bytes that would otherwise cut the file short. The result is the path that goes into
// Attachments.
QString WriteAttachment(const std::string& leaf, const QByteArray& bytes)
{
    return QString::fromStdString(WriteTempFile(leaf, std::string_view(bytes.constData(), bytes.size())));
}

// The digest as lower-case hex, the form the tests compare with the "sha256" field of a part the
// message reader reports. Binary content is checked this way without carrying it through JSON.
QString Sha256(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// The display names and addresses a header gives, as the message reader lists them, in JSON
// so that a difference reads plainly.
std::string Addresses(const std::vector<std::pair<QString, QString>>& entries)
{
    QJsonArray list;
    for (const auto& [name, address] : entries)
        list.append(QJsonArray{name, address});
    return QJsonDocument(list).toJson(QJsonDocument::Compact).toStdString();
}

// Writes the reader's value in the same compact form as Addresses. A value that is absent or no
// array turns into an empty array, so a message without CC gives [] and equals Addresses of an
// empty list.
std::string ReadAddresses(const QJsonValue& parsed)
{
    return QJsonDocument(parsed.toArray()).toJson(QJsonDocument::Compact).toStdString();
}

// The lines of a message's header, its top header block, without their line ends.
QList<QByteArray> HeaderLines(const QByteArray& raw)
{
    // The text is cut just before the line end of the last header line, so that line has no
    // carriage return while the others still do. This is why the loop tests for one before it
    // chops.
    QList<QByteArray> lines = raw.left(raw.indexOf("\r\n\r\n")).split('\n');
    for (QByteArray& line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    return lines;
}

// A header field's lines, unfolded: the line that begins with name and its continuation lines.
QByteArray HeaderField(const QByteArray& raw, const QByteArray& name)
{
    // An empty field means the name has not been met yet, so continuation lines of earlier fields
    // are passed over. Once it is set, lines that start with a blank or tab are appended with that
    // blank kept, and the first other line ends the search. The name should include its colon, or
    // a longer field name could match.
    QByteArray field;
    for (const QByteArray& line : HeaderLines(raw)) {
        if (line.startsWith(name))
            field = line;
        else if (!field.isEmpty() && (line.startsWith(' ') || line.startsWith('\t')))
            field += line;
        else if (!field.isEmpty())
            break;
    }
    return field;
}

// The text of the UTF-8 encoded words in a field, joined as RFC 2047 joins neighbouring ones.
QString EncodedWordsText(const QByteArray& field)
{
    // The bytes of the words are gathered first and decoded as UTF-8 once at the end, so a
    // character whose bytes were split between two words still comes out whole. Whatever stands
    // between the words, such as folding blanks, is dropped.
    QByteArray text;
    for (qsizetype at = field.indexOf("=?UTF-8?B?"); at >= 0; at = field.indexOf("=?UTF-8?B?", at)) {
        // The opening mark is 10 characters long, so the payload starts at at + 10. In
        // =?UTF-8?B?SGk=?= the closing mark is found at 14, and the four characters from 10 on,
        // SGk=, decode to Hi. Base64 has no question mark, so the first ?= found is the end of the
        // word.
        const qsizetype end = field.indexOf("?=", at + 10);
        text += QByteArray::fromBase64(field.mid(at + 10, end - at - 10));
        at = end;
    }
    return QString::fromUtf8(text);
}

// Length in bytes without the line end, over header and body alike. The tests hold it against 998,
// the most that the mail standards allow for a line without its CRLF.
qsizetype LongestLine(const QByteArray& raw)
{
    qsizetype longest = 0;
    for (const QByteArray& line : raw.split('\n'))
        longest = std::max(longest, line.endsWith('\r') ? line.size() - 1 : line.size());
    return longest;
}

// A server in this process that answers each line it receives as the test says.
class TScriptedServer : public QObject {
public:
    // The reply to a line (bytes to send, may be empty); close drops the connection after it.
    struct TAnswer {
        // Sent exactly as given, with no line end added, so a script can also send half a reply or
        // one that never ends.
        QByteArray reply;
        bool close = false;
    };
    using TResponder = std::function<TAnswer(const QByteArray& line)>;

    // Greets each connection and then hands its input to Read. The handlers run from the event
    // loop, thus while the client under test waits in Send on the same thread; no second thread is
    // involved. The sockets are children of server_ and are freed with it.
    TScriptedServer(QByteArray greeting, TResponder responder, bool closeAfterGreeting = false)
        : greeting_(std::move(greeting)), responder_(std::move(responder)), closeAfterGreeting_(closeAfterGreeting)
    {
        // Port 0 lets the system pick a free port, which Port() then reports, so tests that run
        // side by side do not collide.
        server_.listen(QHostAddress::LocalHost, 0);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so the queue is emptied each
            // time.
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                ++connections;
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Read(socket); });
                socket->write(greeting_);
                socket->flush();
                // disconnectFromHost first sends what is still queued, so the client gets the
                // greeting before it sees the close.
                if (closeAfterGreeting_)
                    socket->disconnectFromHost();
            }
        });
    }
    quint16 Port() const { return server_.serverPort(); }

    // The lines received, without their CRLF and in order of arrival, commands and message data
    // alike. Data lines stand here as they crossed the wire, so a doubled leading dot is still
    // doubled.
    QList<QByteArray> lines;
    // Counts accepted connections. A test that expects 0 shows that the client gave up before it
    // reached the network.
    int connections = 0;

private:
    // TCP keeps no line borders, so a read can bring part of a line or several at once. Input is
    // collected in pending_ and taken off line by line; the rest waits for the next read. The
    // buffer belongs to the object and not to a socket, so connections have to follow one another.
    void Read(QTcpSocket* socket)
    {
        pending_ += socket->readAll();
        qsizetype end = 0;
        while ((end = pending_.indexOf("\r\n")) >= 0) {
            const QByteArray line = pending_.left(end);
            // The two extra bytes are the CRLF. With "QUIT\r\nHE" pending, end is 4, the line is
            // QUIT, six bytes go, and HE stays for the next read.
            pending_.remove(0, end + 2);
            // Recorded before the responder is asked, so a line that is answered with silence or a
            // close is still seen by the test.
            lines.append(line);
            const TAnswer answer = responder_(line);
            if (!answer.reply.isEmpty()) {
                socket->write(answer.reply);
                socket->flush();
            }
            if (answer.close) {
                socket->disconnectFromHost();
                // Lines that came in behind the one answered with a close are neither recorded nor
                // answered.
                return;
            }
        }
    }

    QTcpServer server_;
    QByteArray greeting_;
    TResponder responder_;
    bool closeAfterGreeting_;
    QByteArray pending_;
};

// A well-behaved dialogue: 250 to everything, 354 to DATA, silence during the data, 221 to QUIT.
TScriptedServer::TResponder PoliteServer()
{
    // The state sits behind a shared pointer because std::function copies its target and the
    // lambda is not mutable: the copies must share one flag. Each call of PoliteServer starts a
    // fresh dialogue.
    auto inData = std::make_shared<bool>(false);
    return [inData](const QByteArray& line) -> TScriptedServer::TAnswer {
        if (*inData) {
            // A text line that is just a dot arrives as two dots, so a lone dot can mean nothing
            // but the end of the data. Without this test the server would never answer again and
            // the client would run into its time-out.
            if (line == ".") {
                *inData = false;
                return {"250 queued\r\n"};
            }
            return {};
        }
        if (line == "DATA") {
            *inData = true;
            return {"354 go ahead\r\n"};
        }
        if (line == "QUIT")
            return {"221 bye\r\n", true};
        return {"250 ok\r\n"};
    };
}

// A client ready to send to a server on this machine; tests then change the fields they care
// about. Addresses are written as address|display name, with the name optional. NoMessage keeps
// the success box away. The template argument lets a subclass such as TProbedSMTP be set up in the
// same way.
template <class TClient = TSMTP>
std::unique_ptr<TClient> MakeClient(quint16 port)
{
    auto smtp = std::make_unique<TClient>();
    smtp->Server = QStringLiteral("127.0.0.1");
    smtp->ServiceName = QStringLiteral("orbelane-no-such-service");  // so DefaultPort is used
    smtp->DefaultPort = port;
    smtp->NoMessage = true;
    smtp->TimeOut = 20;
    smtp->From = QStringLiteral("sender@example.org|Sender Name");
    smtp->Recipient = QStringLiteral("rcpt@example.com");
    return smtp;
}

// Turns both outcomes into text, so a test compares one string: "sent" after a normal return, or
// the message of the exception. When an assertion fails, the client's own error text is therefore
// in the output.
std::string SendError(TSMTP& smtp)
{
    try {
        smtp.Send();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "sent";
}

// The real server is started once for the suite and shared, so its messages pile up across tests.
// A test reads Count() before it sends and then looks at message before + 1, which keeps it
// independent of which tests ran earlier.
class Smtp : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Has to come first, since the server object and the clients made later rely on the
        // application object for their events.
        EnsureApplication();
        real_ = new TRealServer;
    }
    static void TearDownTestSuite()
    {
        delete real_;
        real_ = nullptr;
    }
    static TRealServer* real_;
};
TRealServer* Smtp::real_ = nullptr;

// The whole path of a MIME message: two attachments, copy and blind copy recipients, and body
// lines that begin with dots. It checks the order of the client's states, the envelope, the
// decoded content and the transcript.
TEST_F(Smtp, MimeMessageArrivesWhole)
{
    // No client can connect to port 0, so the test stops here and does not fail later with a less
    // clear connection error.
    ASSERT_NE(real_->Port(), 0);
    const int before = real_->Count();
    const QByteArray binary = RandomBytes(200000, 1);
    // Holds the things an encoding or the data phase could damage: an empty line, an equals sign,
    // which is the escape character of quoted-printable, a leading dot and a final line end.
    const QByteArray text = "first line\n\nafter a blank line, a = sign\n.starts with a dot\nlast\n";
    const QString binaryPath = WriteAttachment("picture.bin", binary);
    const QString textPath = WriteAttachment("notes.txt", text);
    auto smtp = MakeClient(real_->Port());
    smtp->Subject = QStringLiteral("Files");
    smtp->CC = {QStringLiteral("cc1@example.com|One"), QStringLiteral("cc2@example.com")};
    smtp->BCC = {QStringLiteral("hidden@example.com")};
    smtp->Body = {QStringLiteral("Hello,"), QStringLiteral("."), QStringLiteral("..two dots")};
    smtp->Attachments = {textPath, binaryPath};
    std::vector<int> statuses;
    // The callback can come several times within one state, so a status equal to the last one
    // noted is skipped. The list then holds just the transitions.
    smtp->OnStatusChange = [&] {
        if (statuses.empty() || statuses.back() != smtp->Status())
            statuses.push_back(smtp->Status());
    };
    ASSERT_EQ(SendError(*smtp), "sent");
    EXPECT_FALSE(smtp->AttachmentsFailed());
    // ssEncoding stands before ssEnvelope: attachments are encoded after HELO but before MAIL
    // FROM, so trouble while encoding is known before a message has been started on the server.
    EXPECT_EQ(statuses, (std::vector<int>{ssConnecting, ssHelo, ssEncoding, ssEnvelope, ssHeaders, ssBody,
                                          ssAttachments, ssQuit, ssIdle}));
    ASSERT_EQ(real_->Count(), before + 1);
    const int n = before + 1;
    const QJsonObject envelope = real_->Envelope(n);
    EXPECT_EQ(envelope[QStringLiteral("from")].toString(), QStringLiteral("sender@example.org"));
    // The order of the RCPT commands is the recipient, then CC, then BCC. The display name One
    // must not get into the envelope.
    EXPECT_EQ(envelope[QStringLiteral("to")].toArray().toVariantList(),
              (QVariantList{QStringLiteral("rcpt@example.com"), QStringLiteral("cc1@example.com"),
                            QStringLiteral("cc2@example.com"), QStringLiteral("hidden@example.com")}));
    const QJsonObject parsed = real_->Parsed(n);
    EXPECT_EQ(parsed[QStringLiteral("subject")].toString(), QStringLiteral("Files"));
    EXPECT_EQ(parsed[QStringLiteral("from")].toString(), QStringLiteral("Sender Name <sender@example.org>"));
    // The lines "." and "..two dots" come back unchanged. The client adds a dot to each on the way
    // out and the server takes it off again; without that, the first would have ended the message.
    EXPECT_EQ(parsed[QStringLiteral("text")].toString(), QStringLiteral("Hello,\n.\n..two dots\n"));
    EXPECT_TRUE(parsed[QStringLiteral("defects")].toArray().isEmpty());
    const QJsonArray parts = parsed[QStringLiteral("parts")].toArray();
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[0][QStringLiteral("type")].toString(), QStringLiteral("text/plain"));
    EXPECT_EQ(parts[0][QStringLiteral("name")].toString(), QStringLiteral("notes.txt"));
    // The reader gives the text part without its last line end, hence the expected text loses its
    // final character.
    EXPECT_EQ(parts[0][QStringLiteral("text")].toString().toStdString(), text.chopped(1).toStdString());
    EXPECT_EQ(parts[1][QStringLiteral("type")].toString(), QStringLiteral("application/octet-stream"));
    EXPECT_EQ(parts[1][QStringLiteral("name")].toString(), QStringLiteral("picture.bin"));
    EXPECT_EQ(parts[1][QStringLiteral("sha256")].toString(), Sha256(binary));
    // BCC stands in no header; the transcript has the dialogue but not the data.
    EXPECT_FALSE(real_->Raw(n).contains("hidden@example.com"));
    EXPECT_TRUE(smtp->Transcript.contains(QStringLiteral("RCPT TO:<hidden@example.com>")));
    EXPECT_FALSE(smtp->Transcript.contains(QStringLiteral("Hello,")));
    EXPECT_TRUE(smtp->Transcript.contains(QStringLiteral("QUIT")));
}

TEST_F(Smtp, UuencodedMessageArrivesWhole)
{
    const int before = real_->Count();
    // A full uuencode line carries 45 bytes, so this file fills exactly 30 lines, while the 1001
    // bytes of the second make 22 full lines and one of 11. The two cover an exact end and a short
    // last group.
    const QByteArray first = RandomBytes(45 * 30, 2);  // a multiple of the group
    const QByteArray second = RandomBytes(1001, 3);
    auto smtp = MakeClient(real_->Port());
    smtp->SetEncoding(etUU);
    smtp->Body = {QStringLiteral("Two files.")};
    smtp->Attachments = {WriteAttachment("First.BIN", first), WriteAttachment("second.dat", second)};
    ASSERT_EQ(SendError(*smtp), "sent");
    const QJsonObject parsed = real_->Parsed(before + 1);
    const QJsonArray blocks = parsed[QStringLiteral("uu")].toArray();
    ASSERT_EQ(blocks.size(), 2);
    // The file was written as First.BIN: the name in the begin line goes out in lower case, though
    // the file is still opened under its own name.
    EXPECT_EQ(blocks[0][QStringLiteral("name")].toString(), QStringLiteral("first.bin"));
    EXPECT_EQ(blocks[0][QStringLiteral("sha256")].toString(), Sha256(first));
    EXPECT_EQ(blocks[1][QStringLiteral("name")].toString(), QStringLiteral("second.dat"));
    EXPECT_EQ(blocks[1][QStringLiteral("sha256")].toString(), Sha256(second));
    EXPECT_TRUE(real_->Raw(before + 1).contains("X-Encoding:      UUENCODE\r\n"));
}

TEST_F(Smtp, TextBeyondAsciiGoesAsDeclaredUtf8)
{
    const int before = real_->Count();
    auto smtp = MakeClient(real_->Port());
    smtp->From = QStringLiteral("sender@example.org|Jürgen Groß");
    // Longer than one encoded word may be, since RFC 2047 limits a word to 75 characters. The
    // reader has to get the typed subject back with no blank added or lost where two words meet.
    smtp->Subject = QStringLiteral("Grüße aus Köln — a subject long enough to need more than one encoded word");
    smtp->Body = {QStringLiteral("Schöne Grüße"), QStringLiteral("€ and ✓")};
    const QByteArray bytes = RandomBytes(300, 9);
    smtp->Attachments = {WriteAttachment("Bericht für Müller.bin", bytes)};
    ASSERT_EQ(SendError(*smtp), "sent");
    const QJsonObject parsed = real_->Parsed(before + 1);
    EXPECT_EQ(parsed[QStringLiteral("subject")].toString(), smtp->Subject);
    EXPECT_EQ(parsed[QStringLiteral("from")].toString(), QStringLiteral("Jürgen Groß <sender@example.org>"));
    EXPECT_EQ(parsed[QStringLiteral("charset")].toString(), QStringLiteral("utf-8"));
    EXPECT_EQ(parsed[QStringLiteral("text")].toString(), QStringLiteral("Schöne Grüße\n€ and ✓\n"));
    const QJsonArray parts = parsed[QStringLiteral("parts")].toArray();
    ASSERT_EQ(parts.size(), 1);
    EXPECT_EQ(parts[0][QStringLiteral("name")].toString(), QStringLiteral("Bericht für Müller.bin"));
    EXPECT_EQ(parts[0][QStringLiteral("sha256")].toString(), Sha256(bytes));
    // C3 is the first byte of ü, ö and ß in UTF-8, so an umlaut sent raw in a header, the body or
    // the file name would be found here.
    EXPECT_FALSE(real_->Raw(before + 1).contains("\xc3"));  // nothing 8-bit on the wire
}

// An attachment that cannot be read does not stop the send. It is reported in two ways:
// AttachmentsFailed() for the caller, and a note with the number of files at the end of the text
// for the recipient.
TEST_F(Smtp, MissingAttachmentStillSendsAndSaysSo)
{
    const int before = real_->Count();
    auto smtp = MakeClient(real_->Port());
    smtp->Body = {QStringLiteral("See the file.")};
    smtp->Attachments = {QStringLiteral("/nonexistent/folder/gone.pdf")};
    ASSERT_EQ(SendError(*smtp), "sent");
    EXPECT_TRUE(smtp->AttachmentsFailed());
    const QJsonObject parsed = real_->Parsed(before + 1);
    EXPECT_EQ(parsed[QStringLiteral("text")].toString(),
              QStringLiteral("See the file.\n\n**1 file(s) were attached to this\n"
                             "**message.  They could not be sent due to error during encoding\n"));
    EXPECT_TRUE(parsed[QStringLiteral("parts")].toArray().isEmpty());
    // With no part left after the text, the multipart message must still be closed by its final
    // delimiter. The boundary is read after the send because sending can replace it.
    EXPECT_TRUE(real_->Raw(before + 1).endsWith("\r\n--" + smtp->Boundary().toLatin1() + "--\r\n"));
}

// The client has a boundary from the moment it is made, so the test can put that very string into
// the body. Left as it was, the first body line would read as a delimiter and the second as the
// end of the message.
TEST_F(Smtp, BodyLineLikeTheBoundaryMakesANewOne)
{
    const int before = real_->Count();
    auto smtp = MakeClient(real_->Port());
    const QString first = smtp->Boundary();
    smtp->Body = {QStringLiteral("--") + first, QStringLiteral("--") + first + QStringLiteral("--")};
    smtp->Attachments = {WriteAttachment("a.bin", RandomBytes(100, 4))};
    ASSERT_EQ(SendError(*smtp), "sent");
    EXPECT_NE(smtp->Boundary(), first);
    const QJsonObject parsed = real_->Parsed(before + 1);
    // The body lines themselves must arrive untouched: it is the boundary that gives way, not the
    // text.
    EXPECT_EQ(parsed[QStringLiteral("text")].toString(), smtp->Body.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    EXPECT_EQ(parsed[QStringLiteral("parts")].toArray().size(), 1);
}

TEST_F(Smtp, BoundaryAfterALineBreakInsideABodyLineMakesANewOne)
{
    const int before = real_->Count();
    auto smtp = MakeClient(real_->Port());
    const QString first = smtp->Boundary();
    // The body string begins with "above", so a check of how each string starts would miss the
    // delimiter behind the line break. The client has to look at the lines that result after
    // splitting. With the old boundary, a reader would take the rest of the text and the
    // attachment for matter after the end.
    smtp->Body = {QStringLiteral("above\n--") + first + QStringLiteral("--"), QStringLiteral("below")};
    const QByteArray bytes = RandomBytes(100, 5);
    smtp->Attachments = {WriteAttachment("b.bin", bytes)};
    ASSERT_EQ(SendError(*smtp), "sent");
    EXPECT_NE(smtp->Boundary(), first);
    const QJsonObject parsed = real_->Parsed(before + 1);
    EXPECT_EQ(parsed[QStringLiteral("text")].toString(),
              QStringLiteral("above\n--") + first + QStringLiteral("--\nbelow\n"));
    const QJsonArray parts = parsed[QStringLiteral("parts")].toArray();
    ASSERT_EQ(parts.size(), 1);
    EXPECT_EQ(parts[0][QStringLiteral("sha256")].toString(), Sha256(bytes));
}

// Checks how body strings are cut into lines on the wire. A line end closes a line, and what
// follows it, even nothing, is a further line: "x\n" gives "x" and an empty line.
TEST_F(Smtp, EveryLineEndInsideABodyLineEndsALine)
{
    struct TCase {
        const char* name;
        TEncoding encoding;
        QStringList body;
        QList<QByteArray> sent;
    };
    // In the third case CR, CRLF and LF each end one line, while LF followed by CR counts as two
    // ends and so leaves an empty line between c and d. The fourth shows that the dot is doubled
    // after the split, on a line that was not the start of its string.
    const std::vector<TCase> cases = {
        {"line end at the end", etMIME, {QStringLiteral("x\n"), QStringLiteral("y")}, {"x", "", "y"}},
        {"only a line end", etMIME, {QStringLiteral("\r\n")}, {"", ""}},
        {"each convention", etMIME, {QStringLiteral("a\rb\r\nc\n\rd")}, {"a", "b", "c", "", "d"}},
        {"dot after a line end", etMIME, {QStringLiteral("a\n.\n")}, {"a", "..", ""}},
        {"uuencoded", etUU, {QStringLiteral("x\n\n")}, {"x", "", ""}},
    };
    for (const TCase& row : cases) {
        SCOPED_TRACE(row.name);
        TScriptedServer server("220 ready\r\n", PoliteServer());
        auto smtp = MakeClient(server.Port());
        smtp->SetEncoding(row.encoding);
        smtp->Body = row.body;
        ASSERT_EQ(SendError(*smtp), "sent");
        // The text stands between the empty line that ends the header and the final "." and QUIT.
        const qsizetype start = server.lines.indexOf(QByteArray(), server.lines.indexOf("DATA")) + 1;
        // indexOf gives -1 when nothing is found, which would make start 0, so a positive value
        // proves that an empty line was there.
        ASSERT_GT(start, 0);
        ASSERT_GE(server.lines.size(), start + 2);
        // The last two lines received are "." and "QUIT". With 12 lines and start 9, mid(9, 1) is
        // the single line of text between them and the header.
        EXPECT_EQ(server.lines.mid(start, server.lines.size() - start - 2), row.sent);
    }
}

TEST_F(Smtp, AsciiMessageLinesAreTheClassicOnes)
{
    TScriptedServer server("220 ready\r\n", PoliteServer());
    auto smtp = MakeClient(server.Port());
    smtp->From = QStringLiteral("me@here.org");
    smtp->CC = {QStringLiteral("a@x.org|A "), QStringLiteral("b@x.org"), QStringLiteral("c@x.org|C")};
    smtp->Priority = ptHigh;
    smtp->ReturnReceipt = true;
    smtp->Subject = QStringLiteral("Hi");
    smtp->Body = {QStringLiteral("one"), QStringLiteral(".dot"), QStringLiteral("with\nbreak")};
    // The quote in the file name has to be escaped inside the quoted name parameter. The file's
    // line end is content to be kept, so it is sent as =0A.
    smtp->Attachments = {WriteAttachment("t\"q.txt", "x\n")};
    ASSERT_EQ(SendError(*smtp), "sent");
    const QByteArray b = smtp->Boundary().toLatin1();
    // The complete dialogue in order, so a change in spacing, in header order or in the empty
    // lines around a delimiter shows up here. HELO gives the domain of the sender's address, and
    // an empty line stands before each delimiter after the first.
    const QList<QByteArray> expected = {
        "HELO here.org",
        "MAIL FROM:<me@here.org>",
        "RCPT TO:<rcpt@example.com>",
        "RCPT TO:<a@x.org>",
        "RCPT TO:<b@x.org>",
        "RCPT TO:<c@x.org>",
        "DATA",
        "From:     <me@here.org>",
        "To:       <rcpt@example.com>",
        "CC:       A <a@x.org>,",
        "          <b@x.org>,",
        "          C<c@x.org>",
        "Return-Receipt-To: <me@here.org>",
        "X-Priority: 1",
        "Subject:  Hi",
        "Mime-Version: 1.0",
        "Content-Type: multipart/mixed; boundary=\"" + b + "\"",
        "X-Encoding: MIME",
        "",
        "This is a multi-part message in MIME format.",
        "",
        "--" + b,
        "Content-Type: text/plain; charset=\"us-ascii\"",
        "Content-Transfer-Encoding: 7bit",
        "",
        "one",
        "..dot",
        "with",
        "break",
        "",
        "--" + b,
        "Content-Type: text/plain; name=\"t\\\"q.txt\"",
        "Content-Transfer-Encoding: quoted-printable",
        "",
        "x=0A",
        "",
        "--" + b + "--",
        ".",
        "QUIT",
    };
    EXPECT_EQ(server.lines, expected);
}

TEST_F(Smtp, DisplayNamesStandForOneAddressEach)
{
    // However a name is typed, each header gives back the typed name with its one address,
    // and nothing the envelope did not have.
    const QStringList names = {
        QStringLiteral("Evil <inj@evil.example>, Bob"),
        QStringLiteral("inj@evil.example"),
        QStringLiteral("Smith, John"),
        QStringLiteral("Say \"hi\""),
        QStringLiteral("back\\slash\\"),
        QStringLiteral("John Q. Public"),
        QStringLiteral("(comment) x"),
        QStringLiteral("[list]"),
        QStringLiteral("undisclosed: a@b.example;"),
        QStringLiteral("\"already quoted\""),
        QStringLiteral("<>"),
        QStringLiteral("Jürgen, <x@y.example>"),
    };
    // Each name goes into From, To and CC at once, since a flaw in quoting would show differently
    // in a single address and in a list. The names hold commas, angle brackets, group syntax,
    // quotes and a final backslash, which unescaped would swallow the closing quote.
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const int before = real_->Count();
        auto smtp = MakeClient(real_->Port());
        smtp->From = QStringLiteral("s@example.org|") + name;
        smtp->Recipient = QStringLiteral("r@example.com|") + name;
        smtp->CC = {QStringLiteral("c1@example.com|") + name, QStringLiteral("c2@example.com|Plain Name")};
        ASSERT_EQ(SendError(*smtp), "sent");
        // Three recipients and no more: an address that is part of a display name must not become
        // a recipient.
        EXPECT_EQ(real_->Envelope(before + 1)[QStringLiteral("to")].toArray().toVariantList(),
                  (QVariantList{QStringLiteral("r@example.com"), QStringLiteral("c1@example.com"),
                                QStringLiteral("c2@example.com")}));
        const QJsonObject parsed = real_->Parsed(before + 1);
        EXPECT_EQ(ReadAddresses(parsed[QStringLiteral("from_addresses")]), Addresses({{name, "s@example.org"}}));
        EXPECT_EQ(ReadAddresses(parsed[QStringLiteral("to_addresses")]), Addresses({{name, "r@example.com"}}));
        EXPECT_EQ(ReadAddresses(parsed[QStringLiteral("cc_addresses")]),
                  Addresses({{name, "c1@example.com"}, {"Plain Name", "c2@example.com"}}));
        EXPECT_TRUE(parsed[QStringLiteral("header_defects")].toArray().isEmpty())
            << QJsonDocument(parsed[QStringLiteral("header_defects")].toArray()).toJson().toStdString();
    }
}

TEST_F(Smtp, DisplayNameGoesAsTypedUnlessItHoldsAddressSyntax)
{
    struct TCase {
        const char* name;
        QByteArray line;
    };
    // Blanks, tabs and the punctuation of the second row need no quoting and go as typed, even at
    // the ends of the name. Brackets, commas, semicolons and dots do need it. Inside quotes, a
    // quote and a backslash each get a backslash in front, so \o/ goes as \\o/.
    const std::vector<TCase> cases = {
        {"Sender Name", "To:       Sender Name<r@example.com>"},
        {"O'Brien-Smith & Co {x} #1 ~!$%*+/=?^_`|", "To:       O'Brien-Smith & Co {x} #1 ~!$%*+/=?^_`|<r@example.com>"},
        {"  spaced\tout  ", "To:         spaced\tout  <r@example.com>"},
        {"Evil <inj@evil>, Bob", "To:       \"Evil <inj@evil>, Bob\"<r@example.com>"},
        {"Say \"hi\" \\o/", "To:       \"Say \\\"hi\\\" \\\\o/\"<r@example.com>"},
        {"John Q. Public", "To:       \"John Q. Public\"<r@example.com>"},
        {"a;b", "To:       \"a;b\"<r@example.com>"},
    };
    for (const TCase& row : cases) {
        SCOPED_TRACE(row.name);
        TScriptedServer server("220 ready\r\n", PoliteServer());
        auto smtp = MakeClient(server.Port());
        smtp->Recipient = QStringLiteral("r@example.com|") + QString::fromUtf8(row.name);
        ASSERT_EQ(SendError(*smtp), "sent");
        const qsizetype to = server.lines.indexOf(row.line);
        EXPECT_GT(to, 0) << server.lines.join('\n').toStdString();
        // The line after To: must already be the next header field, which rules out a continuation
        // line. value() gives an empty array past the end of the list, so a short dialogue fails
        // the check and does not crash.
        EXPECT_EQ(server.lines.value(to + 1).left(8), "Mime-Ver");  // one line, not folded
    }
}

TEST_F(Smtp, LongHeaderLinesAreFoldedAtBlanks)
{
    std::mt19937 generator(7);
    // Words of 1 to 12 equal letters with a blank after each, cut to the wanted size. The trim
    // removes a blank left at the cut, so the result can be a little shorter than asked for.
    const auto words = [&](int size) {
        QString text;
        while (text.size() < size)
            text +=
                QString(generator() % 12 + 1, QChar(static_cast<char16_t>(u'a' + generator() % 26))) + QLatin1Char(' ');
        return text.left(size).trimmed();
    };
    std::vector<std::pair<QString, QString>> many;
    // Each name holds a comma, so it has to be quoted and also folded inside its quotes.
    for (int i = 0; i < 60; ++i)
        many.emplace_back(QStringLiteral("Person %1, of the %2").arg(i).arg(words(40)),
                          QStringLiteral("cc%1@example.com").arg(i));
    struct TCase {
        const char* name;
        QString subject;
        QString fromName;
        std::vector<std::pair<QString, QString>> cc;
        bool within78;     // every header line can be folded to 78 bytes
        bool nameInWords;  // the name has no blank to fold at
    };
    // "Subject:  " takes 10 bytes. With 68 letters the line is 78 bytes and may stay whole; "tail
    // " and 64 letters make 79, so it must be folded at its one blank. Where the text has no blank
    // to fold at, the 78 bytes cannot be kept and the limit of 998 still holds.
    const std::vector<TCase> cases = {
        {"5000 characters in words", words(5000), words(300), {}, true, false},
        {"a line of 78 bytes", QString(68, QLatin1Char('s')), QStringLiteral("Name"), {}, true, false},
        {"a line of 79 bytes", QStringLiteral("tail ") + QString(64, QLatin1Char('s')), QString(), {}, true, false},
        {"runs of blanks and tabs",
         (QStringLiteral("two  three   tab\t") + words(30) + QLatin1Char(' ')).repeated(40),
         QString(),
         {},
         true,
         false},
        {"no blank for 2000 characters",
         QStringLiteral("start ") + QString(2000, QLatin1Char('x')) + QStringLiteral(" end"),
         QString(1500, QLatin1Char('n')),
         {},
         false,
         true},
        {"blanks only at the end",
         QString(1200, QLatin1Char('y')) + QStringLiteral("   "),
         QStringLiteral("Plain"),
         {},
         false,
         false},
        {"sixty copy recipients with long names", QStringLiteral("Hi"), QStringLiteral("Me"), many, true, false},
    };
    for (const TCase& row : cases) {
        SCOPED_TRACE(row.name);
        const int before = real_->Count();
        auto smtp = MakeClient(real_->Port());
        smtp->Subject = row.subject;
        smtp->From = QStringLiteral("s@example.org|") + row.fromName;
        for (const auto& [name, address] : row.cc)
            smtp->CC.append(address + QLatin1Char('|') + name);
        ASSERT_EQ(SendError(*smtp), "sent");
        const QByteArray raw = real_->Raw(before + 1);
        const QJsonObject parsed = real_->Parsed(before + 1);
        // Folding must be undone without a trace: runs of blanks, tabs and blanks at the end all
        // have to come back as they were typed.
        EXPECT_EQ(parsed[QStringLiteral("subject")].toString(), row.subject);
        if (!row.nameInWords) {
            EXPECT_EQ(ReadAddresses(parsed[QStringLiteral("from_addresses")]),
                      Addresses({{row.fromName, "s@example.org"}}));
        } else {
            // A name with no blank to fold at goes as encoded words. The email module keeps the
            // blanks between them in a name, where RFC 2047 readers drop them; read them here.
            const QJsonArray from = parsed[QStringLiteral("from_addresses")].toArray();
            ASSERT_EQ(from.size(), 1);
            EXPECT_EQ(from[0][1].toString(), QStringLiteral("s@example.org"));
            EXPECT_EQ(EncodedWordsText(HeaderField(raw, "From:")), row.fromName);
        }
        EXPECT_EQ(ReadAddresses(parsed[QStringLiteral("cc_addresses")]), Addresses(row.cc));
        EXPECT_LE(LongestLine(raw), 998);
        for (const QByteArray& line : HeaderLines(raw)) {
            // The row with blanks at its end is the tempting case: a fold placed in front of them
            // would leave a continuation line with nothing visible on it.
            EXPECT_NE(line.trimmed(), QByteArray()) << "a line of blanks alone";
            if (row.within78) {
                EXPECT_LE(line.size(), 78) << line.toStdString();
            }
        }
        // A line that fits stays whole, as it always went.
        const QByteArray subjectLine = "Subject:  " + row.subject.toLatin1();
        // Two rows qualify, the subject of exactly 78 bytes and "Hi". The line ends on both sides
        // of the search text make sure that the whole line is matched and not the start of a
        // folded one.
        if (subjectLine.size() <= 78) {
            EXPECT_TRUE(raw.contains("\r\n" + subjectLine + "\r\n"));
        }
    }
}

TEST_F(Smtp, TheLongestAddressFitsEveryHeaderLine)
{
    TScriptedServer server("220 ready\r\n", PoliteServer());
    auto smtp = MakeClient(server.Port());
    // "@example.org" has 12 characters, so the address has 977. The longest field to hold it on
    // one line is Return-Receipt-To: with its colon, blank and both angle brackets it adds 21
    // bytes, and 977 + 21 is 998, the most a line may have.
    const QString address = QString(977 - 12, QLatin1Char('a')) + QStringLiteral("@example.org");
    smtp->From = address + QStringLiteral("|A name whose last word is ") + QString(40, QLatin1Char('w'));
    smtp->Recipient = address;
    smtp->CC = {address + QStringLiteral("|Smith, John"), address};
    smtp->ReturnReceipt = true;
    ASSERT_EQ(SendError(*smtp), "sent");
    const qsizetype data = server.lines.indexOf("DATA");
    const qsizetype end = server.lines.indexOf(QByteArray(), data);
    // Were the empty line not found, end would be -1 and the loop below would check nothing and
    // pass.
    ASSERT_GT(end, data);
    for (qsizetype i = data + 1; i < end; ++i)
        EXPECT_LE(server.lines[i].size(), 998) << i;
    EXPECT_TRUE(server.lines.contains("Return-Receipt-To: <" + address.toLatin1() + ">"));
    EXPECT_TRUE(server.lines.contains(" <" + address.toLatin1() + ">"));  // after the name's words
}

TEST_F(Smtp, LongAttachmentNamesAreFoldedAtBlanks)
{
    const int before = real_->Count();
    auto smtp = MakeClient(real_->Port());
    const QByteArray bytes = RandomBytes(100, 11);
    // The loop adds 11 characters at a time until there are at least 200: 11 + 18 * 11 is 209, and
    // 213 with the extension. The other name has 244 characters and not one blank.
    std::string spaced = "a file name";
    while (spaced.size() < 200)
        spaced += " with words";
    spaced += ".bin";
    const std::string solid = std::string(240, 'v') + ".bin";
    smtp->Attachments = {WriteAttachment(spaced, bytes), WriteAttachment(solid, bytes)};
    ASSERT_EQ(SendError(*smtp), "sent");
    const QByteArray raw = real_->Raw(before + 1);
    EXPECT_LE(LongestLine(raw), 998);
    // The first part's header folds to 78 bytes a line; the second's name has no blank to fold at.
    const QByteArray partHeader = raw.mid(raw.indexOf("Content-Type: application/octet-stream"));
    // HeaderLines stops at the first empty line, so, given text that starts at the first
    // attachment's Content-Type, it yields the rest of that part's header and nothing of the
    // encoded data.
    for (const QByteArray& line : HeaderLines(partHeader))
        EXPECT_LE(line.size(), 78) << line.toStdString();
    const QJsonArray parts = real_->Parsed(before + 1)[QStringLiteral("parts")].toArray();
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[0][QStringLiteral("name")].toString().toStdString(), spaced);
    EXPECT_EQ(parts[1][QStringLiteral("name")].toString().toStdString(), solid);
}

TEST_F(Smtp, IsoTextIsQuotedPrintableAndStaysEncoded)
{
    // All ASCII: the character set the Part gives.
    int before = real_->Count();
    auto smtp = MakeClient(real_->Port());
    smtp->SetCharSet(csISO8859);
    smtp->Body = {QStringLiteral("Cafe = 1")};
    ASSERT_EQ(SendError(*smtp), "sent");
    QJsonObject parsed = real_->Parsed(before + 1);
    EXPECT_EQ(parsed[QStringLiteral("charset")].toString(), QStringLiteral("iso-8859-1"));
    EXPECT_EQ(parsed[QStringLiteral("text")].toString(), QStringLiteral("Cafe = 1\n"));
    // Send puts the encoded lines back into Body, so after it the property holds quoted-printable
    // text. That is why the next message below sets Body anew; sending the old one again would
    // encode its equals signs a second time.
    EXPECT_EQ(smtp->Body, QStringList{QStringLiteral("Cafe =3D 1")});
    // Beyond ASCII, even where Latin-1 would do: UTF-8, declared so.
    before = real_->Count();
    smtp->Body = {QStringLiteral("Café = 1")};
    ASSERT_EQ(SendError(*smtp), "sent");
    parsed = real_->Parsed(before + 1);
    EXPECT_EQ(parsed[QStringLiteral("charset")].toString(), QStringLiteral("utf-8"));
    EXPECT_EQ(parsed[QStringLiteral("text")].toString(), QStringLiteral("Café = 1\n"));
    // The character é is C3 A9 in UTF-8 and so becomes =C3=A9. In Latin-1 it would have been =E9,
    // which tells the two character sets apart.
    EXPECT_EQ(smtp->Body, QStringList{QStringLiteral("Caf=C3=A9 =3D 1")});
    // Uuencoded mail has no character set to choose.
    smtp->SetEncoding(etUU);
    EXPECT_EQ(smtp->CharSet(), csUSASCII);
    // While the encoding is etUU a request for another character set is ignored without an error,
    // so a caller must set the encoding first.
    smtp->SetCharSet(csISO8859);
    EXPECT_EQ(smtp->CharSet(), csUSASCII);
}

TEST_F(Smtp, MessagesWithoutAttachmentsHaveNoMultipartLines)
{
    struct TCase {
        const char* name;
        TEncoding encoding;
        QList<QByteArray> header;
    };
    // Without attachments the MIME message is a single text part with no boundary, and the
    // uuencoded one has no MIME fields at all. ptLow goes out as X-Priority 5, against 1 for
    // ptHigh.
    const std::vector<TCase> cases = {
        {"mime",
         etMIME,
         {"From:     <me@here.org>", "To:       <rcpt@example.com>", "X-Priority: 5", "Mime-Version: 1.0",
          "Content-Type: text/plain; charset=\"us-ascii\"", "Content-Transfer-Encoding: 7bit"}},
        {"uuencoded", etUU, {"From:     <me@here.org>", "To:       <rcpt@example.com>", "X-Priority: 5"}},
    };
    for (const TCase& row : cases) {
        SCOPED_TRACE(row.name);
        TScriptedServer server("220 ready\r\n", PoliteServer());
        auto smtp = MakeClient(server.Port());
        smtp->From = QStringLiteral("me@here.org");
        // With this off, HELO goes out bare, without the domain of the sender's address.
        smtp->UseDomainAddress = false;
        smtp->Priority = ptLow;
        smtp->SetEncoding(row.encoding);
        smtp->Body = {QStringLiteral("text")};
        std::vector<int> progress;
        smtp->OnProgress = [&] { progress.push_back(smtp->Progress()); };
        ASSERT_EQ(SendError(*smtp), "sent");
        QList<QByteArray> expected = {"HELO", "MAIL FROM:<me@here.org>", "RCPT TO:<rcpt@example.com>", "DATA"};
        expected += row.header;
        expected += QList<QByteArray>{"", "text", ".", "QUIT"};
        EXPECT_EQ(server.lines, expected);
        EXPECT_EQ(progress, (std::vector<int>{0, 0, 0}));  // the line, the end of the data, the idle state
    }
}

// One scripted failure: what the server says, how long the client may wait, and the error text and
// state it must end with. The state tells at which step of the dialogue the client gave up.
struct TErrorCase {
    const char* name;
    QByteArray greeting;
    bool closeAfterGreeting;
    TScriptedServer::TResponder responder;
    int timeOut;
    std::string error;
    TSMTPStatus status;
};

TEST_F(Smtp, ErrorPathsEndWithTheirMessages)
{
    // Accepts everything except RCPT. The client's error is the reply's text after the three-digit
    // code, with the blank kept, so " No such user here" begins with one.
    const auto rejectRcpt = [](const QByteArray& line) -> TScriptedServer::TAnswer {
        if (line.startsWith("RCPT"))
            return {"550 No such user here\r\n"};
        return {"250 ok\r\n"};
    };
    const auto silentAfterHelo = [](const QByteArray& line) -> TScriptedServer::TAnswer {
        if (line.startsWith("HELO"))
            return {"250 ok\r\n"};
        return {};
    };
    // The second line of this reply has no line end when the connection drops, so the reply is
    // never complete. The client has to report the close and must not take the 250 it has seen as
    // success.
    const auto closeAtMail = [](const QByteArray& line) -> TScriptedServer::TAnswer {
        if (line.startsWith("MAIL"))
            return {"250-partial\r\n250", true};
        return {"250 ok\r\n"};
    };
    const auto byeWithClose = [](const QByteArray& line) -> TScriptedServer::TAnswer { return PoliteServer()(line); };
    // A reply of 3004 bytes with no line end. Kept open it ends as a time-out; in the variant
    // below, which closes after it, the close is reported instead.
    const auto overLong = [](const QByteArray& line) -> TScriptedServer::TAnswer {
        if (line.startsWith("HELO"))
            return {"250 " + QByteArray(3000, 'x')};
        return {"250 ok\r\n"};
    };
    const auto overLongThenClose = [](const QByteArray& line) -> TScriptedServer::TAnswer {
        if (line.startsWith("HELO"))
            return {"250 " + QByteArray(3000, 'x'), true};
        return {"250 ok\r\n"};
    };
    const std::vector<TErrorCase> cases = {
        {"multi-line greeting, rejected recipient", "220-hello\r\n220-more\r\n220 ready\r\n", false, rejectRcpt, 20,
         " No such user here", ssEnvelope},
        {"rejected greeting", "554 go away\r\n", false, rejectRcpt, 20, " go away", ssHelo},
        {"silence after HELO", "220 ready\r\n", false, silentAfterHelo, 1, "Operation timed out", ssEnvelope},
        {"close in the middle of a reply", "220 ready\r\n", false, closeAtMail, 20, "Winsock Error No. 10054",
         ssEnvelope},
        {"close after the greeting", "220 ready\r\n", true, byeWithClose, 20, "Winsock Error No. 10054", ssHelo},
        {"over-long reply", "220 ready\r\n", false, overLong, 1, "Operation timed out", ssHelo},
        {"over-long reply and close", "220 ready\r\n", false, overLongThenClose, 20, "Winsock Error No. 10054", ssHelo},
    };
    for (const TErrorCase& row : cases) {
        SCOPED_TRACE(row.name);
        TScriptedServer server(row.greeting, row.responder, row.closeAfterGreeting);
        auto smtp = MakeClient(server.Port());
        smtp->TimeOut = row.timeOut;
        EXPECT_EQ(SendError(*smtp), row.error);
        // The state is not reset to idle by an error: it stays at the step that failed, which lets
        // the caller see where that was.
        EXPECT_EQ(smtp->Status(), row.status);
    }
}

// The encoder's lines of bytes, as the data carry them: a line that begins with "." has one more.
QList<QByteArray> StuffedLines(const TMailLines& lines)
{
    QList<QByteArray> out;
    // SMTP requires a dot in front of a line that begins with one. The encoders do not add it, so
    // it has to be put in here before their output can be compared with what the server got.
    for (std::string_view line : lines)
        out.append((line.starts_with('.') ? QByteArray(".") : QByteArray()) +
                   QByteArray(line.data(), static_cast<qsizetype>(line.size())));
    return out;
}

template <class TEncoder>
TMailLines EncodeBytes(const QByteArray& bytes)
{
    // The source is a size and a read function that copies from an offset and returns how many
    // bytes it gave. The lambda refers to bytes, which is fine because encoding is finished before
    // this function returns.
    const TByteSource source{bytes.size(), [&bytes](std::int64_t offset, void* buffer, std::size_t count, int&) {
                                 // The last read gets what is left: with 100 bytes and an offset
                                 // of 64, a request for 64 copies 36. At the end of the data it
                                 // copies nothing and returns 0.
                                 const auto take =
                                     std::min<std::int64_t>(static_cast<std::int64_t>(count), bytes.size() - offset);
                                 std::memcpy(buffer, bytes.constData() + offset, static_cast<std::size_t>(take));
                                 return take;
                             }};
    TMailLines lines;
    TEncoder(source, lines).Encode();
    return lines;
}

// The lines the server received from the first line after the one that equals after, count of them.
QList<QByteArray> LinesAfter(const QList<QByteArray>& lines, const QByteArray& after, qsizetype count)
{
    const qsizetype at = lines.indexOf(after);
    // A missing line gives an empty list, so the comparison in the test fails in plain sight and
    // does not match lines from some other place.
    return at < 0 ? QList<QByteArray>() : lines.mid(at + 1, count);
}

TEST_F(Smtp, AttachmentLinesGoOutAsTheEncoderMadeThem)
{
    // A uuencode group of 14 bytes begins its line with ".", as does a text line.
    const QByteArray binary = RandomBytes(57 * 40 + 5, 21);
    // Seven full groups and one of 14 bytes. A uuencoded line starts with its byte count plus 32,
    // and 14 + 32 is 46, the code of the dot.
    const QByteArray uu = RandomBytes(45 * 7 + 14, 22);
    const QByteArray text = ".dot first\nplain = line\n..two\nlast";
    for (const TEncoding encoding : {etMIME, etUU}) {
        SCOPED_TRACE(encoding == etMIME ? "MIME" : "uuencode");
        TScriptedServer server("220 ready\r\n", PoliteServer());
        auto smtp = MakeClient(server.Port());
        smtp->SetEncoding(encoding);
        smtp->Body = {QStringLiteral("Files.")};
        if (encoding == etMIME)
            smtp->Attachments = {WriteAttachment("data.bin", binary), WriteAttachment("notes.txt", text)};
        else
            smtp->Attachments = {WriteAttachment("data.bin", uu)};
        ASSERT_EQ(SendError(*smtp), "sent");
        if (encoding == etMIME) {
            const QList<QByteArray> base64 = StuffedLines(EncodeBytes<TBase64>(binary));
            EXPECT_EQ(
                LinesAfter(server.lines, "Content-Disposition: attachment; filename=\"data.bin\"", base64.size() + 2),
                (QList<QByteArray>{QByteArray()} + base64 + QList<QByteArray>{QByteArray()}));
            const QList<QByteArray> qp = StuffedLines(EncodeBytes<TQuotedPrintable>(text));
            // Makes sure that the sample really has a line that needs the extra dot; otherwise the
            // comparison below would pass without testing it.
            ASSERT_EQ(qp.first(), "..dot first");
            // The text body is sent as 7bit and the first file as base64, so the first line with
            // this encoding belongs to notes.txt. The three extra lines are the empty one after
            // the header, the one after the data, and the closing delimiter.
            EXPECT_EQ(LinesAfter(server.lines, "Content-Transfer-Encoding: quoted-printable", qp.size() + 3),
                      (QList<QByteArray>{QByteArray()} + qp +
                       QList<QByteArray>{QByteArray(), "--" + smtp->Boundary().toLatin1() + "--"}));
        } else {
            const QList<QByteArray> lines = StuffedLines(EncodeBytes<TUUCode>(uu));
            ASSERT_TRUE(lines.last().startsWith(".."));
            // Two more lines follow the groups: a backquote, which is a line with a count of zero,
            // and end.
            EXPECT_EQ(LinesAfter(server.lines, "begin 600 data.bin", lines.size() + 2),
                      (lines + QList<QByteArray>{"`", "end"}));
        }
        EXPECT_EQ(server.lines.last(), "QUIT");
    }
}

// Bytes the C library's heap holds now, small blocks and its own large mappings alike.
std::size_t HeapBytesInUse()
{
    // A block of several megabytes normally gets a mapping of its own, which is counted in hblkhd
    // and not in uordblks. Without the second term a copy of a large attachment could go unseen.
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

TEST_F(Smtp, AttachmentLinesAreSentWithoutACopy)
{
    // 4 MiB give 5.6 MB of lines, held once, in the encoder's block. A copy of them in byte
    // arrays would add as much again to the heap while the attachment goes out.
    const QByteArray binary = RandomBytes(4 << 20, 23);
    const std::size_t encoded = TBase64::EncodedBytes(binary.size());
    TScriptedServer server("220 ready\r\n", PoliteServer());
    auto smtp = MakeClient(server.Port());
    smtp->Body = {QStringLiteral("One file.")};
    smtp->Attachments = {WriteAttachment("big.bin", binary)};
    // Taken after the file's bytes and the client exist, so neither counts as growth during the
    // send.
    const std::size_t before = HeapBytesInUse();
    if (before == 0)
        GTEST_SKIP() << "this allocator gives no figures (a sanitizer's)";
    std::size_t whileSending = 0;
    bool sending = false;
    // The reading has to come from inside the send. The scripted server keeps the lines it
    // receives in this same heap, so a figure taken afterwards would include them.
    smtp->OnStatusChange = [&] {
        if (smtp->Status() == ssAttachments) {
            sending = true;
            whileSending = HeapBytesInUse();
        }
    };
    ASSERT_EQ(SendError(*smtp), "sent");
    ASSERT_TRUE(sending);
    // The limit is a quarter of the encoded size, about 1.4 MB, while a full copy would add some
    // 5.6 MB. The sizes are unsigned, so a heap that has shrunk is counted as 0 and does not wrap
    // around to a huge number.
    EXPECT_LT(whileSending > before ? whileSending - before : 0, encoded / 4) << "heap before " << before;
}

// What the client holds of bytes received and not yet read, seen from the server's side.
class TProbedSMTP : public TSMTP {
public:
    qint64 SocketBytesHeld() const { return Socket != nullptr ? Socket->bytesAvailable() : 0; }
    bool SocketOpen() const { return Socket != nullptr; }
    // A reply given up for its length ends with the same text as a real time-out, so this flag is
    // what tells the two apart.
    bool CountdownRanOut() const { return TimedOut; }
};

// A server that, at the connection or after HELO, sends bytes that never end a reply, as fast
// as the client takes them, until the client goes or kFloodBytes are out. Each time the system
// takes its bytes it notes how much the client holds.
class TFloodServer : public QObject {
public:
    static constexpr qint64 kFloodBytes = 64 * 1024 * 1024;

    TFloodServer(bool fromTheStart, QByteArray pattern, std::function<qint64()> held)
        : fromTheStart_(fromTheStart), held_(std::move(held))
    {
        // Whole patterns are repeated until the chunk has at least 64 KiB, so line borders stay
        // right from one chunk to the next. The pattern must not be empty, or the loop would not
        // end.
        while (chunk_.size() < 64 * 1024)
            chunk_ += pattern;
        server_.listen(QHostAddress::LocalHost, 0);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            socket_ = server_.nextPendingConnection();
            // This signal keeps the flood going: each time the system takes bytes, the client's
            // holding is measured first and then more is written. The server therefore never runs
            // ahead of what the connection accepts.
            connect(socket_, &QTcpSocket::bytesWritten, this, [this] {
                peakHeld = std::max(peakHeld, held_());
                Flood();
            });
            connect(socket_, &QTcpSocket::disconnected, this, [this] { clientGone = true; });
            // A client that closes with unread bytes can make the system reset the connection,
            // which may show as an error before the disconnect. Either signal stops the flood.
            connect(socket_, &QTcpSocket::errorOccurred, this, [this] { clientGone = true; });
            if (fromTheStart_) {
                Flood();
                return;
            }
            socket_->write("220 ready\r\n");
            connect(socket_, &QTcpSocket::readyRead, this, [this] {
                if (socket_->readAll().contains("HELO"))
                    Flood();
            });
        });
    }
    quint16 Port() const { return server_.serverPort(); }

    qint64 sent = 0;
    qint64 peakHeld = 0;
    bool clientGone = false;

private:
    void Flood()
    {
        // More is written only while at most one chunk is queued, so the server itself holds no
        // more than two, about 128 KiB, however slowly the client reads.
        if (clientGone || sent >= kFloodBytes || socket_->bytesToWrite() > chunk_.size())
            return;
        socket_->write(chunk_);
        sent += chunk_.size();
    }

    QTcpServer server_;
    QTcpSocket* socket_ = nullptr;
    bool fromTheStart_;
    std::function<qint64()> held_;
    QByteArray chunk_;
};

TEST_F(Smtp, FloodingServerIsGivenUpWithLittleHeld)
{
    struct TCase {
        const char* name;
        bool fromTheStart;
        QByteArray pattern;
    };
    const std::vector<TCase> cases = {
        {"continuation lines after HELO", false, "250-flood flood flood flood\r\n"},
        {"one line without end after HELO", false, "250 xxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"},
        {"a greeting that never ends", true, "220-welcome\r\n"},
    };
    for (const TCase& row : cases) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<TProbedSMTP> smtp;
        // Client and server need each other: the client wants the port, the server asks how much
        // the client holds. So the pointer exists first, empty, and the probe gives 0 until it is
        // filled. As it is declared before the server it is also destroyed after it, and the probe
        // cannot meet a dead pointer.
        TFloodServer server(row.fromTheStart, row.pattern, [&] { return smtp ? smtp->SocketBytesHeld() : 0; });
        smtp = MakeClient<TProbedSMTP>(server.Port());
        EXPECT_EQ(SendError(*smtp), "Operation timed out");
        EXPECT_EQ(smtp->Status(), ssHelo);
        EXPECT_FALSE(smtp->SocketOpen());
        EXPECT_FALSE(smtp->CountdownRanOut());  // given up for its bytes, not at the time-out
        // The socket holds a few KiB at most, and the reply's own buffer is fixed: the client
        // gave the reply up, and closed, long before the server ran out of bytes.
        EXPECT_LE(server.peakHeld, kSocketReadBufferBytes);
        bool expired = false;  // only so that a client that never closes cannot hang the test
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [&] { expired = true; });
        guard.start(10000);
        // The client has closed by the time Send returns, but the server learns of it only when
        // the event loop delivers the signal. The running guard timer makes sure that a waiting
        // pass is woken up in the end.
        while (!server.clientGone && !expired)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        EXPECT_TRUE(server.clientGone);
        EXPECT_LT(server.sent, TFloodServer::kFloodBytes);
        // The transcript keeps nothing of the reply that never ended.
        EXPECT_LE(smtp->Transcript.join(QString()).size(), 64);
    }
}

// The server sends 221 and closes at once, so the reply and the close can reach the client
// together. The reply has to be read first; a close in reply to QUIT is then no error.
TEST_F(Smtp, ByeThatComesWithTheCloseCounts)
{
    TScriptedServer server("220 ready\r\n", PoliteServer());
    auto smtp = MakeClient(server.Port());
    EXPECT_EQ(SendError(*smtp), "sent");
    EXPECT_EQ(smtp->Transcript.last(), QStringLiteral("221 bye"));
    EXPECT_EQ(smtp->Status(), ssIdle);
}

TEST_F(Smtp, RefusedConnectionAndEmptyServer)
{
    quint16 port = 0;
    {
        // Listening on a free port and then letting it go gives a port number on which nobody
        // answers, so the connection is refused at once and no time-out is needed.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        port = probe.serverPort();
    }
    auto smtp = MakeClient(port);
    EXPECT_EQ(SendError(*smtp), "Winsock Error No. 10061");
    smtp->Server.clear();
    EXPECT_EQ(SendError(*smtp), "Winsock Error No. 11001");
}

TEST_F(Smtp, BadCharactersAreRefusedBeforeConnecting)
{
    TScriptedServer server("220 ready\r\n", PoliteServer());
    // Each entry spoils one field of an otherwise good client. A line break would begin a new
    // command or header line, and a blank or an angle bracket would end the address early. The
    // last address has 978 characters, and with the 21 bytes of the Return-Receipt-To line that
    // would be 999, one too many.
    const std::vector<std::function<void(TSMTP&)>> spoil = {
        [](TSMTP& s) { s.From = QStringLiteral("a@b.org\r\nRCPT TO:<x@y.org>"); },
        [](TSMTP& s) { s.Recipient = QStringLiteral("a b@c.org"); },
        [](TSMTP& s) { s.Recipient = QStringLiteral("a>@c.org"); },
        [](TSMTP& s) { s.CC = {QStringLiteral("ok@c.org|Name\nBcc: x@y.org")}; },
        [](TSMTP& s) { s.BCC = {QString(QStringLiteral("x@y.org")) + QChar(0)}; },
        [](TSMTP& s) { s.Subject = QStringLiteral("Hi\r\nBcc: x@y.org"); },
        [](TSMTP& s) { s.Attachments = {QStringLiteral("/tmp/a\nb.txt")}; },
        // No header line could hold it.
        [](TSMTP& s) { s.CC = {QString(978 - 12, QLatin1Char('a')) + QStringLiteral("@example.org")}; },
    };
    for (std::size_t i = 0; i < spoil.size(); ++i) {
        SCOPED_TRACE(i);
        auto smtp = MakeClient(server.Port());
        spoil[i](*smtp);
        EXPECT_EQ(SendError(*smtp), "Invalid character in address, subject or file name");
    }
    // One server was open to all the refused clients, so a count of 0 shows that the check runs
    // before a connection is made.
    EXPECT_EQ(server.connections, 0);
    // A display name may hold blanks.
    auto smtp = MakeClient(server.Port());
    smtp->From = QStringLiteral("a@b.org|First Last");
    EXPECT_EQ(SendError(*smtp), "sent");
}

TEST_F(Smtp, CancelDuringEncodingClosesBeforeTheEnvelope)
{
    TScriptedServer server("220 ready\r\n", PoliteServer());
    auto smtp = MakeClient(server.Port());
    smtp->Attachments = {WriteAttachment("big.bin", RandomBytes(57 * 2000, 5))};
    // Cancel is called from within Send, in the middle of the encoding. The client has to notice
    // it there and leave by the exception, not carry on to the envelope.
    smtp->OnProgress = [&] {
        if (smtp->Status() == ssEncoding && smtp->Progress() >= 10)
            smtp->Cancel();
    };
    EXPECT_EQ(SendError(*smtp), "Operation has been canceled");
    EXPECT_EQ(smtp->Status(), ssCanceled);
    // HELO is the last thing the server hears: neither MAIL FROM nor QUIT follows a cancel at this
    // point.
    EXPECT_EQ(server.lines, (QList<QByteArray>{"HELO example.org"}));
}

TEST_F(Smtp, CancelDuringTheHostLookUp)
{
    // The cancel is queued before the look-up starts, so the wait's first pass sees it.
    TScriptedServer server("220 ready\r\n", PoliteServer());
    auto smtp = MakeClient(server.Port());
    // A name, unlike the numeric address MakeClient sets, makes the client go through the look-up
    // and its wait.
    smtp->Server = QStringLiteral("localhost");
    smtp->OnStatusChange = [&] {
        // A timer of 0 does not call Cancel here but on the next pass of the event loop, which is
        // the wait inside the look-up. The client is the timer's context object, so the call would
        // be dropped if the client were gone.
        if (smtp->Status() == ssConnecting)
            QTimer::singleShot(0, smtp.get(), [&] { smtp->Cancel(); });
    };
    EXPECT_EQ(SendError(*smtp), "Operation has been canceled");
    EXPECT_EQ(smtp->Status(), ssCanceled);
    EXPECT_EQ(server.connections, 0);
    // Without the cancel the same name connects.
    smtp->OnStatusChange = nullptr;
    EXPECT_EQ(SendError(*smtp), "sent");
}

TEST_F(Smtp, ServicePortAndTranscriptFile)
{
    TSMTP smtp;
    smtp.Server = QStringLiteral("127.0.0.1");
    // The qualified name runs the base class's own Connect, so the port is worked out without an
    // SMTP dialogue and no mail server is needed.
    smtp.TMailBase::Connect();
    EXPECT_EQ(smtp.Port(), 25);  // from the services database
    smtp.ServiceName.clear();
    EXPECT_THROW(smtp.TMailBase::Connect(), EMailError);
    smtp.CloseSocket();

    TScriptedServer server("220 ready\r\n", PoliteServer());
    const QString log = QString::fromStdString(TestTempPath("transcript.log"));
    // A log left over from an earlier run would make the check below, that the file does not exist
    // yet, fail.
    QFile::remove(log);
    {
        // The inner block ends the client's life before the file is read, since it is the
        // destructor that writes the transcript.
        auto client = MakeClient(server.Port());
        client->LogFileName = log;
        ASSERT_EQ(SendError(*client), "sent");
        EXPECT_FALSE(QFile::exists(log));  // written when the client goes
    }
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.startsWith("220 ready\r\nHELO example.org\r\n250 ok\r\nMAIL FROM:<sender@example.org>\r\n"));
    EXPECT_TRUE(text.endsWith("QUIT\r\n221 bye\r\n"));
}

TEST_F(Smtp, InformationBoxUnlessNoMessage)
{
    QStringList shown;
    // The hook receives caption and text in place of a message box, so the test can run without a
    // user. It is set for the whole process and refers to the local list shown, so it must be
    // taken away while that list still exists.
    SetMailInformationHook([&](const QString& caption, const QString& text) { shown << caption << text; });
    TScriptedServer server("220 ready\r\n", PoliteServer());
    auto smtp = MakeClient(server.Port());
    ASSERT_EQ(SendError(*smtp), "sent");
    EXPECT_TRUE(shown.isEmpty());
    smtp->NoMessage = false;
    ASSERT_EQ(SendError(*smtp), "sent");
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Information"),
                                  QStringLiteral("Pallomar (SMTP) Message Successfully Sent..")}));
    SetMailInformationHook(nullptr);
}

}  // namespace
