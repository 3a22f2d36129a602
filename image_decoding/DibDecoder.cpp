/*
 * Turns a Windows bitmap held in memory, without its file header, into rows of palette indices or
 * opaque 32-bit colours. ParseDib has to come first: it picks one of two header parsers, checks
 * sizes against the data and fills a description with colours, channels and a view of the pixel
 * bytes. DecodeDibRows then trusts that description and writes to a raster the caller supplies,
 * while DecodeDib runs both steps into an image of its own. The description's bits are a span over
 * the input, so the input has to outlive it.
 */
#include "DibDecoder.h"

#include "ByteCursor.h"
#include "ImageLoader_p.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t kInfoHeaderSize = 40;
constexpr std::uint32_t kOpaqueBlack = 0xFF000000;

// Finds the position and length of the mask's lowest run of ones: 0x7C00 gives shift 10 and 5
// bits. Ones above a gap are not counted, so 0x0F0F gives 4 bits.
TDibChannel MakeChannel(std::uint32_t mask)
{
    TDibChannel c;
    c.mask = mask;
    // A zero mask has to leave here, since the loop below would never find a set bit to stop at.
    if (mask == 0)
        return c;
    while (!(mask & 1)) {
        mask >>= 1;
        ++c.shift;
    }
    while (mask & 1) {
        mask >>= 1;
        ++c.bits;
    }
    return c;
}

// Stretches a channel to 0..255. For 16 in a 5-bit channel, 16 * 255 is 4080: divided by 31 it
// gives 131 truncated, and with 15 added first, 132 rounded. An absent channel returns 0 early,
// which also keeps a zero maximum out of the division.
std::uint32_t ChannelValue(const TDibChannel& c, std::uint32_t pixel, TDibChannelScale scale)
{
    if (c.bits == 0)
        return 0;
    // Only the mask's lowest run of bits counts, so that no mask can carry a value past 8 bits.
    const std::uint64_t v = (std::uint64_t{pixel} >> c.shift) & ((std::uint64_t{1} << c.bits) - 1);
    // Either scale leaves an 8-bit channel as it is; this spares 32-bit rows their divisions.
    if (c.bits == 8)
        return static_cast<std::uint32_t>(v);
    // Shifting a 32-bit value by 32 is undefined, so a full-width channel gets its maximum as a
    // constant.
    const std::uint64_t max = c.bits >= 32 ? 0xFFFFFFFFu : ((1u << c.bits) - 1);
    if (scale == TDibChannelScale::Truncated)
        return static_cast<std::uint32_t>(v * 255 / max);
    return static_cast<std::uint32_t>((v * 255 + max / 2) / max);
}

// The channels cannot run into one another because ChannelValue stays within 8 bits. Alpha is
// forced to opaque, whatever the pixel's remaining bits hold.
std::uint32_t FieldColour(const TDibDescription& d, std::uint32_t pixel, TDibChannelScale scale)
{
    return kOpaqueBlack | (ChannelValue(d.red, pixel, scale) << 16) | (ChannelValue(d.green, pixel, scale) << 8) |
           ChannelValue(d.blue, pixel, scale);
}

bool BitCountAllowed(std::uint32_t bitCount)
{
    switch (bitCount) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32: return true;
    default: return false;
    }
}

// Compression is 0 for plain rows, 1 for 8-bit runs, 2 for 4-bit runs and 3 for bit fields. Runs
// need their exact bit count, because DecodeRunLength derives the packing from the compression
// alone.
bool CompressionAllowed(const TDibDescription& d, const TDibOptions& options, bool core)
{
    const bool rle8 = d.compression == 1, rle4 = d.compression == 2, fields = d.compression == 3;
    if (d.compression > (options.bitFields ? 3u : 2u) || (rle8 && d.bitCount != 8) || (rle4 && d.bitCount != 4))
        return false;
    if (fields && d.bitCount != 16 && d.bitCount != 32)
        return false;
    return !(core && d.compression != 0) && !((rle8 || rle4) && d.topDown && !options.runLengthTopDown);
}

