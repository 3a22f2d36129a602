/*
 * Keeps one picture as a bitmap, an icon or a metafile, and draws, converts, copies and saves it.
 * The format tells which store is live: the decoded image for bitmaps and icons, the parsed
 * metafile otherwise. Loading decodes into local variables first and replaces the members once
 * that has worked, so a failed load changes nothing. Loaded bytes are kept and saved as they are;
 * a bitmap set by the program has none and is encoded on saving. Changes of picture end with a new
 * size hint, a repaint and PictureChanged.
 */
#include "PictureControl.h"

#include "DibDecoder.h"
#include "WholeFile.h"
#include "WmfPlayer.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeData>
#include <QPainter>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

namespace {

// Views the array's bytes without copying them, so the array must stay alive and unmodified as
// long as the span, or records parsed from it, are in use.
std::span<const std::uint8_t> Span(const QByteArray& bytes)
{
    return {reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())};
}

// The icon image to show: the 32 by 32 one the desktop would pick, else the largest.
QImage ReadIcon(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ico");
    QImage best;
    // At most 256 images are tried, whatever count the file states. A reported count of zero or
    // less still gets one read, through the max in the loop.
    const int count = std::min(reader.imageCount(), 256);
    for (int i = 0; i < std::max(count, 1); ++i) {
        // The first image is read without a jump, so a reader that cannot jump still yields one.
        if (i > 0 && !reader.jumpToImage(i))
            break;
        QImage image = reader.read();
        if (image.isNull())
            continue;
        if (image.size() == QSize(32, 32))
            return image;
        // Compared by area, and a tie keeps the earlier image: of 16 by 16 and 48 by 48, 2304
        // pixels beat 256.
        if (best.isNull() || image.width() * image.height() > best.width() * best.height())
            best = image;
    }
    return best;
}

// A metafile is drawn, not decoded, but its canvas costs what a decoded image of that size
// would: a picture larger than the decoded-image cap is drawn scaled down into it, whole and
// with its proportions, since a user would rather see all of it than nothing.
QSize CanvasSize(QSize size)
{
    // The product is taken in 64 bits because two int sides can overflow an int, as 65536 by 65536
    // does.
    const std::int64_t w = size.width(), h = size.height();
    if (w * h <= DibMaxPixels)
        return size;
    // The square root spreads the reduction over both sides: a picture of four times the cap is
    // halved in width and in height.
    const double scale = std::sqrt(static_cast<double>(DibMaxPixels) / static_cast<double>(w * h));
    // In a very thin picture the short side could truncate to 0, which would make an empty canvas,
    // so it is raised to 1. That can lift the product over the cap, and the loop below then trims
    // the longer side.
    std::int64_t cw = std::max<std::int64_t>(1, static_cast<std::int64_t>(static_cast<double>(w) * scale));
    std::int64_t ch = std::max<std::int64_t>(1, static_cast<std::int64_t>(static_cast<double>(h) * scale));
    // Rounding can leave the product a pixel row over the cap.
    while (cw * ch > DibMaxPixels)
        cw >= ch ? --cw : --ch;
    return QSize(static_cast<int>(cw), static_cast<int>(ch));
}

}  // namespace

TImage::TImage(QWidget* parent) : QWidget(parent) {}

void TImage::SetCenter(bool on)
{
    center_ = on;
    update();
}

void TImage::SetStretch(bool on)
{
    stretch_ = on;
    update();
}

// With no picture this is the default QSize, whose isEmpty() is true; sizeHint and paintEvent rely
// on that test.
QSize TImage::PictureSize() const
{
    switch (format_) {
    case TPictureFormat::Bitmap:
    case TPictureFormat::Icon: return bitmap_.size();
    case TPictureFormat::Metafile: return WmfNaturalSize(metafile_);
    case TPictureFormat::None: break;
    }
    return {};
}

