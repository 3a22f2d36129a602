// The SMTP client's construction, properties and dialogue: connect, HELO, lines out, replies
// in, QUIT, cancel and the events.
#include "Smtp.h"

#include "MailRoutines.h"
#include "SmtpReply.h"

#include <QTcpSocket>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// A function-local static is built on first use, so the hook can be installed during start-up
// whatever the order of other static objects.
TMailInformationHook& InformationHook()
{
    static TMailInformationHook hook;
    return hook;
}

// Stops the timer on every way out, exceptions included. ReadReply also stops it by hand, so there
// the stop runs more than once.
struct TTimeOutGuard {
    std::function<void()> stop;
    ~TTimeOutGuard() { stop(); }
};

}  // namespace

void SetMailInformationHook(TMailInformationHook hook)
{
    InformationHook() = std::move(hook);
}

TSMTP::TSMTP(QObject* owner) : TMailBase(owner), FBoundary(MakeBoundary())
{
    ServiceName = QStringLiteral("smtp");
    DefaultPort = 25;
}

TSMTP::~TSMTP() = default;

// Going back to etMIME does not bring back the earlier character set; the caller has to set it
// again.
void TSMTP::SetEncoding(TEncoding value)
{
    if (value == FEncoding)
        return;
    FEncoding = value;
    if (value == etUU)
        FCharSet = csUSASCII;
}

void TSMTP::SetCharSet(TCharSet value)
{
    if (FEncoding == etMIME)
        FCharSet = value;
}

// The fields are checked before anything is sent. Each later step throws on failure, and the
// handler closes the socket before passing the exception on.
void TSMTP::Send()
{
    try {
        CheckMessageFields();
        Connect();
        Hello();
        TransmitMessage();
        Quit();
    } catch (...) {
        // A failure between DATA and the final "." would otherwise leave dot doubling switched on
        // for the next Send.
        inData_ = false;
        CloseSocket();
        throw;
    }
    CloseSocket();
}

void TSMTP::Connect()
{
    SetStatus(ssConnecting);
    ResetState();
    TMailBase::Connect();
}

// Drops what an earlier Send left behind, so its parts and failure flags cannot leak into this
// one.
void TSMTP::ResetState()
{
    TMailBase::ResetState();
    EncodedParts.clear();
    Failed = false;
    attachmentsFailed_ = false;
}

void TSMTP::Cancel()
{
    // The pointers are set only while WhileRunning has an encoder at work. Cancel gets here in the
    // middle of encoding because the encoder's pump runs the event loop.
    if (FStatus == ssEncoding) {
        if (Base64Encoder != nullptr)
            Base64Encoder->Canceled = true;
        else if (QPEncoder != nullptr)
            QPEncoder->Canceled = true;
        else if (UUEncoder != nullptr)
            UUEncoder->Canceled = true;
    }
    TMailBase::Cancel();
    FProgress = 0;
    DoProgress();
    SetStatus(ssCanceled);
}

// The server speaks first: its greeting must be read before HELO goes out, or each later reply
// would be matched to the wrong command.
void TSMTP::Hello()
{
    ConnectSocket();
    SetStatus(ssHelo);
    ReadReply();
    if (UseDomainAddress)
        SendLine("HELO " + GetFromDomain().toUtf8());
    else
        SendLine("HELO");
    ReadReply();
}

// "user@host|name" gives "host". Without "@" the result is empty and Hello sends "HELO " with
// nothing after the blank.
QString TSMTP::GetFromDomain() const
{
    const QString address = SplitAddress(From).first;
    const qsizetype at = address.indexOf(QLatin1Char('@'));
    return at >= 0 ? address.mid(at + 1) : QString();
}

// Everything is encoded before the envelope, so a cancel there stops the message before MAIL FROM.
// The boundary must be settled after both encoders and before SendHeaders writes it.
void TSMTP::TransmitMessage()
{
    EncodeBody();
    EncodeAttachments();
    RedrawClashingBoundary();
    SendEnvelope();
    SendHeaders();
    SendBody();
}

void TSMTP::Quit()
{
    ProcessMessages();
    SetStatus(ssQuit);
    SendLine("QUIT");
    ReadReply();
    // The box waits for the user, so the status stays ssQuit and Send has not yet closed the
    // socket while it is open.
    if (!NoMessage && !Failed && InformationHook())
        InformationHook()(QStringLiteral("Information"), QStringLiteral("Pallomar (SMTP) Message Successfully Sent.."));
    SetStatus(ssIdle);
    FProgress = 0;
    DoProgress();
}

void TSMTP::SendLine(const QByteArray& line)
{
    SendLineText(std::string_view(line.constData(), static_cast<std::size_t>(line.size())));
}

