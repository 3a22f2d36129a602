#pragma once
// The real SMTP server of the mail tests: aiosmtpd on a free loopback port, run by
// smtp_test_server.py, with the messages it accepted read back through Python's email module.

#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>

inline const QString kSmtpTestServerScript = QStringLiteral(ORBELANE_SOURCE_DIR "/mail/testing/smtp_test_server.py");

// aiosmtpd on a free loopback port while the object lives.
class TRealServer {
public:
    TRealServer()
    {
        outDir_ = QString::fromStdString(TestTempDir("received"));
        QDir(outDir_).removeRecursively();
        QDir().mkpath(outDir_);
        process_.setProgram(QStringLiteral("/usr/bin/python3"));
        process_.setArguments({kSmtpTestServerScript, QStringLiteral("serve"), outDir_});
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start();
        if (process_.waitForStarted(10000) && process_.waitForReadyRead(20000))
            port_ = static_cast<quint16>(process_.readLine().trimmed().toUInt());
    }
    ~TRealServer()
    {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(5000))
            process_.kill();
        process_.waitForFinished(5000);
    }
    quint16 Port() const { return port_; }
    int Count() const { return static_cast<int>(QDir(outDir_).entryList({QStringLiteral("*.eml")}).size()); }
    QString MessagePath(int n) const
    {
        return outDir_ + QLatin1Char('/') + QString::number(n) + QStringLiteral(".eml");
    }
    QJsonObject Envelope(int n) const
    {
        QFile file(outDir_ + QLatin1Char('/') + QString::number(n) + QStringLiteral(".json"));
        file.open(QIODevice::ReadOnly);
        return QJsonDocument::fromJson(file.readAll()).object();
    }
    // The message as the email module reads it.
    QJsonObject Parsed(int n) const
    {
        QProcess parser;
        parser.start(QStringLiteral("/usr/bin/python3"),
                     {kSmtpTestServerScript, QStringLiteral("parse"), MessagePath(n)});
        parser.waitForFinished(30000);
        return QJsonDocument::fromJson(parser.readAllStandardOutput()).object();
    }
    QByteArray Raw(int n) const
    {
        QFile file(MessagePath(n));
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

private:
    QProcess process_;
    QString outDir_;
    quint16 port_ = 0;
};