bool TImage::LoadFromFile(const QString& fileName, QString* error)
{
    // Just the last suffix counts, and the content is not consulted: "a.b.WMF" is read as a
    // metafile. An unknown suffix is refused before the file is touched, so a missing .gif reports
    // its extension.
    const QString ext = QFileInfo(fileName).suffix().toLower();
    TPictureFormat format = TPictureFormat::None;
    if (ext == QLatin1String("bmp"))
        format = TPictureFormat::Bitmap;
    else if (ext == QLatin1String("wmf"))
        format = TPictureFormat::Metafile;
    else if (ext == QLatin1String("ico"))
        format = TPictureFormat::Icon;
    if (format == TPictureFormat::None) {
        if (error)
            *error = QStringLiteral("Unknown picture file extension (.%1)").arg(ext);
        return false;
    }
    QByteArray bytes;
    QString message;
    if (!ViewReadWholeFile(fileName, MaxFileSize, bytes, message)) {
        if (error)
            *error = message;
        return false;
    }
    return LoadFromBytes(bytes, format, error);
}

bool TImage::LoadFromBytes(const QByteArray& bytes, TPictureFormat format, QString* error)
{
    auto fail = [error](const char* text) {
        if (error)
            *error = QString::fromLatin1(text);
        return false;
    };
    switch (format) {
    case TPictureFormat::Bitmap: {
        QImage image;
        if (!image.loadFromData(bytes, "BMP"))
            return fail("Bitmap image is not valid");
        bitmap_ = image;
        metafile_ = TWmfFile{};
        break;
    }
    case TPictureFormat::Icon: {
        QImage image = ReadIcon(bytes);
        if (image.isNull())
            return fail("Icon image is not valid");
        bitmap_ = image;
        metafile_ = TWmfFile{};
        break;
    }
    case TPictureFormat::Metafile: {
        TWmfFile file;
        // A trial parse over the caller's bytes. Its records are thrown away; it serves to decide
        // on failure before any member changes.
        const TWmfCode code = ReadWmf(Span(bytes), file);
        // A metafile cut short shows the records before the cut, as the system's player would.
        if (code == TWmfCode::BadHeader || (code == TWmfCode::TooLarge && file.records.empty()))
            return fail("Metafile is not valid");
        bitmap_ = QImage();
        // Records point into the bytes they were read from: keep a buffer of our own (a deep copy,
        // as the caller's may wrap memory it frees).
        original_ = QByteArray(bytes.constData(), bytes.size());
        // Parsed again, now over the kept copy, so that the records point into original_. This
        // case then returns by itself: the shared ending would assign original_ anew and could
        // leave the records pointing at a released buffer.
        ReadWmf(Span(original_), metafile_);
        format_ = format;
        updateGeometry();
        update();
        emit PictureChanged();
        return true;
    }
    case TPictureFormat::None: return fail("Unknown picture format");
    }
    // Reached for bitmaps and icons, whose pixels are already decoded and do not refer to these
    // bytes.
    original_ = bytes;
    format_ = format;
    updateGeometry();
    update();
    emit PictureChanged();
    return true;
}

// A null image leaves the control empty, which is how Clear works. Dropping the original bytes
// matters: SaveToFile prefers them and would otherwise write the previous picture.
void TImage::SetBitmap(const QImage& image)
{
    format_ = image.isNull() ? TPictureFormat::None : TPictureFormat::Bitmap;
    bitmap_ = image;
    original_.clear();
    metafile_ = TWmfFile{};
    updateGeometry();
    update();
    emit PictureChanged();
}

void TImage::Clear()
{
    SetBitmap(QImage());
}

QImage TImage::ToImage() const
{
    switch (format_) {
    case TPictureFormat::Bitmap:
    case TPictureFormat::Icon: return bitmap_;
    case TPictureFormat::Metafile: {
        const QSize size = CanvasSize(PictureSize());
        if (size.isEmpty())
            return {};
        // The painter scales the whole metafile into this canvas, whose size may be smaller than
        // PictureSize.
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        WmfPlay(metafile_, painter, QRectF(QPointF(0, 0), QSizeF(size)));
        return image;
    }
    case TPictureFormat::None: break;
    }
    return {};
}

