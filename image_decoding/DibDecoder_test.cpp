/*
 * Builds small bitmaps byte by byte and decodes them under the embedded and the packed rules,
 * checking where the two agree and where they part. The helpers assemble header, table and pixel
 * bytes; DecodeColours then runs ParseDib and DecodeDibRows as a caller would, with a cleared
 * raster between them. Where the table layout depends on the rules, a test builds its bitmap anew
 * for each option set.
 */
#include "DibDecoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Appends the low 16 bits, low byte first, which is the order the decoder's cursor reads. Higher
// bits are dropped.
void Put16(std::vector<std::uint8_t>& v, std::uint32_t x)
{
    v.push_back(static_cast<std::uint8_t>(x));
    v.push_back(static_cast<std::uint8_t>(x >> 8));
}

void Put32(std::vector<std::uint8_t>& v, std::uint32_t x)
{
    Put16(v, x & 0xFFFF);
    Put16(v, x >> 16);
}

// A 40-byte info header; headerSize lets a test give the size field a value the packed rules
// do not look at.
std::vector<std::uint8_t> InfoHeader(std::int32_t width, std::int32_t height, std::uint16_t bits,
                                     std::uint32_t compression, std::uint32_t colorsUsed = 0,
                                     std::uint32_t headerSize = 40)
{
    std::vector<std::uint8_t> v;
    Put32(v, headerSize);
    // The cast keeps the bit pattern, so a negative height reaches the decoder as the same
    // negative number.
    Put32(v, static_cast<std::uint32_t>(width));
    Put32(v, static_cast<std::uint32_t>(height));
    Put16(v, 1);
    Put16(v, bits);
    Put32(v, compression);
    // Image size and the two resolutions, which neither header parser uses.
    for (int i = 0; i < 3; ++i)
        Put32(v, 0);
    Put32(v, colorsUsed);
    Put32(v, 0);
    return v;
}

