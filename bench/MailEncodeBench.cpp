// Encodes a file with one of the mail encoders, as the mail client does (the file read through
// its byte source, the client's message pump called where the encoder pumps), and writes the
// lines to standard output, one per line. bench/jobs/mail.sh times it beside base64 and
// uuencode, and measures the peak memory of an encode and of a whole send.
//   mail_encode_bench --base64|--uu|--qp FILE   the lines on standard output
//   mail_encode_bench --send FILE               sends FILE as the attachment of one MIME message
//                                               to a server on loopback in this process, which
//                                               drops the data; prints "encoded BYTES", the
//                                               bytes of the attachment's lines with their LFs
#include "FileIo.h"
#include "MailEncoders.h"
#include "MailPump.h"
#include "Smtp.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>

#include <cstdio>
#include <cstring>

namespace {

template <class TEncoder>
int Run(const TByteSource& source)
{
    TMailLines lines;
    TEncoder encoder(source, lines);
    encoder.Pump = MakeEncoderPump();
    encoder.Encode();
    const std::string_view text = lines.Text();
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}

// An SMTP server that takes everything and keeps only the line it is reading.
class TSinkServer : public QObject {
public:
    TSinkServer()
    {
        server_.listen(QHostAddress::LocalHost, 0);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Read(socket); });
                socket->write("220 sink\r\n");
            }
        });
    }
    quint16 Port() const { return server_.serverPort(); }

private:
    void Read(QTcpSocket* socket)
    {
        pending_ += socket->readAll();
        qsizetype start = 0;
        for (qsizetype end; (end = pending_.indexOf("\r\n", start)) >= 0; start = end + 2) {
            const QByteArrayView line(pending_.constData() + start, end - start);
            if (inData_) {
                if (line == ".") {
                    inData_ = false;
                    socket->write("250 queued\r\n");
                }
            } else if (line == "DATA") {
                inData_ = true;
                socket->write("354 go ahead\r\n");
            } else if (line == "QUIT") {
                socket->write("221 bye\r\n");
                socket->disconnectFromHost();
            } else {
                socket->write("250 ok\r\n");
            }
        }
        pending_.remove(0, start);
    }

    QTcpServer server_;
    QByteArray pending_;
    bool inData_ = false;
};

int Send(const char* path)
{
    TSinkServer sink;
    TSMTP smtp;
    smtp.Server = QStringLiteral("127.0.0.1");
    smtp.ServiceName = QStringLiteral("orbelane-no-such-service");
    smtp.DefaultPort = sink.Port();
    smtp.NoMessage = true;
    smtp.From = QStringLiteral("bench@example.org");
    smtp.Recipient = QStringLiteral("sink@example.org");
    smtp.Body = {QStringLiteral("One file.")};
    smtp.Attachments = {QString::fromLocal8Bit(path)};
    smtp.Send();
    if (smtp.AttachmentsFailed()) {
        std::fprintf(stderr, "the attachment could not be encoded\n");
        return 1;
    }
    TReadOnlyFile file;
    if (file.Open(path) != 0)
        return 1;
    std::printf("encoded %zu\n", TBase64::EncodedBytes(FileByteSource(file).size));
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: mail_encode_bench --base64|--uu|--qp|--send FILE\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    try {
        if (std::strcmp(argv[1], "--send") == 0)
            return Send(argv[2]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    TReadOnlyFile file;
    if (file.Open(argv[2]) != 0) {
        std::fprintf(stderr, "cannot open %s\n", argv[2]);
        return 1;
    }
    const TByteSource source = FileByteSource(file);
    try {
        if (std::strcmp(argv[1], "--base64") == 0)
            return Run<TBase64>(source);
        if (std::strcmp(argv[1], "--uu") == 0)
            return Run<TUUCode>(source);
        if (std::strcmp(argv[1], "--qp") == 0)
            return Run<TQuotedPrintable>(source);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    std::fprintf(stderr, "unknown encoder %s\n", argv[1]);
    return 2;
}
