/*
 * Loads Targa files from the fixture folder and byte vectors put together in the tests, then
 * checks the bitmap that comes back pixel by pixel or as a whole block. Expected values come from
 * reference .ppm files, from loading the same picture in its other form, or from numbers worked
 * out by hand. The built files start with TgaHeader and have their pixel bytes or packets
 * appended. One test also hooks the global ImageProgress and looks into gLoad while a load is
 * running, so it has to put the hook back.
 */
#include "ImageLoader.h"
#include "ImageLoader_p.h"
#include "ImageTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Each name needs a reference picture beside it, named the same with ".ppm" added.
const char* const kTgaFiles[] = {"tool_rgb24.tga", "tool_rle24.tga",    "tool_rgb24_big.tga", "tool_bottomup.tga",
                                 "rgb16.tga",      "rgb16_topdown.tga", "rle16.tga",          "runs_id.tga"};

class TgaPixels : public testing::TestWithParam<const char*> {};

TEST_P(TgaPixels, MatchTheReference)
{
    TPackedDib dib = LoadImageDib(FixturePath(GetParam()).c_str(), 1);
    ASSERT_NE(dib, nullptr) << ImageError;
    EXPECT_EQ(DibBits(dib), 24);
    EXPECT_EQ(DibClrUsed(dib), 0u);
    // Zero tolerance: widening five bits to eight must round exactly as the reference does.
    EXPECT_EQ(MaxChannelDifference(DibPixels(dib), ReadPnm(FixturePath(std::string(GetParam()) + ".ppm"))), 0);
    FreeImageDib(dib);
}

INSTANTIATE_TEST_SUITE_P(Files, TgaPixels, testing::ValuesIn(kTgaFiles));

// Only the low bytes of width and height are filled in, so a side above 255 needs h[13] or h[15]
// set by the caller. The ID length and colour map length stay 0, so pixel data starts right at
// byte 18. Descriptor 0x20 means the top row is stored first, 0 the bottom row.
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
    // The reader takes depth 15 as 16, so both must give the same pixels from the same two bytes
    // each.
    for (const int depth : {16, 15}) {
        SCOPED_TRACE(depth);
        auto bytes = TgaHeader(3, 1, depth, 2, 0);
        // Little-endian words: 0x7FFF has all three channels at 31, which becomes 255; 0x001F is
        // blue alone; 0x8000 sets only the top bit, which belongs to no channel, so that pixel is
        // black.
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
    bytes.insert(bytes.end(), {1, 2, 3, 4, 5, 6, 7, 8});
    TPackedDib dib = LoadImageDibFromBytes(bytes, ".tga");
    ASSERT_NE(dib, nullptr);
    // Stored as blue, green, red, alpha: 1, 2, 3, 4 comes back as red 3, green 2, blue 1.
    EXPECT_EQ(DibPixels(dib).Rgb, (std::vector<std::uint8_t>{3, 2, 1, 7, 6, 5}));
    FreeImageDib(dib);
}

TEST(TgaReader, RunLengthDecodesLikeTheRawForm)
{
    TPackedDib raw = LoadImageDib(FixturePath("tool_rgb24.tga").c_str(), 1);
    TPackedDib rle = LoadImageDib(FixturePath("tool_rle24.tga").c_str(), 1);
    ASSERT_TRUE(raw && rle);
    ASSERT_EQ(DibBlockSize(raw), DibBlockSize(rle));
    // The whole block is compared, so headers and any row padding must agree too, not just the
    // pixels.
    EXPECT_EQ(std::memcmp(raw, rle, DibBlockSize(raw)), 0);
    FreeImageDib(raw);
    FreeImageDib(rle);
}

