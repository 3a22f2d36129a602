#include "ClipboardPicture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

TClipboardPutHook& PutHook()
{
    static TClipboardPutHook hook;
    return hook;
}

}  // namespace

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
    // Platforms without a system clipboard (offscreen) keep the data in the process and own
    // nothing; there the put has worked when the clipboard hands back the data just put.
    const bool owned = clipboard->ownsClipboard() || clipboard->mimeData(QClipboard::Clipboard) == data;
    return owned ? TClipboardPut::Ok : TClipboardPut::PutFailed;
}

void SetClipboardPutHook(TClipboardPutHook hook)
{
    PutHook() = std::move(hook);
}
