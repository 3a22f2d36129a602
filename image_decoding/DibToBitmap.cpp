#include "DibToBitmap.h"

#include "ImageLoader_p.h"

#include <QGuiApplication>

#include <algorithm>
#include <vector>

namespace {

constexpr std::size_t kInfoHeaderSize = 40;

struct TDibInfo {
    std::int64_t Width = 0;
    std::int64_t Height = 0;  // rows, always positive
    bool TopDown = false;
    std::uint32_t Bits = 0;
    std::uint32_t Compression = 0;
    std::uint32_t TableEntries = 0;  // entries in the block's table slot
    std::uint32_t UsedEntries = 0;   // entries the header says are meaningful
    std::size_t PixelOffset = 0;
};

bool ParseDibHeader(std::span<const std::uint8_t> block, TDibInfo& info)
{
    if (block.size() < kInfoHeaderSize)
        return false;
    const std::uint8_t* h = block.data();
    info.Width = GetI32(h + 4);
    const std::int64_t height = GetI32(h + 8);
    const std::uint32_t planes = GetU16(h + 12);
    info.Bits = GetU16(h + 14);
    info.Compression = GetU32(h + 16);
    if (planes != 1 || info.Width <= 0 || height == 0)
        return false;
    info.TopDown = height < 0;
    info.Height = height < 0 ? -height : height;
    switch (info.Bits) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32: break;
    default: return false;
    }
    const bool rle = info.Compression == 1 || info.Compression == 2;
    if (info.Compression > 2 || (info.Compression == 1 && info.Bits != 8) ||
        (info.Compression == 2 && info.Bits != 4) || (rle && info.TopDown))
        return false;
    info.TableEntries = DibColorCount(h);
    const std::uint32_t clrUsed = GetU32(h + 32);
    info.UsedEntries = clrUsed > 0 && clrUsed < info.TableEntries ? clrUsed : info.TableEntries;
    info.PixelOffset = kInfoHeaderSize + 4 * std::size_t{info.TableEntries};
    if (info.PixelOffset > block.size())
        return false;
    // Four bytes an output pixel bounds what a lying header can make us allocate.
    const std::uint64_t outputBytes =
        static_cast<std::uint64_t>(info.Width) * static_cast<std::uint64_t>(info.Height) * 4;
    return info.Width <= 0x7FFFFFFF / 4 && info.Height <= 0x7FFFFFFF && SizeWithinCap(outputBytes);
}

QList<QRgb> DibColorTable(std::span<const std::uint8_t> block, const TDibInfo& info)
{
    // Padded to the full table: entries past the ones in use show black.
    QList<QRgb> table(256, qRgb(0, 0, 0));
    for (std::uint32_t i = 0; i < info.UsedEntries; ++i) {
        const std::uint8_t* e = block.data() + kInfoHeaderSize + 4 * i;
        table[static_cast<qsizetype>(i)] = qRgb(e[2], e[1], e[0]);
    }
    return table;
}

