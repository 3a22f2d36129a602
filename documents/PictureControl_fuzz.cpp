// The picture control over any bytes, loaded as each of its three kinds: a bitmap and an icon
// through Qt's readers, a metafile through our reader and player. A failed load leaves the
// control as it was; a good one keeps the bytes and turns into an image (a metafile of a
// size a page would show drawn whole, a larger one drawn into a small bitmap).
#include "PictureControl.h"

#include "FuzzApplication.h"

#include <QPainter>

#include <cstdint>
#include <cstdlib>

namespace {

constexpr std::int64_t kWholeImagePixels = std::int64_t{1} << 22;

void LoadAs(const QByteArray& bytes, TPictureFormat format)
{
    TImage image;
    QString error;
    if (!image.LoadFromBytes(bytes, format, &error)) {
        if (!image.IsEmpty() || !image.OriginalBytes().isEmpty() || error.isEmpty())
            std::abort();
        return;
    }
    if (image.Format() != format || image.OriginalBytes() != bytes)
        std::abort();
    const QSize size = image.PictureSize();
    if (format != TPictureFormat::Metafile || std::int64_t{size.width()} * size.height() <= kWholeImagePixels) {
        const QImage whole = image.ToImage();
        if (format != TPictureFormat::Metafile && whole.isNull())
            std::abort();
        if (!whole.isNull() && whole.size() != size)
            std::abort();
    }
    QImage small(48, 32, QImage::Format_ARGB32_Premultiplied);
    small.fill(Qt::white);
    QPainter painter(&small);
    image.DrawPicture(painter, QRectF(0, 0, 48, 32));
}

}  // namespace

// Text playback loads the system's font configuration once, which keeps its caches to the end
// of the process; those are not leaks of ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzApplication();
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    LoadAs(bytes, TPictureFormat::Bitmap);
    LoadAs(bytes, TPictureFormat::Icon);
    LoadAs(bytes, TPictureFormat::Metafile);
    return 0;
}
