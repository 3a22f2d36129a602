/*
 * Turns Qt's look-up and socket signals into steps that return when done or throw. Connect finds
 * the address and port and makes the socket, and ConnectSocket then opens it. The signal handlers
 * only set flags; WaitUntil runs the event loop until a flag, the countdown or Cancel ends the
 * step, which then picks the exception from the flags. Flags outlive a connection, so ResetState
 * has to run before the object is used for the next one.
 */
#include "MailBase.h"

#include <QCoreApplication>
#include <QFile>
#include <QHostInfo>
#include <QTcpSocket>
#include <QTimer>

#include <netdb.h>

namespace {

// ConnectSocket puts this number into its message, so a refused connection reads "Winsock Error
// No. 10061".
int SocketErrorNumber(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError: return kConnectionRefused;
    case QAbstractSocket::RemoteHostClosedError: return kConnectionReset;
    case QAbstractSocket::SocketTimeoutError: return kConnectionTimedOut;
    case QAbstractSocket::NetworkError: return kNetworkUnreachable;
    case QAbstractSocket::HostNotFoundError: return kHostNotFound;
    default: return kOtherSocketError;
    }
}

}  // namespace

TMailBase::TMailBase(QObject* owner) : QObject(owner), Timer(new QTimer(this))
{
    // One tick a second, so Countdown counts seconds.
    Timer->setInterval(1000);
    connect(Timer, &QTimer::timeout, this, &TMailBase::TimerTick);
}

TMailBase::~TMailBase()
{
    AbortLookUp();
    // In a destructor this runs the class's own CloseSocket, even where a derived class overrides
    // it.
    CloseSocket();
    SaveTranscript();
}

void TMailBase::ResetState()
{
    Canceled = false;
    TimedOut = false;
    // Forgets a pending look-up without aborting it; HostLookedUp drops the late answer because
    // its id no longer matches.
    AsyncRequest = -1;
    AsyncError = false;
    HostResolved = ServiceResolved = Connected = Readable = Writable = false;
}

void TMailBase::Cancel()
{
    // Stays set until ResetState, so a wait begun later ends at once as well.
    Canceled = true;
    AbortLookUp();
}

void TMailBase::AbortLookUp()
{
    if (AsyncRequest >= 0) {
        QHostInfo::abortHostLookup(AsyncRequest);
        AsyncRequest = -1;
    }
}

void TMailBase::Connect()
{
    ResolveHost();
    ResolveService();
    CreateSocket();
}

int TMailBase::CloseSocket()
{
    if (Socket == nullptr)
        return -1;
    QTcpSocket* socket = Socket;
    // Cleared first, so a second call finds no socket and returns -1. The signals are cut before
    // abort, or those it sends would set flags for a connection already given up.
    Socket = nullptr;
    socket->disconnect(this);
    socket->abort();
    // Later, as this may run inside one of the socket's own signals.
    socket->deleteLater();
    return 0;
}

void TMailBase::StartTimeOut()
{
    Countdown = TimeOut;
    // With no limit the timer stays off and TimedOut is never set by this wait.
    if (TimeOut > 0)
        Timer->start();
}

void TMailBase::StopTimeOut()
{
    Timer->stop();
}

void TMailBase::TimerTick()
{
    // With TimeOut 60 the sixtieth tick brings this to 0 and ends the wait.
    if (--Countdown != 0)
        return;
    AbortLookUp();
    Timer->stop();
    TimedOut = true;
}