// The layouts used when the bitmap brings no masks: 8-8-8 for 32 bits, otherwise 5-5-5 with the
// top bit ignored. Palette and 24-bit rows are decoded without looking at the channels.
void SetDefaultChannels(TDibDescription& d)
{
    const bool wide = d.bitCount == 32;
    d.red = MakeChannel(wide ? 0x00FF0000 : 0x7C00);
    d.green = MakeChannel(wide ? 0x0000FF00 : 0x03E0);
    d.blue = MakeChannel(wide ? 0x000000FF : 0x001F);
}

// The loader's block has the header it builds: the size field is not consulted, and the table
// slot follows from the bit count alone.
TDibCode ParsePackedHeader(std::span<const std::uint8_t> dib, const TDibOptions& options, TDibDescription& d)
{
    TByteCursor p(dib);
    std::uint32_t headerSize = 0, sizeImage = 0, xppm = 0, yppm = 0, colorsUsed = 0;
    std::int32_t width = 0, height = 0;
    std::uint16_t planes = 0;
    // The reads run in file order and stop at the first failure. They cover 36 of the 40 bytes;
    // the Seek further down steps over the rest.
    if (dib.size() < kInfoHeaderSize || !p.ReadU32(headerSize) || !p.ReadI32(width) || !p.ReadI32(height) ||
        !p.ReadU16(planes) || !p.ReadU16(d.bitCount) || !p.ReadU32(d.compression) || !p.ReadU32(sizeImage) ||
        !p.ReadU32(xppm) || !p.ReadU32(yppm) || !p.ReadU32(colorsUsed))
        return TDibCode::Truncated;
    if (planes != 1 || width <= 0 || height == 0)
        return TDibCode::BadHeader;
    d.width = width;
    d.topDown = height < 0;
    // Widened before negation, because the lowest 32-bit height has no positive counterpart in 32
    // bits. It becomes 2147483648, which the row limit at the end refuses.
    d.height = d.topDown ? -std::int64_t{height} : height;
    if (!BitCountAllowed(d.bitCount))
        return TDibCode::BadHeader;
    if (!CompressionAllowed(d, options, false))
        return TDibCode::Unsupported;
    // The slot has its full size even when fewer colours are in use. An 8-bit bitmap with 16 used
    // colours still has 256 entries, 1024 bytes, before its pixels; entries 16 to 255 keep the
    // opaque black set by ParseDib.
    const std::uint32_t slotEntries = d.bitCount <= 8 ? (1u << d.bitCount) : 0;
    const std::uint32_t usedEntries = colorsUsed > 0 && colorsUsed < slotEntries ? colorsUsed : slotEntries;
    if (!p.Seek(kInfoHeaderSize))
        return TDibCode::Truncated;
    std::span<const std::uint8_t> table;
    if (!p.ReadBytes(4 * std::size_t{slotEntries}, table))
        return TDibCode::Truncated;
    TByteCursor t(table);
    for (std::uint32_t i = 0; i < usedEntries; ++i) {
        std::uint32_t entry = 0;
        t.ReadU32(entry);
        // An entry is stored as blue, green, red and a spare byte, so as a little-endian word its
        // colours are already in place. The spare byte gives way to the alpha.
        d.colors[i] = kOpaqueBlack | (entry & 0x00FFFFFF);
    }
    d.bits = p.Rest();
    // A bit-field block keeps its masks after the pixel data.
    if (d.compression == 3) {
        if (d.bits.size() < kBitFieldMaskBytes)
            return TDibCode::Truncated;
        TByteCursor m(d.bits.subspan(d.bits.size() - kBitFieldMaskBytes));
        std::uint32_t r = 0, g = 0, b = 0;
        m.ReadU32(r);
        m.ReadU32(g);
        m.ReadU32(b);
        d.red = MakeChannel(r);
        d.green = MakeChannel(g);
        d.blue = MakeChannel(b);
        // The masks are cut off so that ParseDib's size check does not count them as pixels.
        d.bits = d.bits.first(d.bits.size() - kBitFieldMaskBytes);
    }
    // The decoded image's rows are ints and its bytes per row too.
    if (d.width > 0x7FFFFFFF / 4 || d.height > 0x7FFFFFFF)
        return TDibCode::TooLarge;
    return TDibCode::Ok;
}