void TSMTP::SendLineText(std::string_view line)
{
    if (std::memchr(line.data(), '\r', line.size()) || std::memchr(line.data(), '\n', line.size())) {
        // A bare CR or LF would end the line early on the wire or smuggle in a command.
        for (const std::string& piece : SplitTextLine(line))
            SendLineText(piece);
        return;
    }
    if (FStatus != ssBody && FStatus != ssAttachments)
        Transcript.append(QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())));
    // The line goes to the socket straight from where it is kept (an attachment's lines from the
    // encoder's block); only the socket's own buffer holds a copy until the system takes it.
    const bool stuffed = inData_ && line.starts_with('.');
    StartTimeOut();
    TTimeOutGuard guard{[this] { StopTimeOut(); }};
    ProcessMessages();
    if (Socket == nullptr)
        throw ESocketError(WinsockErrorText(kConnectionReset));
    std::array<char, 1024> small;
    if (line.size() + 3 <= small.size()) {
        // One write, so that a line leaves in one piece as it always has.
        std::size_t at = 0;
        if (stuffed)
            small[at++] = '.';
        std::memcpy(small.data() + at, line.data(), line.size());
        at += line.size();
        small[at++] = '\r';
        small[at++] = '\n';
        Socket->write(small.data(), static_cast<qint64>(at));
    } else {
        if (stuffed)
            Socket->write(".", 1);
        Socket->write(line.data(), static_cast<qint64>(line.size()));
        Socket->write("\r\n", 2);
    }
    Socket->flush();
    // The line counts as sent when the socket has handed all of it to the system, so the
    // time-out and Cancel apply to every line of a large attachment.
    WaitUntil([this] { return Socket->bytesToWrite() == 0 || TimedOut || Canceled || AsyncError; });
    if (Socket->bytesToWrite() != 0 && !TimedOut && !Canceled) {
        Failed = true;
        throw ESocketError(WinsockErrorText(AsyncErrorCode));
    }
    if (TimedOut) {
        CloseSocket();
        throw ETimedOutError();
    }
    if (Canceled) {
        CloseSocket();
        throw ECanceledError();
    }
}

void TSMTP::ReadReply()
{
    if (Socket == nullptr)
        throw ESocketError(WinsockErrorText(kConnectionReset));
    QTcpSocket* socket = Socket;
    const auto closed = [socket, this] { return AsyncError || socket->state() == QAbstractSocket::UnconnectedState; };
    StartTimeOut();
    TTimeOutGuard guard{[this] { StopTimeOut(); }};
    WaitUntil([&] { return socket->bytesAvailable() > 0 || Canceled || TimedOut || closed(); });
    StopTimeOut();
    if (Canceled)
        throw ECanceledError();
    if (TimedOut)
        throw ETimedOutError();
    if (socket->bytesAvailable() == 0) {
        Failed = true;
        throw ESocketError(WinsockErrorText(AsyncError ? AsyncErrorCode : kConnectionReset));
    }
    StartTimeOut();
    Readable = false;
    std::string received;
    received.reserve(kReplyBufferBytes);
    std::size_t taken = 0;  // every byte of the reply, the dropped ones too
    TReplyScan scan;
    for (;;) {
        ProcessMessages();
        const std::size_t space = kReplyBufferBytes - received.size();
        if (space > 0 && socket->bytesAvailable() > 0) {
            const QByteArray chunk = socket->read(static_cast<qint64>(space));
            received.append(chunk.constData(), static_cast<std::size_t>(chunk.size()));
            taken += static_cast<std::size_t>(chunk.size());
            scan = ScanReply(received);
            if (scan.state == TReplyState::Rejected) {
                Failed = true;
                throw EMailError(QString::fromLatin1(scan.rejectText));
            }
            if (scan.state == TReplyState::Complete)
                break;
        } else if (space == 0 && socket->bytesAvailable() > 0) {
            // The full buffer decides nothing more: what follows is read only to see whether the
            // server stops or closes, and a server that keeps sending ends the reply as the
            // time-out would, without holding the connection open until then.
            char drop[kSocketReadBufferBytes];
            taken += static_cast<std::size_t>(std::max<qint64>(socket->read(drop, sizeof drop), 0));
            if (taken > kReplyLimitBytes) {
                Failed = true;
                CloseSocket();
                throw ETimedOutError();
            }
        }
        if (Canceled || TimedOut)
            break;
        if (socket->bytesAvailable() > 0)
            continue;
        // Everything received has been judged (or dropped) and the reply is still open: a
        // closed connection ends it now.
        if (closed()) {
            Failed = true;
            throw ESocketError(WinsockErrorText(kConnectionReset));
        }
        WaitUntil([&] { return socket->bytesAvailable() > 0 || Canceled || TimedOut || closed(); });
    }
    for (const std::string& line : scan.lines)
        Transcript.append(QString::fromLatin1(line));
    ProcessMessages();
    if (TimedOut) {
        Failed = true;
        throw ETimedOutError();
    }
    if (Canceled) {
        CloseSocket();
        throw ECanceledError();
    }
}

void TSMTP::SetStatus(TSMTPStatus status)
{
    FStatus = status;
    DoStatusChange();
}

// Without a handler the event loop is run instead, so a window still gets a chance to repaint
// between steps.
void TSMTP::DoStatusChange()
{
    if (OnStatusChange)
        OnStatusChange();
    else
        PumpMessages();
}

void TSMTP::DoProgress()
{
    if (OnProgress)
        OnProgress();
}

void TSMTP::PumpMessages()
{
    for (int i = 0; i < 50; ++i)
        ProcessMessages();
}
