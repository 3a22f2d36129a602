// The SMTP client's message: the checks before connecting, the text and the attachments
// encoded, the envelope, the header lines and the data.
#include "Smtp.h"

#include "FileIo.h"
#include "MailPump.h"
#include "MailRoutines.h"
#include "SmtpReply.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

// An empty text counts as ASCII, and so do control characters. Both halves of a surrogate pair lie
// above 127, so characters beyond the first Unicode plane are caught too.
bool IsAscii(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() >= 128)
            return false;
    return true;
}

bool HasLineBreakOrNul(const QString& text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')) || text.contains(QChar(0));
}

// The longest address every header line that carries it can hold within kLongestHeaderLine:
// "Return-Receipt-To: <" + address + ">" has no blank to fold at. No SMTP path is even near it.
constexpr qsizetype kLongestAddress = 977;

void CheckAddressText(const QString& text)
{
    const auto [address, name] = SplitAddress(text);
    const bool badAddress = HasLineBreakOrNul(address) || address.contains(QLatin1Char('<')) ||
                            address.contains(QLatin1Char('>')) || address.contains(QLatin1Char(' ')) ||
                            address.contains(QLatin1Char('\t')) || address.toUtf8().size() > kLongestAddress;
    if (badAddress || HasLineBreakOrNul(name))
        throw EMailError(QStringLiteral("Invalid character in address, subject or file name"));
}

// Text as UTF-8 encoded words of at most 45 bytes each (75 characters with the markers), never
// splitting a character. A reader joins neighbouring words without the blanks between them.
QList<QByteArray> EncodedWords(const QString& text)
{
    QList<QByteArray> words;
    QByteArray chunk;
    for (qsizetype i = 0; i < text.size(); ++i) {
        qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray bytes = text.mid(i, length).toUtf8();
        i += length - 1;
        if (chunk.size() + bytes.size() > 45) {
            words.append("=?UTF-8?B?" + chunk.toBase64() + "?=");
            chunk.clear();
        }
        chunk += bytes;
    }
    if (!chunk.isEmpty())
        words.append("=?UTF-8?B?" + chunk.toBase64() + "?=");
    return words;
}

QByteArray QuotedString(const QByteArray& text)
{
    QByteArray quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + '"';
}

// A file name inside double quotes, with '"' and '\\' escaped; a name beyond ASCII as UTF-8
// encoded words, as mail readers expect there.
QByteArray QuotedFileName(const QString& path)
{
    const QString name = MailFileName(path);
    if (!IsAscii(name))
        return '"' + EncodedWords(name).join(' ') + '"';
    return QuotedString(name.toLatin1());
}

// Header lines stay within what every server and reader takes: a line longer than kFoldWidth
// is folded before a blank (the continuation line begins with that blank, so unfolding gives
// the line back byte for byte): at the last blank that keeps the line within kFoldWidth, else
// at the first one after it, so that no line passes kLongestHeaderLine while a blank allows.
// A line that fits goes out whole, as it always has.
constexpr qsizetype kFoldWidth = 78;
constexpr qsizetype kLongestHeaderLine = 998;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// lead: the field name and its padding, where no fold goes. A fold leaves text on both of the
// lines it makes: a line of blanks alone is no header line.
QList<QByteArray> FoldHeaderLine(const QByteArray& line, qsizetype lead)
{
    qsizetype lastText = line.size() - 1;
    while (lastText >= 0 && IsBlank(line[lastText]))
        --lastText;
    QList<QByteArray> out;
    qsizetype start = 0;
    while (line.size() - start > kFoldWidth) {
        qsizetype text = start == 0 ? lead : start;
        while (text < lastText && IsBlank(line[text]))
            ++text;
        const auto canFold = [&](qsizetype at) { return at > text && at < lastText && IsBlank(line[at]); };
        qsizetype fold = -1;
        for (qsizetype at = start + kFoldWidth; at > text && fold < 0; --at)
            if (canFold(at))
                fold = at;
        for (qsizetype at = start + kFoldWidth + 1; at <= start + kLongestHeaderLine && at < lastText && fold < 0; ++at)
            if (canFold(at))
                fold = at;
        if (fold < 0)
            break;
        out.append(line.mid(start, fold - start));
        start = fold;
    }
    out.append(line.mid(start));
    return out;
}