// Reads a header whose first field tells its layout: 12 bytes for the core form, 40 to 1024 for
// the info form. Of a longer info header, the fields past offset 40 are skipped, except for the
// masks when bit fields are in use.
TDibCode ParseEmbeddedHeader(std::span<const std::uint8_t> dib, const TDibOptions& options, TDibDescription& d)
{
    TByteCursor p(dib);
    std::uint32_t headerSize = 0;
    if (!p.ReadU32(headerSize))
        return TDibCode::Truncated;
    std::int64_t width = 0, height = 0;
    std::uint16_t planes = 0;
    std::uint32_t colorsUsed = 0;
    bool core = false;
    // Core sizes are unsigned 16-bit values, so such a bitmap is never top-down. With no
    // compression field to read, the description keeps its initial value.
    if (headerSize == 12) {
        core = true;
        std::uint16_t w, h;
        if (!p.ReadU16(w) || !p.ReadU16(h) || !p.ReadU16(planes) || !p.ReadU16(d.bitCount))
            return TDibCode::Truncated;
        width = w;
        height = h;
    } else if (headerSize >= 40 && headerSize <= 1024) {
        std::int32_t w, h;
        std::uint32_t sizeImage, xppm, yppm, important;
        if (!p.ReadI32(w) || !p.ReadI32(h) || !p.ReadU16(planes) || !p.ReadU16(d.bitCount) ||
            !p.ReadU32(d.compression) || !p.ReadU32(sizeImage) || !p.ReadU32(xppm) || !p.ReadU32(yppm) ||
            !p.ReadU32(colorsUsed) || !p.ReadU32(important))
            return TDibCode::Truncated;
        width = w;
        height = h;
    } else {
        return TDibCode::BadHeader;
    }
    d.topDown = height < 0;
    if (d.topDown)
        height = -height;
    if (width <= 0 || height <= 0 || planes != 1)
        return TDibCode::BadHeader;
    d.width = width;
    d.height = height;
    // A limit of zero means no limit. Both sides come from at most 32 bits, so their product fits
    // in 64.
    if ((options.maxSide > 0 && (width > options.maxSide || height > options.maxSide)) ||
        (options.maxPixels > 0 && width * height > options.maxPixels))
        return TDibCode::TooLarge;
    if (!BitCountAllowed(d.bitCount))
        return TDibCode::BadHeader;
    if (!CompressionAllowed(d, options, core))
        return TDibCode::Unsupported;

    // Bit fields: after a 40-byte header as three masks, inside a larger header at its offset 40.
    std::size_t afterHeader = headerSize;
    if (d.compression == 3) {
        // After a 40-byte header the masks push the colour table to offset 52. A 108-byte header
        // contains them, and its table starts at 108.
        TByteCursor m(dib.subspan(std::min<std::size_t>(kInfoHeaderSize, dib.size())));
        std::uint32_t r, g, b;
        if (!m.ReadU32(r) || !m.ReadU32(g) || !m.ReadU32(b))
            return TDibCode::Truncated;
        d.red = MakeChannel(r);
        d.green = MakeChannel(g);
        d.blue = MakeChannel(b);
        if (headerSize == kInfoHeaderSize)
            afterHeader += 12;
    }
    if (!p.Seek(afterHeader))
        return TDibCode::Truncated;

    const std::size_t maxColors = d.bitCount <= 8 ? (std::size_t{1} << d.bitCount) : 0;
    // A nonzero count is taken as given, even for 16 bits and more: such a table colours nothing,
    // but the pixels start after it.
    const std::size_t tableEntries = core || colorsUsed == 0 ? maxColors : colorsUsed;
    const std::size_t entrySize = options.paletteIndices ? 2 : (core ? 3 : 4);
    // Dividing the remaining bytes avoids an overflowing product. It also bounds the loop by the
    // data, and the reads inside it cannot run short.
    if (tableEntries > p.Remaining() / entrySize)
        return TDibCode::Truncated;
    for (std::size_t i = 0; i < tableEntries; ++i) {
        std::uint32_t color = kOpaqueBlack;
        // No palette is looked up here: the low byte of the index becomes a grey, so index 0x0112
        // gives 0xFF121212.
        if (options.paletteIndices) {
            std::uint16_t index = 0;
            p.ReadU16(index);
            const std::uint32_t grey = index & 0xFF;
            color |= (grey << 16) | (grey << 8) | grey;
        } else {
            std::span<const std::uint8_t> e;
            p.ReadBytes(entrySize, e);
            color |= (std::uint32_t{e[2]} << 16) | (std::uint32_t{e[1]} << 8) | e[0];
        }
        // Entries past the array are still consumed, so that the rest of the data begins at the
        // pixels.
        if (i < d.colors.size())
            d.colors[i] = color;
    }
    d.bits = p.Rest();
    return TDibCode::Ok;
}

// Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, which round up to 16 bytes.
// ReadBmpFile sizes uncompressed bitmaps by the same rule.
std::uint64_t RowStride(const TDibDescription& d)
{
    return (static_cast<std::uint64_t>(d.width) * d.bitCount + 31) / 32 * 4;
}

bool RunLength(const TDibDescription& d)
{
    return d.compression == 1 || d.compression == 2;
}

// Maps picture rows to raster memory. It checks no bounds, so callers clip x and y first, and it
// holds references, so the description and raster must outlive it.
class TRasterWriter {
public:
    TRasterWriter(const TDibDescription& d, const TDibRaster& raster) : d_(d), raster_(raster) {}

    std::uint8_t* Row(std::int64_t y) const
    {
        // Row 0 is the top of the picture. The offset is signed, so a negative rowBytes serves a
        // raster stored bottom row first.
        return raster_.first + static_cast<std::ptrdiff_t>(y) * raster_.rowBytes;
    }
    // A pixel of the row the file counts fileRow, from the bottom unless the bitmap is top-down.
    void PutIndex(std::int64_t x, std::int64_t fileRow, std::uint8_t index) const
    {
        std::uint8_t* row = Row(d_.topDown ? fileRow : d_.height - 1 - fileRow);
        if (raster_.indexed)
            row[x] = index;
        else
            reinterpret_cast<std::uint32_t*>(row)[x] = d_.colors[index];
    }

private:
    const TDibDescription& d_;
    const TDibRaster& raster_;
};

// Interprets pairs of a count and a value, where a zero count introduces an escape. Skipped pixels
// are not written, so the raster must be cleared beforehand. Data that stops between pairs counts
// as a complete bitmap; strictRuns rejects just a delta or an absolute run that is cut short.
TDibCode DecodeRunLength(const TDibDescription& d, const TDibOptions& options, const TRasterWriter& out)
{
    const bool rle8 = d.compression == 1;
    const std::span<const std::uint8_t> bits = d.bits;
    const std::int64_t w = d.width, h = d.height;
    // The high half comes first: a run of 3 with value 0x3A gives 3, 10, 3.
    const auto nibble = [](std::uint8_t b, std::uint32_t k) {
        return static_cast<std::uint8_t>(k % 2 == 0 ? b >> 4 : b & 0x0F);
    };
    // Each step consumes at least two bytes, so the loop ends with the data.
    std::size_t i = 0;
    std::int64_t x = 0, y = 0;  // 64 bits: runs past the row's end still move x
    while (i + 1 < bits.size() && y < h) {
        const std::uint8_t count = bits[i], value = bits[i + 1];
        i += 2;
        if (count > 0) {
            // Clips at the right edge while x moves by the full count. At width 10, a run of 5
            // from x = 8 writes two pixels and leaves x at 13, so later runs draw nothing until a
            // line end resets x.
            for (std::uint32_t k = 0; k < count && x + k < w; ++k)
                out.PutIndex(x + k, y, rle8 ? value : nibble(value, k));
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
                return options.strictRuns ? TDibCode::Truncated : TDibCode::Ok;
            x += bits[i];
            y += bits[i + 1];
            i += 2;
        } else {  // absolute run of `value` pixels, padded to a word
            // Two 4-bit pixels share a byte, so 5 pixels take 3 bytes, and the padding makes the
            // step 4.
            const std::size_t bytes = rle8 ? value : (value + 1u) / 2;
            const std::size_t have = std::min(bytes, bits.size() - i);
            if (have < bytes && options.strictRuns)
                return TDibCode::Truncated;
            for (std::uint32_t k = 0; k < value && x + k < w; ++k) {
                const std::size_t byte = rle8 ? k : k / 2;
                if (byte >= have)
                    break;
                out.PutIndex(x + k, y, rle8 ? bits[i + byte] : nibble(bits[i + byte], k));
            }
            x += value;
            // Without strictRuns, the pixels that were present have been drawn and decoding ends
            // normally.
            if (have < bytes)
                break;
            i += (bytes + 1) & ~std::size_t{1};
        }
    }
    return TDibCode::Ok;
}

