#include "Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

QClipboard& SystemClipboard()
{
    return *QGuiApplication::clipboard();
}

bool OwnsClipboard()
{
    // The offscreen platform keeps the clipboard inside the process and reports no owner; there
    // the data is there or not.
    if (QGuiApplication::platformName() == QStringLiteral("offscreen"))
        return SystemClipboard().mimeData() != nullptr;
    return SystemClipboard().ownsClipboard();
}

}  // namespace

void CheckClipboardPut()
{
    if (!OwnsClipboard())
        throw EClipboardError(QStringLiteral("Cannot open clipboard"));
}

void ClipboardSetMimeData(QMimeData* data)
{
    SystemClipboard().setMimeData(data);
    CheckClipboardPut();
}

void ClipboardSetText(const QString& text)
{
    auto* data = new QMimeData;
    data->setText(text);
    ClipboardSetMimeData(data);
}

void ClipboardSetImage(const QImage& image)
{
    auto* data = new QMimeData;
    data->setImageData(image);
    ClipboardSetMimeData(data);
}

QString ClipboardText()
{
    return SystemClipboard().text();
}

QImage ClipboardImage()
{
    return SystemClipboard().image();
}
