#pragma once
// The one decoder of device-independent bitmaps, for the loader's packed blocks (DibToBitmap.h)
// and for the bitmaps that metafiles and RTF pictures embed (documents/). It parses a header,
// its colour table and masks into a description, then decodes the rows into a raster the
// caller owns: 8-bit indexes (a bitmap of at most 8 bits) or 32-bit colours. The callers'
// rules differ (headers, compressions, caps, how a 5-bit channel scales) and each one's
// pictures must come out as they always have, so the rules are options, not one compromise.
// No Qt here.
//
// Nothing is trusted: every field is read through the shared byte cursor, and a bitmap's size
// is checked against its data and against the caller's caps before anything is allocated.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

enum class TDibCode { Ok, Truncated, BadHeader, Unsupported, TooLarge };

// The most pixels a bitmap may have, decoded by the loader or embedded in a document, and the
// most a drawn picture's canvas holds. The screen takes 4 bytes a pixel, so this is a 256 MiB
// image (the loader's block beside it at most as much again): room for the 61-megapixel photos
// of today's cameras (9504 x 6336), while a file of a few bytes can no longer claim a gigabyte.
inline constexpr std::int64_t DibMaxPixels = std::int64_t{1} << 26;

// How a 16-bit or bit-field channel of n bits becomes 8 bits.
enum class TDibChannelScale {
    Rounded,    // (v * 255 + max / 2) / max
    Truncated,  // v * 255 / max
};

struct TDibOptions {
    // The loader's packed block: a 40-byte info header whatever its size field says, then a
    // table slot of 2^bits entries (none past 8 bits) of which biClrUsed are meaningful. Else
    // the header's size field is honoured (a 12-byte core header, or 40 to 1024 bytes), and
    // the table holds biClrUsed entries (2^bits when 0).
    bool packedBlock = false;
    // The table holds 16-bit palette indexes, shown as grey levels as there is no palette.
    bool paletteIndices = false;
    bool bitFields = true;         // compression 3 with its three masks
    bool runLengthTopDown = true;  // run-length bits in a top-down bitmap
    // A delta or an absolute run that the data cuts short is Truncated; else decoding keeps
    // what came before it and ends there.
    bool strictRuns = true;
    TDibChannelScale scale = TDibChannelScale::Rounded;
    // Caps on the bitmap's size; 0 is none.
    std::int64_t maxSide = 0;
    std::int64_t maxPixels = 0;
    // The loader's size cap (ImageWithinSizeCap) bounds the bitmap.
    bool loaderSizeCap = false;
    // Run-length data past a megapixel must bring a byte per 4096 pixels (its size does not
    // bound the bitmap's, but every pixel is allocated all the same).
    bool sparseRunCap = false;
};

// The rules of the bitmaps metafiles and RTF pictures embed.
TDibOptions EmbeddedDibOptions(bool paletteIndices);
// The rules of the loader's packed blocks.
TDibOptions PackedDibOptions();

struct TDibChannel {
    std::uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
};

struct TDibDescription {
    std::int64_t width = 0;
    std::int64_t height = 0;  // rows, always positive
    bool topDown = false;
    std::uint16_t bitCount = 0;
    std::uint32_t compression = 0;  // 0 plain, 1 RLE8, 2 RLE4, 3 bit fields
    TDibChannel red, green, blue;   // for 16 and 32 bits
    // 0xAARRGGBB, opaque; entries the bitmap does not give are black.
    std::array<std::uint32_t, 256> colors{};
    std::span<const std::uint8_t> bits;  // from the first row's bytes to the end of the data
};

// Where the rows go: row 0 at the top, rowBytes between rows. An indexed raster takes one byte
// a pixel (bitmaps of at most 8 bits only), else four, 0xAARRGGBB. The caller clears it first:
// pixels run-length data never reaches keep what it holds.
struct TDibRaster {
    std::uint8_t* first = nullptr;
    std::ptrdiff_t rowBytes = 0;
    bool indexed = false;
};

// Reads the header, table and masks, and checks the size against the data and the caps: once
// it gives Ok, the caller may allocate width x height pixels.
TDibCode ParseDib(std::span<const std::uint8_t> dib, const TDibOptions& options, TDibDescription& description);
// Decodes what ParseDib accepted under the same options. Plain rows always decode whole; runs
// cut short give Truncated under strictRuns, with the pixels before the cut written.
TDibCode DecodeDibRows(const TDibDescription& description, const TDibOptions& options, const TDibRaster& raster);

struct TDibImage {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;  // 0xAARRGGBB, top row first; RLE gaps are transparent
};

// Decodes a BITMAPCOREHEADER or BITMAPINFOHEADER (or later) bitmap with its colour table and
// bits: 1, 4, 8, 16, 24 and 32 bits per pixel, uncompressed, RLE8, RLE4 or with bit fields,
// under EmbeddedDibOptions. Once ParseDib accepts it, width and height are set and every pixel
// is allocated, even when its runs then turn out short.
TDibCode DecodeDib(std::span<const std::uint8_t> dib, bool paletteIndices, TDibImage& image);
