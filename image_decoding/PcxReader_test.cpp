/*
 * Loads .pcx fixtures and byte vectors built in memory, and checks the packed bitmap that comes
 * back. The parameterised test compares whole images with .ppm references. The others index the
 * block directly, relying on a 40-byte header, then any colour table, then rows stored bottom-up
 * and padded to four bytes. The test owns each block and hands it to FreeImageDib when done.
 */
#include "ImageLoader.h"
#include "ImageTestSupport.h"

#include <gtest/gtest.h>

namespace {

struct TPcxCase {
    const char* File;
    int Bits;
};

const TPcxCase kPcxCases[] = {
    {"tool_pal256.pcx", 8}, {"tool_rgb.pcx", 24}, {"planes4.pcx", 4}, {"planes2.pcx", 4},
    {"mono.pcx", 1},        {"version3.pcx", 1},  {"raw8.pcx", 8},
};

class PcxPixels : public testing::TestWithParam<TPcxCase> {};

TEST_P(PcxPixels, MatchTheReference)
{
    const TPcxCase& c = GetParam();
    TPackedDib dib = LoadImageDib(FixturePath(c.File).c_str(), 1);
    ASSERT_NE(dib, nullptr) << ImageError;
    EXPECT_EQ(DibBits(dib), c.Bits);
    EXPECT_EQ(MaxChannelDifference(DibPixels(dib), ReadPnm(FixturePath(std::string(c.File) + ".ppm"))), 0);
    FreeImageDib(dib);
}

INSTANTIATE_TEST_SUITE_P(Files, PcxPixels, testing::ValuesIn(kPcxCases));

TEST(PcxReader, TwoPlanesGiveFourBitValuesUpToThreeAndBlackAbove)
{
    TPackedDib dib = LoadImageDib(FixturePath("planes2.pcx").c_str(), 1);
    ASSERT_NE(dib, nullptr);
    ASSERT_EQ(DibBits(dib), 4);
    EXPECT_EQ(DibClrUsed(dib), 16u);
    // Two planes can only form the values 0 to 3, so the twelve entries from 4 up are never used
    // by a pixel and must be black. Entries are four bytes each; the fourth byte is not compared.
    for (int i = 4; i < 16; ++i)
        EXPECT_EQ(dib[40 + 4 * i] | dib[41 + 4 * i] | dib[42 + 4 * i], 0) << i;
    const std::uint8_t* pixels = dib + 40 + 64;
    for (int row = 0; row < 6; ++row)
        for (int x = 0; x < 13; ++x) {
            // Thirteen 4-bit pixels need 7 bytes, padded to 8 a row. The left pixel of a pair is
            // the high half: x = 5 reads the low half of byte 2.
            const std::uint8_t b = pixels[row * 8 + x / 2];
            EXPECT_LE(x % 2 ? b & 15 : b >> 4, 3);
        }
    FreeImageDib(dib);
}

TEST(PcxReader, RunByteOfCountZeroWritesNothing)
{
    const auto original = ReadFileBytes(FixturePath("mono.pcx"));
    auto bytes = original;
    // Placed right after the 128-byte header. The low six bits of 0xC0 give a count of zero, and
    // the reader must still consume 0x55 as its value; taken as a pixel byte, it would shift
    // everything after it.
    bytes.insert(bytes.begin() + 128, {0xC0, 0x55});
    TPackedDib a = LoadImageDibFromBytes(original, ".pcx");
    TPackedDib b = LoadImageDibFromBytes(bytes, ".pcx");
    ASSERT_TRUE(a && b);
    ASSERT_EQ(DibBlockSize(a), DibBlockSize(b));
    EXPECT_EQ(std::memcmp(a, b, DibBlockSize(a)), 0);
    FreeImageDib(a);
    FreeImageDib(b);
}

TEST(PcxReader, DataEndingEarlyLoadsWithTheRestZero)
{
    auto bytes = ReadFileBytes(FixturePath("tool_rgb.pcx"));
    bytes.resize(128 + 300);
    TPackedDib dib = LoadImageDibFromBytes(bytes, ".pcx");
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(ImageError, ieNone);
    // The bottom row is past the data.
    for (int i = 0; i < 61 * 3; ++i)
        ASSERT_EQ(dib[40 + i], 0) << i;
    FreeImageDib(dib);
}

// 4000 x 3000 files with one run of data: the rows the data never reached stay zero, in each
// layout that joins planes.
TEST(PcxReader, FewBytesDeclaringAHugeImageGiveOneRunAndZeros)
{
    struct TCase {
        const char* Name;
        std::uint8_t BitsPerPlane, Planes;
        std::uint16_t BytesPerLine;
        std::size_t TopRowByte;  // where the run's first pixel lands in the top row
        std::uint8_t Value;
        std::size_t NonZero;
    };
    const TCase cases[] = {
        {"rgb", 8, 3, 4000, 2, 0x10, 3},    // three pixels of red 0x10
        {"planes", 1, 4, 500, 0, 0x10, 3},  // three bytes of plane 0: 24 pixels of value 1
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<std::uint8_t> bytes(128);
        bytes[0] = 10;
        bytes[1] = 5;
        bytes[2] = 1;
        bytes[3] = c.BitsPerPlane;
        // The header holds the last column and row, not the size, so 3999 stands for a width of
        // 4000. It is split low byte first: 0x9F, 0x0F.
        bytes[8] = 3999 & 0xFF;
        bytes[9] = 3999 >> 8;
        bytes[10] = 2999 & 0xFF;
        bytes[11] = 2999 >> 8;
        bytes[65] = c.Planes;
        bytes[66] = static_cast<std::uint8_t>(c.BytesPerLine);
        bytes[67] = static_cast<std::uint8_t>(c.BytesPerLine >> 8);
        const std::uint8_t run[] = {0xC3, static_cast<std::uint8_t>(c.Planes == 3 ? 0x10 : 0xFF)};
        bytes.insert(bytes.end(), run, run + 2);
        TPackedDib dib = LoadImageDibFromBytes(bytes, ".pcx");
        ASSERT_NE(dib, nullptr) << ImageError;
        EXPECT_EQ(DibWidth(dib), 4000);
        EXPECT_EQ(DibHeight(dib), 3000);
        std::size_t count = 0;
        const std::uint8_t* bits = DibPixelBytes(dib, count);
        // Rows are bottom-up, so the top row is the last stride of the block: 12000 bytes for rgb,
        // 2000 for planes.
        const std::size_t stride = count / 3000;
        const std::uint8_t* top = bits + count - stride;
        // The 24 pixels of value 1 pack two to a byte, giving twelve bytes of 0x11.
        EXPECT_EQ(top[c.TopRowByte], c.Planes == 3 ? 0x10 : 0x11);
        EXPECT_EQ(CountNonZeroPixelBytes(dib), c.Planes == 3 ? c.NonZero : 12u);
        FreeImageDib(dib);
    }
}

}  // namespace