// Expects one full stride in src. The cases of 16 bits and more write 32-bit colours regardless of
// indexed, which is why DecodeDibRows refuses that combination.
void DecodePlainRow(const TDibDescription& d, const TDibOptions& options, std::span<const std::uint8_t> src,
                    std::uint8_t* dst, bool indexed)
{
    const std::int64_t w = d.width;
    auto* rgb = reinterpret_cast<std::uint32_t*>(dst);
    const auto put = [&](std::int64_t x, std::uint8_t index) {
        if (indexed)
            dst[x] = index;
        else
            rgb[x] = d.colors[index];
    };
    TByteCursor c(src);
    switch (d.bitCount) {
    case 1:
        // The leftmost pixel is the highest bit: pixel 10 is bit 5 of byte 1.
        for (std::int64_t x = 0; x < w; ++x)
            put(x, static_cast<std::uint8_t>((src[x / 8] >> (7 - x % 8)) & 1));
        break;
    case 4:
        for (std::int64_t x = 0; x < w; ++x)
            put(x, static_cast<std::uint8_t>(x % 2 ? (src[x / 2] & 0x0F) : (src[x / 2] >> 4)));
        break;
    case 8:
        if (indexed) {
            std::memcpy(dst, src.data(), static_cast<std::size_t>(w));
            break;
        }
        for (std::int64_t x = 0; x < w; ++x)
            put(x, src[x]);
        break;
    case 16:
        for (std::int64_t x = 0; x < w; ++x) {
            std::uint16_t v = 0;
            c.ReadU16(v);
            rgb[x] = FieldColour(d, v, options.scale);
        }
        break;
    case 24:
        // The file stores blue, green, red, three bytes to a pixel.
        for (std::int64_t x = 0; x < w; ++x)
            rgb[x] = kOpaqueBlack | (std::uint32_t{src[3 * x + 2]} << 16) | (std::uint32_t{src[3 * x + 1]} << 8) |
                     src[3 * x];
        break;
    default:
        for (std::int64_t x = 0; x < w; ++x) {
            std::uint32_t v = 0;
            c.ReadU32(v);
            rgb[x] = FieldColour(d, v, options.scale);
        }
        break;
    }
}

}  // namespace

TDibOptions EmbeddedDibOptions(bool paletteIndices)
{
    TDibOptions o;
    o.paletteIndices = paletteIndices;
    o.maxSide = 65535;
    o.maxPixels = DibMaxPixels;
    o.sparseRunCap = true;
    return o;
}

// Options for the block ReadBmpFile builds. Its parser does not read maxSide or maxPixels; the
// loader's own cap bounds the size instead.
TDibOptions PackedDibOptions()
{
    TDibOptions o;
    o.packedBlock = true;
    o.runLengthTopDown = false;
    o.strictRuns = false;
    o.scale = TDibChannelScale::Truncated;
    o.loaderSizeCap = true;
    return o;
}