bool FitsHeaderLines(const QList<QByteArray>& lines)
{
    return std::all_of(lines.begin(), lines.end(),
                       [](const QByteArray& line) { return line.size() <= kLongestHeaderLine; });
}

// Characters a display name may hold and still go out as typed: those of an atom, and blanks.
bool IsPlainNameCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || IsBlank(c) ||
           std::string_view("!#$%&'*+-/=?^_`{|}~").find(c) != std::string_view::npos;
}

// A display name as it stands before "<". A name of atom characters and blanks goes as typed.
// Any other character (",", "<", "@", ";", ":", "." and the like) would be read as address
// syntax, and a typed "Evil <x@y>, Bob" would add an address the envelope never saw, or split
// one: such a name goes as a quoted string. A name beyond ASCII goes as encoded words, which
// hide every character, followed by a blank.
QByteArray DisplayName(const QString& name)
{
    if (!IsAscii(name))
        return EncodedWords(name).join(' ') + ' ';
    const QByteArray bytes = name.toLatin1();
    if (std::all_of(bytes.begin(), bytes.end(), IsPlainNameCharacter))
        return bytes;
    return QuotedString(bytes);
}

// An "address|name" text as the header lines lead + name + "<" + address + ">" + tail. When a
// run without blanks leaves a line too long even folded, the name goes as encoded words and a
// blank goes before "<", so the address may stand on a line of its own.
QList<QByteArray> AddressHeaderLines(const QByteArray& lead, const QString& text, const QByteArray& tail)
{
    const auto [address, name] = SplitAddress(text);
    const QByteArray angle = "<" + address.toUtf8() + ">" + tail;
    QList<QByteArray> lines = FoldHeaderLine(lead + DisplayName(name) + angle, lead.size());
    if (!FitsHeaderLines(lines))
        lines = FoldHeaderLine(lead + EncodedWords(name).join(' ') + ' ' + angle, lead.size());
    return lines;
}

// The subject's header lines. ASCII goes as typed, folded; text beyond ASCII, or a run without
// blanks too long for any line, as encoded words, one a line.
QList<QByteArray> SubjectHeaderLines(const QString& subject)
{
    const QByteArray lead = "Subject:  ";
    if (IsAscii(subject)) {
        const QList<QByteArray> lines = FoldHeaderLine(lead + subject.toLatin1(), lead.size());
        if (FitsHeaderLines(lines))
            return lines;
    }
    QList<QByteArray> lines;
    for (const QByteArray& word : EncodedWords(subject))
        lines.append((lines.isEmpty() ? lead : QByteArray(" ")) + word);
    return lines;
}

// Text lines as they go out: a line that holds line ends becomes several, so that every line
// of the text (a boundary-like one too) is seen as the receiver will see it.
void AppendTextLines(QList<QByteArray>& out, const QByteArray& line)
{
    if (!line.contains('\r') && !line.contains('\n')) {
        out.append(line);
        return;
    }
    for (const std::string& piece : SplitTextLine(std::string_view(line.constData(), line.size())))
        out.append(QByteArray::fromStdString(piece));
}

QList<QByteArray> ToLines(const TMailLines& lines)
{
    QList<QByteArray> out;
    out.reserve(static_cast<qsizetype>(lines.size()));
    // Copies the bytes, so the list stays valid after the encoder's lines are gone.
    for (std::string_view line : lines)
        out.append(QByteArray(line.data(), static_cast<qsizetype>(line.size())));
    return out;
}

