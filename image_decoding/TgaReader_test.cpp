/*
 * Loads .tga fixtures and small files built by TgaHeader, and checks the 24-bit bitmap that comes
 * back. DibPixels gives red, green, blue from the top row down, while the raw block holds blue,
 * green, red from the bottom row up, so expected values differ in order between tests. Together
 * they cover raw and run-length data, two-, three- and four-byte pixels, and input that ends
 * early.
 */
#include "ImageLoader.h"
#include "ImageTestSupport.h"

#include <gtest/gtest.h>

namespace {

const char* const kTgaFiles[] = {"tool_rgb24.tga", "tool_rle24.tga",    "tool_rgb24_big.tga", "tool_bottomup.tga",
                                 "rgb16.tga",      "rgb16_topdown.tga", "rle16.tga",          "runs_id.tga"};

class TgaPixels : public testing::TestWithParam<const char*> {};

TEST_P(TgaPixels, MatchTheReference)
{
    TPackedDib dib = LoadImageDib(FixturePath(GetParam()).c_str(), 1);
    ASSERT_NE(dib, nullptr) << ImageError;
    EXPECT_EQ(DibBits(dib), 24);
    EXPECT_EQ(DibClrUsed(dib), 0u);
    EXPECT_EQ(MaxChannelDifference(DibPixels(dib), ReadPnm(FixturePath(std::string(GetParam()) + ".ppm"))), 0);
    FreeImageDib(dib);
}

INSTANTIATE_TEST_SUITE_P(Files, TgaPixels, testing::ValuesIn(kTgaFiles));

// Writes only the low bytes of width and height. A size above 255 also needs bytes 13 and 15,
// which the caller sets.
std::vector<std::uint8_t> TgaHeader(int width, int height, int depth, int type, int descriptor)
{
    std::vector<std::uint8_t> h(18);
    h[2] = static_cast<std::uint8_t>(type);
    h[12] = static_cast<std::uint8_t>(width);
    h[14] = static_cast<std::uint8_t>(height);
    h[16] = static_cast<std::uint8_t>(depth);
    h[17] = static_cast<std::uint8_t>(descriptor);
    return h;
}

TEST(TgaReader, SixteenBitChannelsSpreadOverTheFullRange)
{
    for (const int depth : {16, 15}) {
        SCOPED_TRACE(depth);
        auto bytes = TgaHeader(3, 1, depth, 2, 0);
        // Three little-endian pixels: 0x7FFF is white, 0x001F is full blue and 0x8000 is black
        // with only the unused top bit set. Depth 15 must read the same bytes the same way.
        bytes.insert(bytes.end(), {0xFF, 0x7F, 0x1F, 0x00, 0x00, 0x80});
        TPackedDib dib = LoadImageDibFromBytes(bytes, ".tga");
        ASSERT_NE(dib, nullptr);
        const TRgbImage got = DibPixels(dib);
        const std::vector<std::uint8_t> want = {255, 255, 255, 0, 0, 255, 0, 0, 0};
        EXPECT_EQ(got.Rgb, want);
        FreeImageDib(dib);
    }
}

TEST(TgaReader, ThirtyTwoBitsDropAlpha)
{
    auto bytes = TgaHeader(2, 1, 32, 2, 0x28);
    // Each pixel is blue, green, red, alpha, so 1, 2, 3, 4 comes out as 3, 2, 1.
    bytes.insert(bytes.end(), {1, 2, 3, 4, 5, 6, 7, 8});
    TPackedDib dib = LoadImageDibFromBytes(bytes, ".tga");
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(DibPixels(dib).Rgb, (std::vector<std::uint8_t>{3, 2, 1, 7, 6, 5}));
    FreeImageDib(dib);
}

TEST(TgaReader, RunLengthDecodesLikeTheRawForm)
{
    TPackedDib raw = LoadImageDib(FixturePath("tool_rgb24.tga").c_str(), 1);
    TPackedDib rle = LoadImageDib(FixturePath("tool_rle24.tga").c_str(), 1);
    ASSERT_TRUE(raw && rle);
    ASSERT_EQ(DibBlockSize(raw), DibBlockSize(rle));
    EXPECT_EQ(std::memcmp(raw, rle, DibBlockSize(raw)), 0);
    FreeImageDib(raw);
    FreeImageDib(rle);
}

TEST(TgaReader, PixelsEndingEarlyLoadWithTheRestZero)
{
    auto bytes = TgaHeader(4, 4, 24, 2, 0x20);
    // A row is 12 bytes, so this fills two rows and adds two of the three bytes of a ninth pixel.
    // Descriptor 0x20 makes the file top-down, which puts that pixel at offset 24 of the result.
    for (int i = 0; i < 12 * 2 + 2; ++i)
        bytes.push_back(0x99);
    TPackedDib dib = LoadImageDibFromBytes(bytes, ".tga");
    ASSERT_NE(dib, nullptr);
    const TRgbImage got = DibPixels(dib);
    EXPECT_EQ(got.Rgb[0], 0x99);
    EXPECT_EQ(got.Rgb.back(), 0);
    EXPECT_EQ(got.Rgb[2 * 12], 0) << "a pixel cut off by the end is not stored";
    FreeImageDib(dib);
}

// A 4000 x 3000 header and two pixels: the rows past them stay zero.
TEST(TgaReader, FewBytesDeclaringAHugeImageGiveTwoPixelsAndZeros)
{
    for (const int type : {2, 10}) {
        SCOPED_TRACE(type);
        // 4000 is 0x0FA0 and 3000 is 0x0BB8. The low bytes go in here, the high bytes 0x0F and
        // 0x0B just below.
        auto bytes = TgaHeader(4000 & 0xFF, 3000 & 0xFF, 24, type, 0x20);
        bytes[13] = 4000 >> 8;
        bytes[15] = 3000 >> 8;
        if (type == 10)
            bytes.push_back(0x81);  // a run of two
        for (int i = 0; i < (type == 10 ? 1 : 2); ++i)
            bytes.insert(bytes.end(), {0x11, 0x22, 0x33});
        TPackedDib dib = LoadImageDibFromBytes(bytes, ".tga");
        ASSERT_NE(dib, nullptr) << ImageError;
        std::size_t count = 0;
        const std::uint8_t* bits = DibPixelBytes(dib, count);
        // 4000 pixels of three bytes are 12000, already a multiple of four, so rows have no
        // padding.
        ASSERT_EQ(count, 12000u * 3000u);
        const std::uint8_t* top = bits + count - 12000;
        // The second pixel takes bytes 3 to 5, so 4 and 5 are its green and red. Two pixels of
        // three non-zero bytes make the six counted below.
        EXPECT_EQ(top[0], 0x11);
        EXPECT_EQ(top[4], 0x22);
        EXPECT_EQ(top[5], 0x33);
        EXPECT_EQ(CountNonZeroPixelBytes(dib), 6u);
        FreeImageDib(dib);
    }
}

}  // namespace
