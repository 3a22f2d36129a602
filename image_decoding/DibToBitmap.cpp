#include "DibToBitmap.h"

#include "DibDecoder.h"

#include <QGuiApplication>

QImage DibToImage(std::span<const std::uint8_t> block)
{
    const TDibOptions options = PackedDibOptions();
    TDibDescription d;
    if (ParseDib(block, options, d) != TDibCode::Ok)
        return {};
    const bool indexed = d.bitCount <= 8;
    QImage image(static_cast<int>(d.width), static_cast<int>(d.height),
                 indexed ? QImage::Format_Indexed8 : QImage::Format_RGB32);
    if (image.isNull())
        return {};
    if (indexed) {
        // The whole table: entries past the ones in use show black.
        image.setColorTable(QList<QRgb>(d.colors.begin(), d.colors.end()));
        // Pixels the runs never reach show entry 0.
        image.fill(0);
    }
    const TDibRaster raster{image.bits(), static_cast<std::ptrdiff_t>(image.bytesPerLine()), indexed};
    if (DecodeDibRows(d, options, raster) != TDibCode::Ok)
        return {};
    return image;
}

QPixmap DibToBitmap(TPackedDib dib)
{
    if (!dib || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return {};
    QImage image = DibToImage({dib, DibBlockSize(dib)});
    if (image.isNull())
        return {};
    // Moved, so that the pixmap may take the image's memory instead of a second copy.
    return QPixmap::fromImage(std::move(image));
}