// Runs f with ptr pointing at the encoder, and empty again however f ends.
template <class T, class F>
void WhileRunning(T*& ptr, T& encoder, F&& f)
{
    // The encoder is a local of the caller. Clearing the pointer in a destructor, even when f
    // throws, keeps Cancel from reaching an encoder that no longer exists.
    struct TReset {
        T*& ptr;
        ~TReset() { ptr = nullptr; }
    } reset{ptr};
    ptr = &encoder;
    f();
}

// The source keeps a reference, not a copy: the bytes must live, unchanged, as long as the source
// is read.
TByteSource BytesSource(const QByteArray& bytes)
{
    return {bytes.size(), [&bytes](std::int64_t offset, void* buffer, std::size_t count, int&) -> std::int64_t {
                // Zero bytes tell the encoder that the data has ended.
                if (offset < 0 || offset >= bytes.size())
                    return 0;
                const std::size_t take =
                    std::min(count, static_cast<std::size_t>(bytes.size() - static_cast<qsizetype>(offset)));
                std::memcpy(buffer, bytes.constData() + offset, take);
                return static_cast<std::int64_t>(take);
            }};
}

}  // namespace

// Runs before the connection is made, so a refused message costs no dialogue. CC and BCC entries
// follow the same rule as the sender and the recipient.
void TSMTP::CheckMessageFields() const
{
    CheckAddressText(From);
    CheckAddressText(Recipient);
    for (const QString& entry : CC)
        CheckAddressText(entry);
    for (const QString& entry : BCC)
        CheckAddressText(entry);
    bool bad = HasLineBreakOrNul(Subject);
    // The folder part is not checked, because only the file name is written into the message.
    for (const QString& path : Attachments)
        bad = bad || HasLineBreakOrNul(MailFileName(path));
    if (bad)
        throw EMailError(QStringLiteral("Invalid character in address, subject or file name"));
}

// Fills bodyLines_ and the two names that SendHeaders declares, which must agree with each other.
// Plain ASCII goes out as it is; with etUU other text goes out as raw UTF-8; the rest goes through
// the quoted-printable encoder.
void TSMTP::EncodeBody()
{
    bodyLines_.clear();
    bool ascii = true;
    // One character beyond ASCII in any line decides for the whole text, as the part header can
    // name just one character set.
    for (const QString& line : Body)
        ascii = ascii && IsAscii(line);
    textCharset_ = FCharSet == csISO8859 ? "iso-8859-1" : "us-ascii";
    textEncoding_ = FCharSet == csISO8859 ? "quoted-printable" : "7bit";
    // An empty Body lands here too and leaves bodyLines_ empty.
    if (FCharSet == csUSASCII && ascii) {
        for (const QString& line : Body)
            AppendTextLines(bodyLines_, line.toLatin1());
        return;
    }
    if (FEncoding == etUU) {
        // No MIME part to declare quoted-printable in: the text goes as 8-bit UTF-8.
        textCharset_ = "utf-8";
        textEncoding_ = "8bit";
        for (const QString& line : Body)
            AppendTextLines(bodyLines_, line.toUtf8());
        return;
    }
    // Text beyond ASCII goes as UTF-8, declared so, whatever the character set chosen: the
    // program's text is Unicode, and a receiver reads UTF-8 everywhere.
    if (!ascii) {
        textCharset_ = "utf-8";
        textEncoding_ = "quoted-printable";
    }
    // The encoder reads one run of bytes, so the lines are joined with CR LF first. The source
    // below refers to this variable, which therefore has to outlive the encoder.
    QByteArray text;
    for (const QString& line : Body) {
        text += line.toUtf8();
        text += "\r\n";
    }
    const TByteSource source = BytesSource(text);
    TMailLines lines;
    TQuotedPrintable encoder(source, lines);
    // Without the pump the window would freeze while a long text is encoded.
    encoder.Pump = MakeEncoderPump();
    WhileRunning(QPEncoder, encoder, [&] { encoder.Encode(); });
    bodyLines_ = ToLines(lines);
    if (FCharSet == csISO8859) {
        // The encoded lines take the text's place, as they always have for this character set.
        Body.clear();
        for (const QByteArray& line : bodyLines_)
            Body.append(QString::fromLatin1(line));
    }
}

