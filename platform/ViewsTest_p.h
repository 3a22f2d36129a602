/*
 * Builds paths to fixture and temporary files and reads or writes their bytes whole; ViewsTempFile
 * relies on ViewsTempPath to create the folder first.
 */
#pragma once
// Files for the view controls' tests: the shared fixtures and a private temporary folder.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

inline QString ViewsFixture(const char* name)
{
    return QStringLiteral(ORBELANE_SOURCE_DIR "/tests/fixtures/views/") + QLatin1String(name);
}

inline QString ViewsTempPath(const char* name)
{
    const QString dir = qEnvironmentVariable("ORBELANE_TEST_TMP", QDir::tempPath());
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + QLatin1String(name);
}

inline QString ViewsTempFile(const char* name, const QByteArray& bytes)
{
    const QString path = ViewsTempPath(name);
    // The destructor closes and flushes the file on return, so the caller can open the path at
    // once.
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
    return path;
}

inline QByteArray ViewsFileBytes(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}
