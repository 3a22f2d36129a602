#pragma once
// Files for the view controls' tests, in Qt's terms: the shared fixtures of tests/fixtures/views
// and scratch files in the test's folder (TestFiles.h).

#include "TestFiles.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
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

// A PNG of one colour, for pictures embedded in a test's rich text.
inline QByteArray ViewsPngBytes(int width, int height, const QColor& color)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
