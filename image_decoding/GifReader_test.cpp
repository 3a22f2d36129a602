/*
 * Loads GIF fixtures and hand-built byte arrays through the public loader and checks the packed
 * bitmap that comes back: depth, colour table, pixel values and error code. The parameterised
 * suite compares whole pictures with reference files, while the single tests read raw block bytes
 * at offsets worked out from the 40-byte header, the 4-byte table entries and the bottom-up row
 * order. Loaded blocks go back through FreeImageDib.
 */
#include "ImageLoader.h"
#include "ImageTestSupport.h"

#include <gtest/gtest.h>

namespace {

struct TGifCase {
    const char* File;
    const char* Reference;  // pixels as an independent decoder (or the fixture script) sees them
    // Depth of the loaded bitmap, which can exceed that of the file's own table.
    int Bits;
};

const TGifCase kGifCases[] = {
    {"tool_256.gif", "tool_256.gif.ppm", 8},
    {"tool_256.gif", "tool_256.gif.giflib.ppm", 8},
    {"tool_16.gif", "tool_16.gif.ppm", 4},
    {"tool_2.gif", "tool_2.gif.ppm", 1},
    {"tool_4.gif", "tool_4.gif.ppm", 4},  // a 2-bit table widened to 4 bits
    {"tool_8.gif", "tool_8.gif.ppm", 8},  // a 3-bit table widened to 8 bits
    {"tool_32.gif", "tool_32.gif.ppm", 8},
    {"tool_interlaced.gif", "tool_interlaced.gif.ppm", 8},
    {"tool_big.gif", "tool_big.gif.ppm", 8},
    {"lzw_small_blocks.gif", "lzw_small_blocks.gif.ppm", 4},
    {"lzw_interlaced10.gif", "lzw_interlaced10.gif.ppm", 4},
    {"lzw_code11.gif", "lzw_code11.gif.ppm", 4},
    {"lzw_local.gif", "lzw_local.gif.ppm", 4},
    {"lzw_end_half.gif", "lzw_end_half.gif.ppm", 4},
    {"two_images.gif", "two_images.gif.ppm", 4},
    {"one_row.gif", "one_row.gif.ppm", 1},
    {"lzw_interlaced2.gif", "lzw_interlaced2.gif.ppm", 4},
    {"lzw_interlaced4.gif", "lzw_interlaced4.gif.ppm", 4},
    {"lzw_local256.gif", "lzw_local256.gif.ppm", 8},
};

class GifPixels : public testing::TestWithParam<TGifCase> {};

TEST_P(GifPixels, MatchTheReference)
{
    const TGifCase& c = GetParam();
    TPackedDib dib = LoadImageDib(FixturePath(c.File).c_str(), 1);
    ASSERT_NE(dib, nullptr) << ImageError;
    EXPECT_EQ(ImageError, ieNone);
    EXPECT_EQ(DibBits(dib), c.Bits);
    // The table length follows the widened depth, so a 4-bit bitmap reports 16 entries even when
    // the file brought only 4.
    EXPECT_EQ(DibClrUsed(dib), 1u << c.Bits);
    const TRgbImage reference = ReadPnm(FixturePath(c.Reference));
    ASSERT_TRUE(reference.Valid());
    EXPECT_EQ(MaxChannelDifference(DibPixels(dib), reference), 0);
    FreeImageDib(dib);
}

INSTANTIATE_TEST_SUITE_P(Files, GifPixels, testing::ValuesIn(kGifCases));

TEST(GifReader, FiveBitTableBecomesEightBitsWithBlackEntriesAbove)
{
    TPackedDib dib = LoadImageDib(FixturePath("tool_32.gif").c_str(), 1);
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(DibBits(dib), 8);
    // The file's table fills entries 0 to 31. Entry i starts at 40 + 4 * i with blue, green and
    // red, so OR-ing the three bytes gives 0 only for black.
    for (int i = 32; i < 256; ++i)
        EXPECT_EQ(dib[40 + 4 * i] | dib[41 + 4 * i] | dib[42 + 4 * i], 0) << i;
    FreeImageDib(dib);
}

TEST(GifReader, TrailerBeforeAnyImageGivesNoneWithoutError)
{
    // Null with code 0 is a possible outcome, so a caller has to test the pointer and not
    // ImageError alone.
    EXPECT_EQ(LoadImageDib(FixturePath("broken_trailer_first.gif").c_str(), 1), nullptr);
    EXPECT_EQ(ImageError, ieNone);
}

TEST(GifReader, TruncatedDataLoadsWithTheRestAtPixelZero)
{
    TPackedDib dib = LoadImageDib(FixturePath("lzw_truncated.gif").c_str(), 1);
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(ImageError, ieNone);
    ASSERT_EQ(DibBits(dib), 4);
    // Row 0 of the block is the image's bottom row, which the data never reached.
    const std::uint8_t* bottom = dib + 40 + 64;
    // A row takes 20 bytes, the stride of a 4-bit image 33 to 40 pixels wide; the 64 bytes skipped
    // before it are the 16-entry table.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(bottom[i], 0) << i;
    // The top row was decoded.
    const std::uint8_t* top = dib + 40 + 64 + 39 * 20;
    // The high nibble is the left pixel: 0, then 7.
    EXPECT_EQ(top[0], (0 << 4) | 7);
    FreeImageDib(dib);
}

TEST(GifReader, DecodedValuesKeepTheirLowByteAndNeverFlush)
{
    TPackedDib dib = LoadImageDib(FixturePath("lzw_wide_values.gif").c_str(), 1);
    ASSERT_NE(dib, nullptr);
    ASSERT_EQ(DibBits(dib), 8);
    const std::uint8_t* row = dib + 40 + 1024;
    // 300 is 0x12C, so its low byte is 0x2C, or 44.
    EXPECT_EQ(row[0], 300 & 0xFF);
    EXPECT_EQ(row[1], 0xFF);
    EXPECT_EQ(row[2], 7);
    EXPECT_EQ(row[3], 0xFF);
    FreeImageDib(dib);
}

TEST(GifReader, SignatureVersionIsNotExamined)
{
    auto bytes = ReadFileBytes(FixturePath("lzw_local.gif"));
    for (const char* version : {"87a", "89a", "zz9"}) {
        // Copies three characters without the terminating zero, so the screen width that follows
        // stays intact.
        std::memcpy(bytes.data() + 3, version, 3);
        TPackedDib dib = LoadImageDibFromBytes(bytes, ".gif");
        EXPECT_NE(dib, nullptr) << version;
        FreeImageDib(dib);
    }
}

TEST(GifReader, BytesBetweenBlocksAreSkipped)
{
    // None of the inserted bytes is a GIF block introducer (0x2C, 0x21 or 0x3B), so the reader has
    // to step over them to reach the image.
    auto bytes = ReadFileBytes(FixturePath("lzw_local.gif"));
    // After the 13-byte screen and the 48-byte table.
    bytes.insert(bytes.begin() + 61, {0x00, 0x17, 0xFF});
    TPackedDib dib = LoadImageDibFromBytes(bytes, ".gif");
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(MaxChannelDifference(DibPixels(dib), ReadPnm(FixturePath("lzw_local.gif.ppm"))), 0);
    FreeImageDib(dib);
}

// A 4000 x 3000 image whose data ends after two pixels: the loader stops decoding at the end
// code, and the rows no data reached stay zero.
TEST(GifReader, FewBytesDeclaringAHugeImageGiveTwoPixelsAndZeros)
{
    // Sizes are little-endian: 0xA0 0x0F is 4000. Codes are packed from the low bit up, so 0x4C
    // 0x0A reads as 4, 1, 1, 5.
    std::vector<std::uint8_t> bytes = {'G', 'I', 'F', '8', '9', 'a', 0xA0, 0x0F, 0xB8, 0x0B, 0x81, 0, 0, 0, 0, 0, 255,
                                       0, 0, 0, 255, 0, 0, 0, 255, 0x2C, 0, 0, 0, 0, 0xA0, 0x0F, 0xB8, 0x0B, 0x00,
                                       // minimum code size 2: clear, 1, 1, end in 3-bit codes
                                       0x02, 0x02, 0x4C, 0x0A, 0x00, 0x3B};
    TPackedDib dib = LoadImageDibFromBytes(bytes, ".gif");
    ASSERT_NE(dib, nullptr) << ImageError;
    EXPECT_EQ(DibWidth(dib), 4000);
    EXPECT_EQ(DibHeight(dib), 3000);
    ASSERT_EQ(DibBits(dib), 4);
    std::size_t count = 0;
    const std::uint8_t* bits = DibPixelBytes(dib, count);
    ASSERT_EQ(count, 2000u * 3000u);
    // The last 2000 bytes are the top row. Its first byte holds both pixels of value 1, one per
    // nibble, and is the only nonzero byte.
    EXPECT_EQ(bits[count - 2000], 0x11);
    EXPECT_EQ(CountNonZeroPixelBytes(dib), 1u);
    FreeImageDib(dib);
}

}  // namespace