// Encodes all attachments or none. If one fails, the message still goes out with a note in its
// text, and AttachmentsFailed tells the caller.
void TSMTP::EncodeAttachments()
{
    if (Attachments.isEmpty())
        return;
    EncodedParts.clear();
    try {
        if (FEncoding == etMIME)
            EncodeMimeParts();
        else
            EncodeUUParts();
    } catch (const ECanceledError&) {
        // A cancel must end Send; falling into the general handler would send the message without
        // its attachments.
        throw;
    } catch (const std::exception&) {
        // Parts that were already finished go too, because the note speaks of all the attachments.
        EncodedParts.clear();
        // The empty first line sets the note apart from the text. With two attachments it starts
        // "**2 file(s) were attached to this".
        const QStringList note = {QString(),
                                  QStringLiteral("**") + QString::number(Attachments.size()) +
                                      QStringLiteral(" file(s) were attached to this"),
                                  QStringLiteral("**message.  They could not be sent due to error during encoding")};
        Body += note;
        // The text is already encoded by now, so the note has to be added to the outgoing lines as
        // well. It is ASCII without "=", so it reads the same under 7bit, 8bit and
        // quoted-printable.
        for (const QString& line : note)
            bodyLines_.append(line.toLatin1());
        attachmentsFailed_ = true;
    }
}

namespace {

// An attachment opened for the encoders; a file that cannot be opened is an encoding failure.
struct TAttachmentFile {
    // Declared before the source, so it is destroyed after the source that was made from it.
    TReadOnlyFile file;
    TByteSource source;

    explicit TAttachmentFile(const QString& path)
    {
        // A result other than zero means failure. The exception reaches EncodeAttachments, which
        // turns it into the note.
        if (file.Open(QFile::encodeName(path).toStdString()) != 0)
            throw EMailError(QStringLiteral("Cannot open file ") + path);
        source = FileByteSource(file);
    }
};

}  // namespace

void TSMTP::EncodeMimeParts()
{
    SetStatus(ssEncoding);
    for (qsizetype index = 0; index < Attachments.size(); ++index) {
        const QString& path = Attachments[index];
        const QString contentType = GetMimeType(path);
        TAttachmentFile attachment(path);
        TMailLines lines;
        const bool text = contentType.left(5).toUpper() == QStringLiteral("TEXT/");
        bool canceled = false;
        if (text) {
            TQuotedPrintable encoder(attachment.source, lines);
            encoder.Pump = MakeEncoderPump();
            WhileRunning(QPEncoder, encoder, [&] { encoder.Encode(); });
            canceled = encoder.Canceled;
        } else {
            TBase64 encoder(attachment.source, lines);
            encoder.Pump = MakeEncoderPump();
            encoder.OnProgress = [&] {
                FProgress = encoder.Progress;
                DoProgress();
            };
            WhileRunning(Base64Encoder, encoder, [&] { encoder.Encode(); });
            canceled = encoder.Canceled;
        }
        if (canceled || Canceled) {
            EncodedParts.clear();
            throw ECanceledError();
        }
        TEncodedPart part;
        part.head.append("--" + FBoundary.toLatin1());
        const QByteArray typeLead = "Content-Type: ";
        part.head +=
            FoldHeaderLine(typeLead + contentType.toUtf8() + "; name=" + QuotedFileName(path), typeLead.size());
        if (text) {
            part.head.append("Content-Transfer-Encoding: quoted-printable");
        } else {
            part.head.append("Content-Transfer-Encoding: base64");
            const QByteArray dispositionLead = "Content-Disposition: ";
            part.head += FoldHeaderLine(dispositionLead + "attachment; filename=" + QuotedFileName(path),
                                        dispositionLead.size());
        }
        part.head.append(QByteArray());
        part.lines = std::move(lines);
        part.tail.append(QByteArray());
        if (index == Attachments.size() - 1)
            part.tail.append("--" + FBoundary.toLatin1() + "--");
        EncodedParts.push_back(std::move(part));
    }
}

