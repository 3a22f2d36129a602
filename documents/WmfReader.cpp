#include "WmfReader.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::uint32_t PlaceableKey = 0x9AC6CDD7;
constexpr std::size_t PlaceableSize = 22;
constexpr std::size_t HeaderSize = 18;

bool HeaderAt(std::span<const std::uint8_t> data, std::size_t offset)
{
    if (data.size() < offset + HeaderSize)
        return false;
    TByteCursor p(data.subspan(offset));
    std::uint16_t type = 0, headerWords = 0;
    p.ReadU16(type);
    p.ReadU16(headerWords);
    return (type == 1 || type == 2) && headerWords == 9;
}

bool StartsPlaceable(std::span<const std::uint8_t> data)
{
    TByteCursor p(data);
    std::uint32_t key = 0;
    return p.ReadU32(key) && key == PlaceableKey;
}

}  // namespace

bool SniffWmf(std::span<const std::uint8_t> data)
{
    return StartsPlaceable(data) ? HeaderAt(data, PlaceableSize) : HeaderAt(data, 0);
}

TWmfCode ReadWmf(std::span<const std::uint8_t> data, TWmfFile& file)
{
    file = TWmfFile{};
    if (data.size() > WmfMaxInput)
        return TWmfCode::TooLarge;
    std::size_t offset = 0;
    if (StartsPlaceable(data)) {
        TByteCursor p(data);
        std::uint32_t key;
        std::uint16_t handle;
        if (!p.ReadU32(key) || !p.ReadU16(handle) || !p.ReadI16(file.left) || !p.ReadI16(file.top) ||
            !p.ReadI16(file.right) || !p.ReadI16(file.bottom) || !p.ReadU16(file.inch))
            return TWmfCode::BadHeader;
        file.placeable = true;
        offset = PlaceableSize;
    }
    if (!HeaderAt(data, offset))
        return TWmfCode::BadHeader;
    {
        TByteCursor p(data.subspan(offset));
        std::uint16_t type, headerWords, version;
        std::uint32_t sizeWords;
        p.ReadU16(type);
        p.ReadU16(headerWords);
        p.ReadU16(version);
        p.ReadU32(sizeWords);
        p.ReadU16(file.objectCount);
    }
    offset += HeaderSize;
    // The header's own size field is often wrong; the records and the end record decide.
    while (true) {
        if (data.size() - offset < 6)
            return TWmfCode::Truncated;
        TByteCursor p(data.subspan(offset));
        std::uint32_t words = 0;
        std::uint16_t function = 0;
        p.ReadU32(words);
        p.ReadU16(function);
        if (function == WmfRecord::Eof)
            return TWmfCode::Ok;
        // Checked in words before doubling, so that a huge size cannot wrap.
        if (words < 3 || words > (data.size() - offset) / 2)
            return TWmfCode::Truncated;
        const std::size_t bytes = static_cast<std::size_t>(words) * 2;
        if (file.records.size() >= WmfMaxRecords)
            return TWmfCode::TooLarge;
        file.records.push_back({function, data.subspan(offset + 6, bytes - 6)});
        offset += bytes;
    }
}

namespace {

struct TBitFields {
    std::uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
};

TBitFields MakeField(std::uint32_t mask)
{
    TBitFields f;
    f.mask = mask;
    if (mask == 0)
        return f;
    while (!(mask & 1)) {
        mask >>= 1;
        ++f.shift;
    }
    while (mask & 1) {
        mask >>= 1;
        ++f.bits;
    }
    return f;
}

std::uint32_t FieldValue(const TBitFields& f, std::uint32_t pixel)
{
    if (f.bits == 0)
        return 0;
    const std::uint32_t v = (pixel & f.mask) >> f.shift;
    const std::uint32_t max = f.bits >= 32 ? 0xFFFFFFFFu : ((1u << f.bits) - 1);
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(v) * 255 + max / 2) / max);
}

}  // namespace

