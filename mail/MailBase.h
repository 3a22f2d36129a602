#pragma once
// One TCP connection for a line-oriented protocol client, on the GUI thread without blocking
// it: the server's address and the service's port are looked up, the socket connects, and
// every network step waits by running the event loop until its flag is set, a one-second
// countdown runs out or Cancel is called. The dialogue goes into a transcript that is written
// to LogFileName when the object goes (or on SaveTranscript).
//
// Socket errors keep the numbers users and the help text know: "Winsock Error No. N" with
// 10061 connection refused, 10054 closed by the peer, 10060 timed out, 10051 network
// unreachable, 11001 host not found, and kOtherSocketError for anything else.

#include "MailErrors.h"

#include <QHostAddress>
#include <QObject>
#include <QStringList>

#include <functional>

class QHostInfo;
class QTcpSocket;
class QTimer;

inline constexpr int kConnectionRefused = 10061;
inline constexpr int kConnectionReset = 10054;
inline constexpr int kConnectionTimedOut = 10060;
inline constexpr int kNetworkUnreachable = 10051;
inline constexpr int kHostNotFound = 11001;
inline constexpr int kOtherSocketError = 10000;

// What the socket takes from the system ahead of the reader. Past it the system's own buffers
// fill and TCP makes the server wait, so a server that sends without end costs this much here,
// not what it sends.
inline constexpr qint64 kSocketReadBufferBytes = 4096;

class TMailBase : public QObject {
    Q_OBJECT
public:
    explicit TMailBase(QObject* owner = nullptr);
    ~TMailBase() override;

    // Host name or dotted IPv4 address. Empty fails with host not found, without a look-up.
    QString Server;
    // Seconds allowed for each wait; 0 or less waits without limit.
    int TimeOut = 60;
    QString LogFileName;
    // The port when the services database has none for ServiceName.
    quint16 DefaultPort = 0;
    QString ServiceName;
    QStringList Transcript;

    // Clears the flags of the last connection (AsyncErrorCode stays).
    virtual void ResetState();
    // Stops the running step: its wait ends with ECanceledError; a pending look-up is dropped.
    virtual void Cancel();
    // Looks up the address and the port and makes the socket.
    virtual void Connect();
    // 0 when a socket was closed, -1 when there was none.
    virtual int CloseSocket();
    // Connects the socket made by Connect.
    void ConnectSocket();
    // Writes the transcript to LogFileName, one line per entry ending in CR LF, replacing it.
    void SaveTranscript() const;

    // Empty for 0, else "Winsock Error No. N".
    static QString WinsockErrorText(int error);

    quint16 Port() const { return Port_; }
    QHostAddress Address() const { return Address_; }

protected:
    void StartTimeOut();
    void StopTimeOut();
    // Runs the event loop, sleeping until something happens, until done() holds. done() is
    // asked before every pass, so a flag already set never waits for another event.
    static void WaitUntil(const std::function<bool()>& done);
    // One pass of the event loop that does not wait.
    static void ProcessMessages();

    QTcpSocket* Socket = nullptr;
    bool TimedOut = false;
    bool Canceled = false;
    bool HostResolved = false;
    bool ServiceResolved = false;
    bool Connected = false;
    bool Readable = false;
    bool Writable = false;
    bool AsyncError = false;
    int AsyncErrorCode = 0;

private slots:
    // Named as a slot for the look-up: Qt loses the functor of a look-up given one when that
    // look-up is aborted.
    void HostLookedUp(const QHostInfo& info);

private:
    void ResolveHost();
    void ResolveService();
    void CreateSocket();
    void TimerTick();
    void AbortLookUp();

    QTimer* Timer;
    int Countdown = 0;
    int AsyncRequest = -1;  // the id of the pending host look-up
    QHostAddress Address_;
    QHostAddress LookedUp_;
    quint16 Port_ = 0;
};