void TMailBase::WaitUntil(const std::function<bool()>& done)
{
    // The timer's tick or any other event wakes the sleep. Handlers of the rest of the program run
    // in here too, so Cancel can arrive in the middle of a step.
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void TMailBase::ProcessMessages()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TMailBase::ResolveHost()
{
    if (Server.isEmpty())
        throw ESocketError(WinsockErrorText(kHostNotFound));
    QHostAddress dotted;
    // A dotted address skips the look-up and the wait, and HostResolved stays false. An IPv6
    // address goes on to the look-up.
    if (dotted.setAddress(Server) && dotted.protocol() == QAbstractSocket::IPv4Protocol) {
        Address_ = dotted;
        return;
    }
    // An answer without an IPv4 address leaves this null, which is reported below; an old address
    // must not pass for a new one.
    LookedUp_.clear();
    AsyncRequest = QHostInfo::lookupHost(Server, this, SLOT(HostLookedUp(QHostInfo)));
    StartTimeOut();
    // Stops the countdown on each way out, throws included; left running, it could time out a
    // later step.
    struct TStop {
        TMailBase* self;
        ~TStop() { self->StopTimeOut(); }
    } stop{this};
    WaitUntil([this] { return HostResolved || TimedOut || Canceled; });
    // Does nothing after an answer, which has already set the id to -1.
    AbortLookUp();
    if (AsyncError)
        throw ESocketError(WinsockErrorText(AsyncErrorCode));
    if (TimedOut)
        throw ETimedOutError();
    if (Canceled)
        throw ECanceledError();
    if (LookedUp_.isNull())
        throw EMailError(QStringLiteral("Error resolving remote host"));
    Address_ = LookedUp_;
}

void TMailBase::HostLookedUp(const QHostInfo& info)
{
    if (info.lookupId() != AsyncRequest)
        return;  // an answer to a look-up given up on
    AsyncRequest = -1;
    // Set for a failed look-up too: it means that an answer came, and ends the wait.
    HostResolved = true;
    AsyncErrorCode = 0;
    if (info.error() == QHostInfo::HostNotFound)
        AsyncErrorCode = kHostNotFound;
    else if (info.error() != QHostInfo::NoError)
        AsyncErrorCode = kOtherSocketError;
    AsyncError = AsyncErrorCode != 0;
    for (const QHostAddress& address : info.addresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol) {
            LookedUp_ = address;
            break;
        }
    }
}

void TMailBase::ResolveService()
{
    if (ServiceName.isEmpty())
        throw EMailError(QStringLiteral("Service name is not specified"));
    // The services database is a local file: the look-up answers at once, so it needs no wait.
    const QByteArray name = ServiceName.toLatin1();
    const servent* entry = ::getservbyname(name.constData(), "tcp");
    ServiceResolved = true;
    // No wait here would notice a Cancel, so it is checked directly.
    if (Canceled)
        throw ECanceledError();
    // s_port is in network byte order: port 25 reads as 6400 on a little-endian machine until
    // ntohs swaps it.
    Port_ = entry != nullptr ? ntohs(static_cast<std::uint16_t>(entry->s_port)) : DefaultPort;
}

void TMailBase::CreateSocket()
{
    CloseSocket();
    Socket = new QTcpSocket(this);
    Socket->setReadBufferSize(kSocketReadBufferBytes);
    connect(Socket, &QTcpSocket::connected, this, [this] { Connected = true; });
    connect(Socket, &QTcpSocket::readyRead, this, [this] { Readable = true; });
    connect(Socket, &QTcpSocket::bytesWritten, this, [this] { Writable = true; });
    // Stays connected after the connection is made, so a later close by the server also lands
    // here, as 10054.
    connect(Socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        AsyncErrorCode = SocketErrorNumber(error);
        AsyncError = true;
    });
}

void TMailBase::ConnectSocket()
{
    // After CloseSocket a new socket is made for the address and port already found.
    if (Socket == nullptr)
        CreateSocket();
    StartTimeOut();
    struct TStop {
        TMailBase* self;
        ~TStop() { self->StopTimeOut(); }
    } stop{this};
    Socket->connectToHost(Address_, Port_);
    WaitUntil([this] { return Connected || Canceled || TimedOut || AsyncError; });
    // Cancel comes first, so it wins even when the connection was made in the same pass.
    if (Canceled)
        throw ECanceledError();
    if (TimedOut)
        throw ETimedOutError();
    if (AsyncError)
        throw ESocketError(WinsockErrorText(AsyncErrorCode));
}

QString TMailBase::WinsockErrorText(int error)
{
    if (error == 0)
        return QString();
    return QStringLiteral("Winsock Error No. ") + QString::number(error);
}

void TMailBase::SaveTranscript() const
{
    if (LogFileName.isEmpty())
        return;
    QFile file(LogFileName);
    // The destructor calls this as well; a file that will not open ends it quietly, without an
    // exception.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    for (const QString& line : Transcript) {
        file.write(line.toUtf8());
        file.write("\r\n", 2);
    }
}