QImage DecodeUncompressed(std::span<const std::uint8_t> block, const TDibInfo& info)
{
    const std::uint64_t stride = (static_cast<std::uint64_t>(info.Width) * info.Bits + 31) / 32 * 4;
    const std::uint64_t available = block.size() - info.PixelOffset;
    if (stride * static_cast<std::uint64_t>(info.Height) > available)
        return {};
    const int width = static_cast<int>(info.Width);
    const int height = static_cast<int>(info.Height);
    const bool indexed = info.Bits <= 8;
    QImage image(width, height, indexed ? QImage::Format_Indexed8 : QImage::Format_RGB32);
    if (image.isNull())
        return {};
    if (indexed)
        image.setColorTable(DibColorTable(block, info));
    const std::uint8_t* pixels = block.data() + info.PixelOffset;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* src = pixels + static_cast<std::size_t>(info.TopDown ? y : height - 1 - y) * stride;
        std::uint8_t* dst = image.scanLine(y);
        auto* rgb = reinterpret_cast<QRgb*>(dst);
        switch (info.Bits) {
        case 1:
            for (int x = 0; x < width; ++x)
                dst[x] = (src[x / 8] >> (7 - x % 8)) & 1;
            break;
        case 4:
            for (int x = 0; x < width; ++x)
                dst[x] = x % 2 ? (src[x / 2] & 0x0F) : (src[x / 2] >> 4);
            break;
        case 8: std::memcpy(dst, src, static_cast<std::size_t>(width)); break;
        case 16:
            for (int x = 0; x < width; ++x) {
                const std::uint32_t v = GetU16(src + 2 * x);
                const auto c = [](std::uint32_t i) { return static_cast<int>(i * 255 / 31); };
                rgb[x] = qRgb(c((v >> 10) & 31), c((v >> 5) & 31), c(v & 31));
            }
            break;
        case 24:
            for (int x = 0; x < width; ++x)
                rgb[x] = qRgb(src[3 * x + 2], src[3 * x + 1], src[3 * x]);
            break;
        case 32:
            for (int x = 0; x < width; ++x)
                rgb[x] = qRgb(src[4 * x + 2], src[4 * x + 1], src[4 * x]);
            break;
        default: break;
        }
    }
    return image;
}

// Run-length bits expanded into an 8-bit index image. Every run, delta and absolute stretch is
// checked against the data and clipped to the image; pixels the data never reach stay index 0.
QImage DecodeRunLength(std::span<const std::uint8_t> block, const TDibInfo& info)
{
    const bool rle8 = info.Compression == 1;
    const std::int64_t width = info.Width;
    const std::int64_t height = info.Height;
    QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_Indexed8);
    if (image.isNull())
        return {};
    image.setColorTable(DibColorTable(block, info));
    image.fill(0);
    const std::uint8_t* d = block.data() + info.PixelOffset;
    const std::size_t n = block.size() - info.PixelOffset;
    std::int64_t x = 0;
    std::int64_t y = 0;  // from the bottom
    const auto put = [&](std::int64_t px, std::uint8_t v) {
        if (px >= 0 && px < width && y < height)
            image.scanLine(static_cast<int>(height - 1 - y))[px] = v;
    };
    std::size_t p = 0;
    while (p + 1 < n && y < height) {
        const std::uint32_t count = d[p];
        const std::uint8_t value = d[p + 1];
        p += 2;
        if (count > 0) {
            for (std::uint32_t i = 0; i < count && x + i < width; ++i)
                put(x + i, rle8 ? value : (i % 2 ? value & 0x0F : value >> 4));
            x += count;
            continue;
        }
        if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            break;
        } else if (value == 2) {
            if (p + 1 >= n)
                break;
            x += d[p];
            y += d[p + 1];
            p += 2;
        } else {
            const std::size_t bytes = rle8 ? value : (value + 1u) / 2;
            const std::size_t have = std::min(bytes, n - p);
            for (std::uint32_t i = 0; i < value; ++i) {
                const std::size_t byte = rle8 ? i : i / 2;
                if (byte >= have)
                    break;
                put(x + i, rle8 ? d[p + byte] : (i % 2 ? d[p + byte] & 0x0F : d[p + byte] >> 4));
            }
            x += value;
            if (have < bytes)
                break;
            p += bytes + (bytes & 1);
        }
    }
    return image;
}

}  // namespace

QImage DibToImage(std::span<const std::uint8_t> block)
{
    TDibInfo info;
    if (!ParseDibHeader(block, info))
        return {};
    if (info.Compression == 0)
        return DecodeUncompressed(block, info);
    return DecodeRunLength(block, info);
}

QPixmap DibToBitmap(TPackedDib dib)
{
    if (!dib || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return {};
    const QImage image = DibToImage({dib, DibBlockSize(dib)});
    if (image.isNull())
        return {};
    return QPixmap::fromImage(image);
}