// Starts from a blank description with all colours opaque black, so an index beyond the table
// decodes to black. After a failure the description may be partly filled and must not be decoded.
// Under the sparse run cap, a 2048 by 2048 run-length bitmap needs at least 1024 bytes of data.
TDibCode ParseDib(std::span<const std::uint8_t> dib, const TDibOptions& options, TDibDescription& description)
{
    description = TDibDescription{};
    TDibDescription& d = description;
    d.colors.fill(kOpaqueBlack);
    const TDibCode code =
        options.packedBlock ? ParsePackedHeader(dib, options, d) : ParseEmbeddedHeader(dib, options, d);
    if (code != TDibCode::Ok)
        return code;
    if (d.compression != 3)
        SetDefaultChannels(d);
    // The loader's cap, which it applied to this bitmap already: what it loads, this shows.
    if (options.loaderSizeCap && !ImageWithinSizeCap(d.width, d.height))
        return TDibCode::TooLarge;
    // Checked before the caller allocates, so that a header alone costs nothing however large
    // a bitmap it claims.
    if (!RunLength(d) && RowStride(d) * static_cast<std::uint64_t>(d.height) > d.bits.size())
        return TDibCode::Truncated;
    // Run-length data may leave pixels out (a delta, a line or the bitmap ended early), so its
    // size does not bound the bitmap's; but every pixel is allocated and cleared all the same,
    // and a header of a few bytes could claim 67 million. Past a megapixel, a bitmap has to
    // bring at least one byte per 4096 pixels, far less than any encoder writes.
    if (RunLength(d) && options.sparseRunCap &&
        d.width * d.height >
            std::max<std::int64_t>(std::int64_t{1} << 20, static_cast<std::int64_t>(d.bits.size()) * 4096))
        return TDibCode::TooLarge;
    return TDibCode::Ok;
}

// Needs a description that ParseDib accepted: its size check is what keeps the subspan below
// within the data. The raster must have room for the full width and height.
TDibCode DecodeDibRows(const TDibDescription& description, const TDibOptions& options, const TDibRaster& raster)
{
    const TDibDescription& d = description;
    if (!raster.first || (raster.indexed && d.bitCount > 8))
        return TDibCode::Unsupported;
    const TRasterWriter out(d, raster);
    if (RunLength(d))
        return DecodeRunLength(d, options, out);
    const std::uint64_t stride = RowStride(d);
    for (std::int64_t y = 0; y < d.height; ++y) {
        // The raster is filled from the top, so a bottom-up bitmap is read from its last stored
        // row backwards.
        const std::int64_t fileRow = d.topDown ? y : d.height - 1 - y;
        const auto src = d.bits.subspan(static_cast<std::size_t>(stride * static_cast<std::uint64_t>(fileRow)),
                                        static_cast<std::size_t>(stride));
        DecodePlainRow(d, options, src, out.Row(y), raster.indexed);
    }
    return TDibCode::Ok;
}

// A parse failure leaves the image empty. If run-length data fails later, the image keeps its size
// and the pixels drawn so far.
TDibCode DecodeDib(std::span<const std::uint8_t> dib, bool paletteIndices, TDibImage& image)
{
    image = TDibImage{};
    const TDibOptions options = EmbeddedDibOptions(paletteIndices);
    TDibDescription d;
    const TDibCode code = ParseDib(dib, options, d);
    if (code != TDibCode::Ok)
        return code;
    image.width = static_cast<int>(d.width);
    image.height = static_cast<int>(d.height);
    // Clears what runs may skip: untouched pixels stay 0, alpha included, while decoded ones are
    // opaque.
    image.pixels.assign(static_cast<std::size_t>(d.width) * static_cast<std::size_t>(d.height), 0);
    const TDibRaster raster{reinterpret_cast<std::uint8_t*>(image.pixels.data()),
                            static_cast<std::ptrdiff_t>(d.width * 4), false};
    return DecodeDibRows(d, options, raster);
}