void TSMTP::EncodeUUParts()
{
    SetStatus(ssEncoding);
    for (qsizetype index = 0; index < Attachments.size(); ++index) {
        const QString& path = Attachments[index];
        TAttachmentFile attachment(path);
        TMailLines lines;
        TUUCode encoder(attachment.source, lines);
        encoder.Pump = MakeEncoderPump();
        encoder.OnProgress = [&] {
            FProgress = encoder.Progress;
            DoProgress();
        };
        WhileRunning(UUEncoder, encoder, [&] { encoder.Encode(); });
        if (encoder.Canceled || Canceled) {
            EncodedParts.clear();
            throw ECanceledError();
        }
        TEncodedPart part;
        part.head.append("begin 600 " + MailFileName(path).toLower().toUtf8());
        part.lines = std::move(lines);
        part.tail.append(QByteArray(1, TUUCode::Table[0]));
        part.tail.append("end");
        if (index != Attachments.size() - 1)
            part.tail.append(QByteArray());
        EncodedParts.push_back(std::move(part));
    }
}

void TSMTP::RedrawClashingBoundary()
{
    if (FEncoding != etMIME || Attachments.isEmpty())
        return;
    // A line of the text or of a part that begins with the boundary marker would cut the
    // message there; draw another boundary until none does.
    for (int draw = 0; draw < 1000; ++draw) {
        const QByteArray marker = "--" + FBoundary.toLatin1();
        bool clash = false;
        for (const QByteArray& line : bodyLines_)
            clash = clash || line.startsWith(marker);
        const auto clashes = [&marker](std::string_view line) {
            return line.starts_with(std::string_view(marker.constData(), static_cast<std::size_t>(marker.size())));
        };
        for (std::size_t p = 0; p < EncodedParts.size() && !clash; ++p) {
            // Every line but the part's own boundary lines: the first, and the closing one.
            const TEncodedPart& part = EncodedParts[p];
            for (qsizetype i = 1; i < part.head.size() && !clash; ++i)
                clash = part.head[i].startsWith(marker);
            for (auto line = part.lines.begin(); line != part.lines.end() && !clash; ++line)
                clash = clashes(*line);
            const qsizetype last = p + 1 == EncodedParts.size() ? part.tail.size() - 1 : part.tail.size();
            for (qsizetype i = 0; i < last && !clash; ++i)
                clash = part.tail[i].startsWith(marker);
        }
        if (!clash)
            return;
        FBoundary = MakeBoundary();
        const QByteArray next = "--" + FBoundary.toLatin1();
        for (TEncodedPart& part : EncodedParts)
            part.head[0] = next;
        if (!EncodedParts.empty())
            EncodedParts.back().tail.back() = next + "--";
    }
}

// One command, one reply. ReadReply throws on a rejection, so a single refused recipient stops the
// message for all of them.
void TSMTP::SendEnvelope()
{
    SetStatus(ssEnvelope);
    const QString fromAddress = SplitAddress(From).first;
    // With an empty sender address the command is left out, not sent with empty brackets.
    if (!fromAddress.isEmpty()) {
        SendLine("MAIL FROM:<" + fromAddress.toUtf8() + ">");
        ReadReply();
    }
    SendLine("RCPT TO:<" + SplitAddress(Recipient).first.toUtf8() + ">");
    ReadReply();
    // BCC recipients are named here and nowhere in SendHeaders, which keeps them hidden from the
    // other receivers.
    for (const QStringList* list : {&CC, &BCC}) {
        for (const QString& entry : *list) {
            SendLine("RCPT TO:<" + SplitAddress(entry).first.toUtf8() + ">");
            ReadReply();
        }
    }
    SendLine("DATA");
    ReadReply();
    // Set after the go-ahead: from here on SendLine doubles leading dots, until SendBody clears
    // the flag.
    inData_ = true;
}

