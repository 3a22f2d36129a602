#pragma once
// The SMTP client: one Send connects, says HELO, encodes the attachments, hands over the
// envelope (MAIL FROM, RCPT TO for every recipient, DATA), sends the header, the text and the
// attachments (MIME parts in base64, or quoted-printable for text types; or uuencoded blocks),
// ends with ".", says QUIT and closes. Any failure ends Send with an exception after the socket
// is closed. There is no AUTH and no TLS.
//
// Addresses are "address" or "address|display name". Before connecting, addresses, subject and
// attachment file names are checked: CR, LF or NUL anywhere, "<", ">" or a blank in an address,
// and an address too long for any header line, refuse the message with EMailError. A message
// that is all ASCII goes out as the classic format has it, with two exceptions: a display name
// holding address syntax ("," "<" "@" "." and the like) goes in double quotes, so that a typed
// name adds or splits no address; and a header line longer than 78 bytes is folded at a blank.
// Other text goes as UTF-8 and says so (a quoted-printable text part, encoded words in the
// header).

#include "MailBase.h"
#include "MailEncoders.h"

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

enum TEncoding : std::uint8_t { etUU = 0, etMIME = 1 };
enum TCharSet : std::uint8_t { csUSASCII = 0, csISO8859 = 1 };
enum TPriority : std::uint8_t { ptLow = 0, ptNormal = 1, ptHigh = 2 };
enum TSMTPStatus : std::uint8_t {
    ssIdle = 0,
    ssConnecting = 1,
    ssHelo = 2,
    ssQuit = 3,
    ssHeaders = 4,
    ssEnvelope = 5,
    ssBody = 6,
    ssAttachments = 7,
    ssCanceled = 8,
    ssEncoding = 9
};

// Who shows the "message sent" box (caption, text); it waits for the user. The application
// installs one; without it nothing is shown.
using TMailInformationHook = std::function<void(const QString& caption, const QString& text)>;
void SetMailInformationHook(TMailInformationHook hook);

class TSMTP : public TMailBase {
    Q_OBJECT
public:
    explicit TSMTP(QObject* owner = nullptr);
    ~TSMTP() override;

public:  // properties
    QString From;
    QString Recipient;
    QString Subject;
    QStringList Body;
    QStringList CC;
    QStringList BCC;
    QStringList Attachments;  // full paths
    bool UseDomainAddress = true;
    bool NoMessage = false;
    bool ReturnReceipt = false;
    TPriority Priority = ptNormal;
    std::function<void()> OnStatusChange;
    std::function<void()> OnProgress;

    TEncoding Encoding() const { return FEncoding; }
    // etUU also sets the character set to US-ASCII.
    void SetEncoding(TEncoding value);
    TCharSet CharSet() const { return FCharSet; }
    // Taken only for MIME messages.
    void SetCharSet(TCharSet value);
    TSMTPStatus Status() const { return FStatus; }
    int Progress() const { return FProgress; }
    QString Boundary() const { return FBoundary; }
    // The last Send went out without its attachments because one could not be encoded; the
    // text says so to the recipient, and this says so to the caller.
    bool AttachmentsFailed() const { return attachmentsFailed_; }

public:  // sending
    void Send();
    void ResetState() override;
    void Cancel() override;
    void Connect() override;

protected:
    virtual void SendHeaders();

private:
    void CheckMessageFields() const;
    void Hello();
    void TransmitMessage();
    void EncodeBody();
    void EncodeAttachments();
    void EncodeMimeParts();
    void EncodeUUParts();
    void RedrawClashingBoundary();
    void SendEnvelope();
    void SendBody();
    void SendLines(const QList<QByteArray>& lines);
    // The lines of an encoded part (a QList<QByteArray>, or the encoder's TMailLines, sent from
    // its block as they are); progress counts over all lines of the part, offset: how many of
    // them came before these.
    template <class TLines>
    void SendPartLines(const TLines& lines, qsizetype offset, qsizetype count);
    void Quit();
    void SendLine(const QByteArray& line);
    void SendLineText(std::string_view line);
    void ReadReply();
    QString GetFromDomain() const;
    void SetStatus(TSMTPStatus status);
    void DoStatusChange();
    void DoProgress();
    void PumpMessages();
    void SendHeaderLines(const QList<QByteArray>& lines);

    TEncoding FEncoding = etMIME;
    TCharSet FCharSet = csUSASCII;
    TSMTPStatus FStatus = ssIdle;
    int FProgress = 0;
    QString FBoundary;
    bool Failed = false;
    bool attachmentsFailed_ = false;
    // One attachment as it goes out: its header lines (the boundary line first), the encoder's
    // lines, kept in the encoder's block and sent from there, and the lines after them (the
    // closing boundary last, after the last part).
    struct TEncodedPart {
        QList<QByteArray> head;
        TMailLines lines;
        QList<QByteArray> tail;
        qsizetype size() const { return head.size() + static_cast<qsizetype>(lines.size()) + tail.size(); }
    };
    std::vector<TEncodedPart> EncodedParts;
    TBase64* Base64Encoder = nullptr;
    TQuotedPrintable* QPEncoder = nullptr;
    TUUCode* UUEncoder = nullptr;
    // The text as it goes out, and how its part header names it.
    QList<QByteArray> bodyLines_;
    QByteArray textCharset_;
    QByteArray textEncoding_;
    bool inData_ = false;  // between the reply to DATA and the final "."
};
