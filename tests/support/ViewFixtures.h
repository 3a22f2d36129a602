#pragma once
// Files for the view controls' tests, in Qt's terms: the shared fixtures of tests/fixtures/views
// and scratch files in the test's folder (TestFiles.h).

#include "TestFiles.h"

#include <QByteArray>
#include <QFile>
#include <QString>

inline QString ViewsFixture(const char* name)
{
    return QStringLiteral(ORBELANE_SOURCE_DIR "/tests/fixtures/views/") + QLatin1String(name);
}

inline QString ViewsTempPath(const char* name)
{
    return QString::fromStdString(TestTempPath(name));
}

inline QString ViewsTempFile(const char* name, const QByteArray& bytes)
{
    return QString::fromStdString(
        WriteTempFile(name, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))));
}

inline QByteArray ViewsFileBytes(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}