void TSMTP::SendHeaderLines(const QList<QByteArray>& lines)
{
    for (const QByteArray& line : lines)
        SendLine(line);
}

void TSMTP::SendHeaders()
{
    SetStatus(ssHeaders);
    SendHeaderLines(AddressHeaderLines("From:     ", From, ""));
    SendHeaderLines(AddressHeaderLines("To:       ", Recipient, ""));
    for (qsizetype i = 0; i < CC.size(); ++i) {
        const QByteArray lead = i == 0 ? QByteArray("CC:       ") : QByteArray(10, ' ');
        SendHeaderLines(AddressHeaderLines(lead, CC[i], i + 1 < CC.size() ? "," : ""));
    }
    if (ReturnReceipt)
        SendLine("Return-Receipt-To: <" + SplitAddress(From).first.toUtf8() + ">");
    if (Priority == ptLow)
        SendLine("X-Priority: 5");
    else if (Priority == ptHigh)
        SendLine("X-Priority: 1");
    if (!Subject.isEmpty())
        SendHeaderLines(SubjectHeaderLines(Subject));
    const QByteArray charsetLine = "Content-Type: text/plain; charset=\"" + textCharset_ + "\"";
    if (FEncoding == etUU) {
        if (!Attachments.isEmpty())
            SendLine("X-Encoding:      UUENCODE");
        if (textCharset_ == "utf-8") {
            SendLine("Mime-Version: 1.0");
            SendLine(charsetLine);
            SendLine("Content-Transfer-Encoding: " + textEncoding_);
        }
        return;
    }
    SendLine("Mime-Version: 1.0");
    if (!Attachments.isEmpty()) {
        SendLine("Content-Type: multipart/mixed; boundary=\"" + FBoundary.toLatin1() + "\"");
        SendLine("X-Encoding: MIME");
        SendLine(QByteArray());
        SendLine("This is a multi-part message in MIME format.");
        SendLine(QByteArray());
        SendLine("--" + FBoundary.toLatin1());
    }
    SendLine(charsetLine);
    SendLine("Content-Transfer-Encoding: " + textEncoding_);
}

namespace {

std::string_view LineText(const QByteArray& line)
{
    return {line.constData(), static_cast<std::size_t>(line.size())};
}
std::string_view LineText(std::string_view line)
{
    return line;
}

}  // namespace

template <class TLines>
void TSMTP::SendPartLines(const TLines& lines, qsizetype offset, qsizetype count)
{
    qsizetype i = offset;
    for (const auto& line : lines) {
        SendLineText(LineText(line));
        FProgress = count >= 2 ? MailPercentNearest(i++, count - 1) : 0;
        if (FProgress % 10 == 0)
            DoProgress();
    }
}

void TSMTP::SendLines(const QList<QByteArray>& lines)
{
    SendPartLines(lines, 0, lines.size());
}

void TSMTP::SendBody()
{
    SetStatus(ssBody);
    SendLine(QByteArray());
    SendLines(bodyLines_);
    if (!Attachments.isEmpty()) {
        SetStatus(ssAttachments);
        ProcessMessages();
        for (const TEncodedPart& part : EncodedParts) {
            SendLine(QByteArray());
            const qsizetype count = part.size();
            SendPartLines(part.head, 0, count);
            SendPartLines(part.lines, part.head.size(), count);
            SendPartLines(part.tail, part.head.size() + static_cast<qsizetype>(part.lines.size()), count);
        }
        if (FEncoding == etMIME && EncodedParts.empty()) {
            SendLine(QByteArray());
            SendLine("--" + FBoundary.toLatin1() + "--");
        }
    }
    inData_ = false;
    SendLine(".");
    ReadReply();
    FProgress = 0;
    DoProgress();
}