TEST(TgaReader, PixelsEndingEarlyLoadWithTheRestZero)
{
    auto bytes = TgaHeader(4, 4, 24, 2, 0x20);
    // 26 bytes: two full rows of four pixels at 12 bytes each, then two of the three bytes of the
    // ninth pixel.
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

// Runs and raw stretches many rows long on a narrow image, over several input chunks (whose
// ends split pixels), in every depth and both row orders: the run-length file gives exactly
// what its uncompressed form gives, and both the pixels they store.
TEST(TgaReader, PacketsLongerThanRowsAcrossInputChunksDecodeLikeTheRawForm)
{
    constexpr int kWidth = 7, kHeight = 1500;
    for (const int depth : {16, 24, 32}) {
        for (const int descriptor : {0, 0x20}) {
            SCOPED_TRACE(std::to_string(depth) + (descriptor ? " top-down" : " bottom-up"));
            const int bytesPerPixel = depth / 8;
            auto raw = TgaHeader(kWidth, kHeight & 0xFF, depth, 2, descriptor);
            // 1500 is 0x5DC: 0xDC went in through TgaHeader, and the 5 goes here.
            raw[15] = kHeight >> 8;
            auto rle = raw;
            rle[2] = 10;
            std::vector<std::vector<std::uint8_t>> stored(kWidth * kHeight);
            for (int p = 0; p < kWidth * kHeight;) {
                // Alternately a raw packet of 128 pixels and a run of 1 to 100.
                const bool run = (p / 128) % 2 == 1;
                // The first packet is raw, 128 pixels, or 18 rows of 7 and 2 more. At p = 128 a
                // run of 1 + 28 = 29 follows, at 157 one of 58, and runs go on until p / 128 is
                // even again. The minimum ends the last packet exactly at the image's end.
                const int count = std::min(run ? 1 + p % 100 : 128, kWidth * kHeight - p);
                // The low seven bits hold the count less one: 128 raw pixels give 0x7F, a run of
                // 29 gives 0x9C.
                rle.push_back(static_cast<std::uint8_t>((run ? 0x80 : 0) | (count - 1)));
                for (int i = 0; i < count; ++i, ++p) {
                    // Inside a run p and i grow together, so p - i stays at the run's first pixel
                    // and all its pixels get one value.
                    const int v = run ? p - i : p;
                    std::vector<std::uint8_t> px;
                    for (int b = 0; b < bytesPerPixel; ++b)
                        px.push_back(static_cast<std::uint8_t>(v * 7 + b * 53));
                    if (depth == 16)
                        px[1] &= 0x7F;
                    if (!run || i == 0)
                        rle.insert(rle.end(), px.begin(), px.end());
                    stored[p] = px;
                }
            }
            for (const auto& px : stored)
                raw.insert(raw.end(), px.begin(), px.end());
            TPackedDib fromRaw = LoadImageDibFromBytes(raw, ".tga");
            TPackedDib fromRle = LoadImageDibFromBytes(rle, ".tga");
            ASSERT_TRUE(fromRaw && fromRle) << ImageError;
            ASSERT_EQ(DibBlockSize(fromRaw), DibBlockSize(fromRle));
            EXPECT_EQ(std::memcmp(fromRaw, fromRle, DibBlockSize(fromRaw)), 0);
            if (depth != 16) {  // 16 bits: the two forms agree, and the channel table has its own test
                std::vector<std::uint8_t> want;
                for (int y = 0; y < kHeight; ++y) {
                    // The expected picture is listed from the top row down, so a bottom-up file is
                    // read from its last stored row.
                    const int storedRow = descriptor ? y : kHeight - 1 - y;
                    for (int x = 0; x < kWidth; ++x) {
                        const auto& px = stored[storedRow * kWidth + x];
                        want.insert(want.end(), {px[2], px[1], px[0]});
                    }
                }
                EXPECT_EQ(DibPixels(fromRle).Rgb, want);
            }
            FreeImageDib(fromRaw);
            FreeImageDib(fromRle);
        }
    }
}

// Nothing stands between the input and the bitmap: while the input is read, the bitmap
// exists already and no buffer of decoded pixels does.
TEST(TgaReader, PixelsAreDecodedStraightIntoTheBitmap)
{
    // Static, so that the hook below can use them without a capture; set to zero again in case the
    // test runs more than once in a process.
    static int reports = 0, seenBitmap = 0, seenPixelBuffer = 0;
    reports = seenBitmap = seenPixelBuffer = 0;
    ImageProgress = [](std::int32_t phase, std::int32_t) -> std::int32_t {
        // ReportTgaRows reports finished rows as phase 1, after the input is closed; those calls
        // say nothing about decoding and are left out.
        if (phase == 0) {
            ++reports;
            seenBitmap += gLoad.Dib != nullptr;
            seenPixelBuffer += gLoad.PixBuf != nullptr;
        }
        return 0;
    };
    TPackedDib dib = LoadImageDib(FixturePath("tool_rgb24_big.tga").c_str(), 1);
    // Taken off before the first assertion, since a failing ASSERT leaves the test at once and the
    // hook would stay on for later ones.
    ImageProgress = nullptr;
    ASSERT_NE(dib, nullptr);
    // Without several reports the two checks below would prove little: with none at all, both
    // would hold.
    EXPECT_GT(reports, 2);
    EXPECT_EQ(seenBitmap, reports);
    EXPECT_EQ(seenPixelBuffer, 0);
    FreeImageDib(dib);
}

// A 4000 x 3000 header and two pixels: the rows past them stay zero.
TEST(TgaReader, FewBytesDeclaringAHugeImageGiveTwoPixelsAndZeros)
{
    for (const int type : {2, 10}) {
        SCOPED_TRACE(type);
        // 4000 is 0x0FA0 and 3000 is 0x0BB8; the high bytes 0x0F and 0x0B follow below.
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
        // 4000 pixels of 3 bytes make 12000, already a multiple of four, so rows have no padding.
        ASSERT_EQ(count, 12000u * 3000u);
        // Bitmap rows lie bottom-up, so the top row is the last 12000 bytes.
        const std::uint8_t* top = bits + count - 12000;
        EXPECT_EQ(top[0], 0x11);
        EXPECT_EQ(top[4], 0x22);
        EXPECT_EQ(top[5], 0x33);
        EXPECT_EQ(CountNonZeroPixelBytes(dib), 6u);
        FreeImageDib(dib);
    }
}

}  // namespace