void TImage::DrawPicture(QPainter& painter, const QRectF& target) const
{
    if (format_ == TPictureFormat::Metafile)
        WmfPlay(metafile_, painter, target);
    else if (!bitmap_.isNull())
        painter.drawImage(target, bitmap_);
}

// Whatever the picture was, it is a bitmap without original bytes afterwards, so a metafile or
// icon drawn on here is saved as a BMP from then on.
void TImage::CanvasStretchDraw(const QRect& rect, const QImage& image)
{
    QImage canvas = format_ == TPictureFormat::None ? QImage() : ToImage();
    if (canvas.isNull()) {
        // A control of zero width or height still gets one pixel a side, since a QImage of no size
        // is null and cannot be painted on.
        canvas = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
        canvas.fill(Qt::white);
    }
    canvas = canvas.convertToFormat(QImage::Format_RGB32);
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(rect), image);
    }
    SetBitmap(canvas);
}

bool TImage::CopyToClipboard()
{
    const QImage image = ToImage();
    if (image.isNull())
        return false;
    auto* data = new QMimeData;
    data->setImageData(image);
    // The metafile's bytes travel beside the image, so PasteFromClipboard can restore the metafile
    // itself, while other programs can take the pixels.
    if (format_ == TPictureFormat::Metafile)
        data->setData(QStringLiteral("image/x-wmf"), original_);
    QApplication::clipboard()->setMimeData(data);
    return true;
}

bool TImage::PasteFromClipboard()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    // The metafile form is tried first; if it does not load, the picture is still untouched and
    // the plain image is the fallback.
    if (data && data->hasFormat(QStringLiteral("image/x-wmf"))) {
        if (LoadFromBytes(data->data(QStringLiteral("image/x-wmf")), TPictureFormat::Metafile))
            return true;
    }
    const QImage image = QApplication::clipboard()->image();
    if (image.isNull())
        return false;
    SetBitmap(image);
    return true;
}

bool TImage::SaveToFile(const QString& fileName, QString* error) const
{
    // QSaveFile writes to a temporary file and replaces the target at commit. Any failure before
    // that leaves an existing file as it was.
    QSaveFile file(fileName);
    bool ok = file.open(QIODevice::WriteOnly);
    if (ok) {
        if (!original_.isEmpty())
            ok = file.write(original_) == original_.size();
        else if (format_ == TPictureFormat::Bitmap)
            ok = bitmap_.save(&file, "BMP");
        else
            ok = false;
        ok = ok && file.commit();
    }
    if (!ok && error)
        *error = QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file.errorString());
    return ok;
}

QSize TImage::sizeHint() const
{
    const QSize size = PictureSize();
    // The sides are limited separately, so a 2000 by 500 picture hints 1024 by 500, not a
    // proportional size.
    return size.isEmpty() ? QSize(105, 105) : size.boundedTo(QSize(1024, 768));
}

void TImage::paintEvent(QPaintEvent*)
{
    if (format_ == TPictureFormat::None)
        return;
    const QSize size = PictureSize();
    if (size.isEmpty())
        return;
    QPainter painter(this);
    // Stretching takes precedence over centring and fills the control without keeping proportions.
    if (stretch_) {
        // Smoothed: a screen shrunk to a page stays readable.
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        DrawPicture(painter, QRectF(rect()));
        return;
    }
    QPoint at(0, 0);
    // A picture larger than the control gets a negative offset, which shows its middle: 300 wide
    // in a control of 200 starts at -50.
    if (center_)
        at = QPoint((width() - size.width()) / 2, (height() - size.height()) / 2);
    DrawPicture(painter, QRectF(at, QSizeF(size)));
}