std::vector<std::uint8_t> Cat(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A header, its table (colours, padded with 0x777777 to entries), then the bits. The packed
// rules want the whole slot of 2^bits entries, the embedded ones just biClrUsed.
std::vector<std::uint8_t> WithTable(std::vector<std::uint8_t> header, const std::vector<std::uint32_t>& colours,
                                    std::size_t entries, const std::vector<std::uint8_t>& bits)
{
    for (std::size_t i = 0; i < entries; ++i)
        Put32(header, i < colours.size() ? colours[i] : 0x777777);
    return Cat(header, bits);
}

// For 4 bits and 2 used colours this is 16 entries under the packed rules and 2 under the embedded
// ones. A wrong count would shift the start of the pixels.
std::size_t TableEntries(const TDibOptions& options, std::size_t used, std::uint16_t bits)
{
    return options.packedBlock ? std::size_t{1} << bits : used;
}

// The bitmap decoded into a colour raster; empty when refused.
std::vector<std::uint32_t> DecodeColours(const std::vector<std::uint8_t>& dib, const TDibOptions& options,
                                         TDibCode& code)
{
    TDibDescription d;
    code = ParseDib(dib, options, d);
    if (code != TDibCode::Ok)
        return {};
    // Zero differs from opaque black, so a pixel the decoder skipped can be told from one it
    // painted black.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(d.width * d.height), 0);
    code = DecodeDibRows(d, options, {reinterpret_cast<std::uint8_t*>(pixels.data()), d.width * 4, false});
    return pixels;
}

struct TOptionSet {
    std::string name;
    TDibOptions options;
};

std::vector<TOptionSet> BothOptionSets()
{
    return {{"embedded", EmbeddedDibOptions(false)}, {"packed", PackedDibOptions()}};
}

// Red shows the difference: 131.6 becomes 132 (0x84) when rounded and 131 (0x83) when truncated.
// Green is 8.2, so both give 8, and full blue gives 255 either way.
TEST(DibDecoder, SixteenBitChannelsScaleByEachCallersRule)
{
    // Red 16 of 31, green 1 of 31, blue 31 of 31: 16 * 255 / 31 is 131.6.
    const std::uint32_t pixel = (16u << 10) | (1u << 5) | 31u;
    std::vector<std::uint8_t> bits;
    Put16(bits, pixel);
    // Pads the single 2-byte pixel to the 4-byte stride, without which the size check would refuse
    // the bitmap.
    Put16(bits, 0);
    const auto dib = Cat(InfoHeader(1, 1, 16, 0), bits);
    const struct {
        std::string name;
        TDibOptions options;
        std::uint32_t colour;
    } rows[] = {
        {"rounded", EmbeddedDibOptions(false), 0xFF8408FFu},
        {"truncated", PackedDibOptions(), 0xFF8308FFu},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TDibCode code;
        const auto pixels = DecodeColours(dib, row.options, code);
        ASSERT_EQ(code, TDibCode::Ok);
        EXPECT_EQ(pixels.at(0), row.colour);
    }
}

TEST(DibDecoder, HeaderAndCompressionRulesDifferByOptions)
{
    std::vector<std::uint8_t> masks;
    Put32(masks, 0xF800);
    Put32(masks, 0x07E0);
    Put32(masks, 0x001F);
    std::vector<std::uint8_t> core;
    Put32(core, 12);
    Put16(core, 1);
    Put16(core, 1);
    Put16(core, 1);
    Put16(core, 24);
    // One pixel in blue, green, red order plus the pad byte of its row.
    const std::vector<std::uint8_t> pixel24 = {1, 2, 3, 0};
    // The core row carries 40 extra bytes so that the packed rules get past their length check;
    // they then read the pixel bytes 1 and 2 as the plane count 0x0201 and refuse it. In the two
    // mask rows, the rules that look in the other place still find 12 bytes to take as masks and 4
    // for the pixel, so both succeed with different channels.
    const struct {
        std::string name;
        std::vector<std::uint8_t> dib;
        TDibCode embedded, packed;
    } rows[] = {
        {"plain", Cat(InfoHeader(1, 1, 24, 0), pixel24), TDibCode::Ok, TDibCode::Ok},
        {"size_field_past_data", Cat(InfoHeader(1, 1, 24, 0, 0, 99), pixel24), TDibCode::Truncated, TDibCode::Ok},
        {"odd_size_field", Cat(InfoHeader(1, 1, 24, 0, 0, 13), pixel24), TDibCode::BadHeader, TDibCode::Ok},
        {"core_header", Cat(Cat(core, pixel24), std::vector<std::uint8_t>(40)), TDibCode::Ok, TDibCode::BadHeader},
        // A packed block keeps the masks after its pixels; either way they must be there.
        {"bit_fields", Cat(Cat(InfoHeader(1, 1, 16, 3), masks), {0, 0, 0, 0}), TDibCode::Ok, TDibCode::Ok},
        {"bit_fields_packed", Cat(Cat(InfoHeader(1, 1, 16, 3), {0, 0, 0, 0}), masks), TDibCode::Ok, TDibCode::Ok},
        {"bit_fields_without_masks", Cat(InfoHeader(1, 1, 16, 3), {0, 0, 0, 0}), TDibCode::Truncated,
         TDibCode::Truncated},
        {"rle_top_down", WithTable(InfoHeader(1, -1, 8, 1, 1), {0}, 1, {0, 1}), TDibCode::Ok, TDibCode::Unsupported},
        {"short_bits", InfoHeader(2, 2, 24, 0), TDibCode::Truncated, TDibCode::Truncated},
        {"beyond_side_cap", WithTable(InfoHeader(70000, 1, 8, 1), {}, 256, {0, 1}), TDibCode::TooLarge, TDibCode::Ok},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Shared by both parses, which works because ParseDib resets it on entry.
        TDibDescription d;
        EXPECT_EQ(ParseDib(row.dib, EmbeddedDibOptions(false), d), row.embedded);
        EXPECT_EQ(ParseDib(row.dib, PackedDibOptions(), d), row.packed);
    }
}

TEST(DibDecoder, RunCutShortIsTruncatedOnlyUnderStrictRuns)
{
    // Row 0: a run of two index-1 pixels, then an absolute run of three that brings one byte.
    for (const auto& set : BothOptionSets()) {
        SCOPED_TRACE(set.name);
        // The bytes 2, 1 draw index 1 twice. Then 0, 3 announces three literal pixels, but just
        // the index 2 follows, so the third pixel is painted and the fourth is not.
        const auto dib = WithTable(InfoHeader(4, 1, 8, 1, 3), {0x000000, 0x0000FF, 0x00FF00},
                                   TableEntries(set.options, 3, 8), {2, 1, 0, 3, 2});
        TDibCode code;
        const auto pixels = DecodeColours(dib, set.options, code);
        if (set.options.strictRuns) {
            // The pixels are not compared here: the strict rules give up before writing any of the
            // short run.
            EXPECT_EQ(code, TDibCode::Truncated);
            continue;
        }
        ASSERT_EQ(code, TDibCode::Ok);
        // The gap keeps what the raster held.
        EXPECT_EQ(pixels, (std::vector<std::uint32_t>{0xFF0000FF, 0xFF0000FF, 0xFF00FF00, 0}));
    }
}

TEST(DibDecoder, IndexedAndColourRastersAgree)
{
    // A 4-bit bottom-up 3 x 2 bitmap with two entries in use: index 5 falls past them.
    for (const auto& set : BothOptionSets()) {
        SCOPED_TRACE(set.name);
        // Each row is 12 bits padded to 4 bytes. The first four bytes are the bottom row, indexes
        // 0, 1, 5; the next four are the top row, 1, 0, 1.
        const auto dib = WithTable(InfoHeader(3, 2, 4, 0, 2), {0x102030, 0x405060}, TableEntries(set.options, 2, 4),
                                   {0x01, 0x50, 0, 0, 0x10, 0x10, 0, 0});
        TDibDescription d;
        ASSERT_EQ(ParseDib(dib, set.options, d), TDibCode::Ok);
        // The filler 0xEE is no index of this bitmap, so a pixel left unwritten would show in the
        // comparison.
        std::vector<std::uint8_t> indexes(6, 0xEE);
        // A row distance of 3 leaves no room for the file's padding, so copying whole strides
        // would spill into the next row.
        ASSERT_EQ(DecodeDibRows(d, set.options, {indexes.data(), 3, true}), TDibCode::Ok);
        EXPECT_EQ(indexes, (std::vector<std::uint8_t>{1, 0, 1, 0, 1, 5}));
        TDibCode code;
        const auto pixels = DecodeColours(dib, set.options, code);
        ASSERT_EQ(code, TDibCode::Ok);
        for (std::size_t i = 0; i < indexes.size(); ++i)
            EXPECT_EQ(pixels[i], d.colors[indexes[i]]);
        // Past biClrUsed entries the packed block's slot holds grey, the embedded table nothing:
        // both show black.
        EXPECT_EQ(d.colors[5], 0xFF000000u);
        // The last entry in use keeps its colour, which shows that the black above comes from the
        // count and not from a table that failed to load.
        EXPECT_EQ(d.colors[1], 0xFF405060u);
    }
}

// Parsing succeeds, as the bitmap itself is fine; the refusal belongs to the decode step, where
// the raster's kind is first known.
TEST(DibDecoder, IndexedRasterRefusedPastEightBits)
{
    const auto dib = Cat(InfoHeader(1, 1, 24, 0), {1, 2, 3, 0});
    TDibDescription d;
    ASSERT_EQ(ParseDib(dib, PackedDibOptions(), d), TDibCode::Ok);
    // One byte is enough, since the refusal comes before a row is written.
    std::uint8_t index = 0;
    EXPECT_EQ(DecodeDibRows(d, PackedDibOptions(), {&index, 1, true}), TDibCode::Unsupported);
}

}  // namespace
