#include "Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

QClipboard& SystemClipboard()
{
    return *QGuiApplication::clipboard();
}

TClipboardPutHook& PutHook()
{
    static TClipboardPutHook hook;
    return hook;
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

TClipboardPut ClipboardPutPicture(const QImage& image)
{
    if (PutHook())
        return PutHook()(image);
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return TClipboardPut::ClearFailed;
    if (image.isNull())
        return TClipboardPut::PutFailed;
    // The mime data answers image/png and the other image types Qt offers for a QImage.
    auto* data = new QMimeData;
    data->setImageData(image);
    clipboard->setMimeData(data, QClipboard::Clipboard);
    // Offscreen, where nothing is owned, the put has worked when the clipboard hands back the
    // very data just put.
    const bool owned = QGuiApplication::platformName() == QStringLiteral("offscreen")
                           ? clipboard->mimeData(QClipboard::Clipboard) == data
                           : clipboard->ownsClipboard();
    return owned ? TClipboardPut::Ok : TClipboardPut::PutFailed;
}

void SetClipboardPutHook(TClipboardPutHook hook)
{
    PutHook() = std::move(hook);
}