TDibCode DecodeDib(std::span<const std::uint8_t> dib, bool paletteIndices, TDibImage& image)
{
    image = TDibImage{};
    TByteCursor p(dib);
    std::uint32_t headerSize = 0;
    if (!p.ReadU32(headerSize))
        return TDibCode::Truncated;
    std::int64_t width = 0, height = 0;
    std::uint16_t planes = 0, bitCount = 0;
    std::uint32_t compression = 0, colorsUsed = 0;
    bool core = false;
    if (headerSize == 12) {
        core = true;
        std::uint16_t w, h;
        if (!p.ReadU16(w) || !p.ReadU16(h) || !p.ReadU16(planes) || !p.ReadU16(bitCount))
            return TDibCode::Truncated;
        width = w;
        height = h;
    } else if (headerSize >= 40 && headerSize <= 1024) {
        std::uint32_t w, h, sizeImage, xppm, yppm, important;
        if (!p.ReadU32(w) || !p.ReadU32(h) || !p.ReadU16(planes) || !p.ReadU16(bitCount) || !p.ReadU32(compression) ||
            !p.ReadU32(sizeImage) || !p.ReadU32(xppm) || !p.ReadU32(yppm) || !p.ReadU32(colorsUsed) ||
            !p.ReadU32(important))
            return TDibCode::Truncated;
        width = static_cast<std::int32_t>(w);
        height = static_cast<std::int32_t>(h);
    } else {
        return TDibCode::BadHeader;
    }
    const bool topDown = height < 0;
    if (topDown)
        height = -height;
    if (width <= 0 || height <= 0 || planes != 1)
        return TDibCode::BadHeader;
    if (width > 65535 || height > 65535 || width * height > DibMaxPixels)
        return TDibCode::TooLarge;
    switch (bitCount) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32: break;
    default: return TDibCode::BadHeader;
    }
    const bool rle8 = compression == 1, rle4 = compression == 2, fields = compression == 3;
    if (compression > 3 || (rle8 && bitCount != 8) || (rle4 && bitCount != 4) ||
        (fields && bitCount != 16 && bitCount != 32) || (core && compression != 0))
        return TDibCode::Unsupported;

    // Bit fields: after a 40-byte header as three masks, inside a larger header at its offset 40.
    TBitFields red = MakeField(0x7C00), green = MakeField(0x03E0), blue = MakeField(0x001F);
    if (bitCount == 32) {
        red = MakeField(0x00FF0000);
        green = MakeField(0x0000FF00);
        blue = MakeField(0x000000FF);
    }
    std::size_t afterHeader = headerSize;
    if (fields) {
        TByteCursor m(dib.subspan(std::min<std::size_t>(40, dib.size())));
        std::uint32_t r, g, b;
        if (!m.ReadU32(r) || !m.ReadU32(g) || !m.ReadU32(b))
            return TDibCode::Truncated;
        red = MakeField(r);
        green = MakeField(g);
        blue = MakeField(b);
        if (headerSize == 40)
            afterHeader += 12;
    }
    if (afterHeader > dib.size())
        return TDibCode::Truncated;

    // Colour table.
    std::array<std::uint32_t, 256> colors{};
    const std::size_t maxColors = bitCount <= 8 ? (std::size_t{1} << bitCount) : 0;
    std::size_t tableEntries = colorsUsed != 0 ? colorsUsed : maxColors;
    if (core)
        tableEntries = maxColors;
    const std::size_t entrySize = paletteIndices ? 2 : (core ? 3 : 4);
    if (tableEntries > (dib.size() - afterHeader) / entrySize)
        return TDibCode::Truncated;
    TByteCursor t(dib.subspan(afterHeader, tableEntries * entrySize));
    for (std::size_t i = 0; i < tableEntries; ++i) {
        std::uint32_t color = 0xFF000000;
        if (paletteIndices) {
            std::uint16_t index = 0;
            t.ReadU16(index);
            const std::uint32_t grey = index & 0xFF;
            color |= (grey << 16) | (grey << 8) | grey;
        } else {
            std::span<const std::uint8_t> e;
            t.ReadBytes(entrySize, e);
            color |= (static_cast<std::uint32_t>(e[2]) << 16) | (static_cast<std::uint32_t>(e[1]) << 8) | e[0];
        }
        if (i < colors.size())
            colors[i] = color;
    }
    for (std::size_t i = std::min(tableEntries, maxColors); i < maxColors; ++i)
        colors[i] = 0xFF000000;
    std::span<const std::uint8_t> bits = dib.subspan(afterHeader + tableEntries * entrySize);

    const int w = static_cast<int>(width), h = static_cast<int>(height);
    // Checked before the pixels are allocated, so that a header alone costs nothing however
    // large a bitmap it claims.
    const std::uint64_t stride = ((static_cast<std::uint64_t>(w) * bitCount + 31) / 32) * 4;
    if (!rle8 && !rle4 && stride * static_cast<std::uint64_t>(h) > bits.size())
        return TDibCode::Truncated;
    // Run-length data may leave pixels out (a delta, a line or the bitmap ended early), so its
    // size does not bound the bitmap's; but every pixel is allocated and cleared all the same,
    // and a header of a few bytes could claim 33 million. Past a megapixel, a bitmap has to
    // bring at least one byte per 4096 pixels, far less than any encoder writes.
    if ((rle8 || rle4) &&
        width * height > std::max<std::int64_t>(std::int64_t{1} << 20, static_cast<std::int64_t>(bits.size()) * 4096))
        return TDibCode::TooLarge;
    image.width = w;
    image.height = h;
    image.pixels.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    auto put = [&](int x, int fileRow, std::uint32_t color) {
        const int row = topDown ? fileRow : h - 1 - fileRow;
        image.pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] = color;
    };

    if (rle8 || rle4) {
        // Each step consumes at least two bytes, so the loop ends with the data.
        std::size_t i = 0;
        std::int64_t x = 0, y = 0;  // 64 bits: runs past the row's end still move x
        while (i + 1 < bits.size() && y < h) {
            const std::uint8_t count = bits[i], value = bits[i + 1];
            i += 2;
            if (count > 0) {
                for (int k = 0; k < count && x + k < w; ++k) {
                    const std::uint8_t index =
                        rle8 ? value : static_cast<std::uint8_t>(k % 2 == 0 ? value >> 4 : value & 0x0F);
                    put(static_cast<int>(x + k), static_cast<int>(y), colors[index]);
                }
                x += count;
                continue;
            }
            if (value == 0) {  // end of line
                x = 0;
                ++y;
            } else if (value == 1) {  // end of bitmap
                break;
            } else if (value == 2) {  // delta
                if (i + 1 >= bits.size())
                    return TDibCode::Truncated;
                x += bits[i];
                y += bits[i + 1];
                i += 2;
            } else {  // absolute run of `value` pixels, padded to a word
                const std::size_t bytes = rle8 ? value : (value + 1u) / 2;
                if (bits.size() - i < bytes)
                    return TDibCode::Truncated;
                for (int k = 0; k < value && x + k < w; ++k) {
                    const std::uint8_t b = bits[i + static_cast<std::size_t>(rle8 ? k : k / 2)];
                    const std::uint8_t index = rle8 ? b : static_cast<std::uint8_t>(k % 2 == 0 ? b >> 4 : b & 0x0F);
                    put(static_cast<int>(x + k), static_cast<int>(y), colors[index]);
                }
                x += value;
                i += (bytes + 1) & ~std::size_t{1};
            }
        }
        return TDibCode::Ok;
    }

    for (int y = 0; y < h; ++y) {
        const std::uint8_t* row = bits.data() + stride * static_cast<std::uint64_t>(y);
        for (int x = 0; x < w; ++x) {
            std::uint32_t color;
            switch (bitCount) {
            case 1: color = colors[(row[x / 8] >> (7 - x % 8)) & 1]; break;
            case 4: color = colors[(row[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0x0F]; break;
            case 8: color = colors[row[x]]; break;
            case 16: {
                const std::uint32_t v = row[x * 2] | (row[x * 2 + 1] << 8);
                color = 0xFF000000 | (FieldValue(red, v) << 16) | (FieldValue(green, v) << 8) | FieldValue(blue, v);
                break;
            }
            case 24:
                color = 0xFF000000 | (static_cast<std::uint32_t>(row[x * 3 + 2]) << 16) |
                        (static_cast<std::uint32_t>(row[x * 3 + 1]) << 8) | row[x * 3];
                break;
            default: {
                const std::uint8_t* q = row + x * 4;
                const std::uint32_t v = q[0] | (q[1] << 8) | (q[2] << 16) | (static_cast<std::uint32_t>(q[3]) << 24);
                color = 0xFF000000 | (FieldValue(red, v) << 16) | (FieldValue(green, v) << 8) | FieldValue(blue, v);
                break;
            }
            }
            put(x, y, color);
        }
    }
    return TDibCode::Ok;
}
