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
    for (int i = 4; i < 16; ++i)
        EXPECT_EQ(dib[40 + 4 * i] | dib[41 + 4 * i] | dib[42 + 4 * i], 0) << i;
    const std::uint8_t* pixels = dib + 40 + 64;
    for (int row = 0; row < 6; ++row)
        for (int x = 0; x < 13; ++x) {
            const std::uint8_t b = pixels[row * 8 + x / 2];
            EXPECT_LE(x % 2 ? b & 15 : b >> 4, 3);
        }
    FreeImageDib(dib);
}

TEST(PcxReader, RunByteOfCountZeroWritesNothing)
{
    const auto original = ReadFileBytes(FixturePath("mono.pcx"));
    auto bytes = original;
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

}  // namespace
