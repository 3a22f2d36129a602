/*
 * Feeds hand-built packed bitmaps to DibToImage, and fixture files through LoadImageDib to
 * DibToBitmap, then checks the pixels shown or the refusal. Block lays out the header, colour
 * table and pixel bytes, and Entry gives the colour that table holds for an index, so expected
 * pixels come from the same formula as the input. The pixmap tests need a running QGuiApplication,
 * since DibToBitmap returns null without one. The size cap is state shared by loader and display,
 * so a test that changes it must put it back.
 */
#include "DibDecoder.h"
#include "DibToBitmap.h"
#include "ImageTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <span>
#include <vector>

namespace {

// A block: 40-byte header, the table slot for the bit count, then the given pixel bytes.
std::vector<std::uint8_t> Block(std::int32_t width, std::int32_t height, int bits, std::uint32_t compression,
                                const std::vector<std::uint8_t>& pixels, std::uint32_t clrUsed = 0, int planes = 1)
{
    std::vector<std::uint8_t> b(40);
    const auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    put32(0, 40);
    put32(4, static_cast<std::uint32_t>(width));
    put32(8, static_cast<std::uint32_t>(height));
    b[12] = static_cast<std::uint8_t>(planes);
    b[14] = static_cast<std::uint8_t>(bits);
    put32(16, compression);
    put32(20, static_cast<std::uint32_t>(pixels.size()));
    put32(32, clrUsed);
    // The slot follows bits times planes, so the two-plane case of 4 bits carries a full table of
    // 256 entries and is not merely short of data. It is written whole whatever clrUsed says.
    const int n = bits * planes;
    if (n <= 8)
        for (int i = 0; i < (1 << n); ++i)
            b.insert(b.end(), {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(2 * i),
                               static_cast<std::uint8_t>(3 * i), 0});
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}

// Table bytes are stored blue, green, red, hence the reversed order here. The masks repeat the
// wrap of Block's byte casts: for entry 100, red is 300 & 255 = 44.
QRgb Entry(int i)
{
    return qRgb((3 * i) & 255, (2 * i) & 255, i & 255);
}

struct TRefusedCase {
    const char* Name;
    std::vector<std::uint8_t> Bytes;
};

TEST(DibToImage, RefusesBlocksItCannotShow)
{
    // A row of 5 pixels at 24 bits is 15 bytes, padded to 16, so two rows need 32 and 31 is one
    // short.
    auto shortData = Block(5, 2, 24, 0, std::vector<std::uint8_t>(31));
    auto truncatedTable = Block(2, 2, 8, 0, {});
    // Cuts the 1024-byte table to 500 bytes, so the block ends at entry 125.
    truncatedTable.resize(40 + 500);
    // The bit-field case needs 12 bytes of masks and 8 of rows, but brings 16. The length of
    // run-length data does not bound the bitmap's size, so the 60000 x 60000 case, 3.6 billion
    // pixels, has to fall to a cap.
    const TRefusedCase cases[] = {
        {"empty", {}},
        {"short header", std::vector<std::uint8_t>(39)},
        {"two planes", Block(2, 2, 4, 0, std::vector<std::uint8_t>(8), 0, 2)},
        {"two bits", Block(2, 2, 2, 0, std::vector<std::uint8_t>(8))},
        {"no bits", Block(2, 2, 0, 0, std::vector<std::uint8_t>(8))},
        {"bit fields short of their masks", Block(2, 2, 16, 3, std::vector<std::uint8_t>(16))},
        {"rle8 of four bits", Block(2, 2, 4, 1, {0, 1})},
        {"rle4 of eight bits", Block(2, 2, 8, 2, {0, 1})},
        {"top-down rle", Block(2, -2, 8, 1, {0, 1})},
        {"width zero", Block(0, 2, 8, 0, std::vector<std::uint8_t>(8))},
        {"height zero", Block(2, 0, 8, 0, std::vector<std::uint8_t>(8))},
        {"negative width", Block(-2, 2, 8, 0, std::vector<std::uint8_t>(8))},
        {"bits one byte short", shortData},
        {"table past the block", truncatedTable},
        {"huge and empty", Block(0x7FFFFFF, 0x7FFFFFF, 24, 0, {})},
        {"huge rle", Block(60000, 60000, 8, 1, {0, 1})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_TRUE(DibToImage(c.Bytes).isNull());
    }
}

TEST(DibToImage, EveryBitCountAndRowOrder)
{
    // 3 × 2 pixels, bottom row first unless the height is negative.
    const QImage one = DibToImage(Block(3, 2, 1, 0, {0xA0, 0, 0, 0, 0x40, 0, 0, 0}));
    ASSERT_FALSE(one.isNull());
    // 0xA0 starts with bits 1, 0, 1, the bottom row; each row is padded to 4 bytes, so 0x40 opens
    // the top one.
    EXPECT_EQ(one.pixel(0, 1), Entry(1));
    EXPECT_EQ(one.pixel(1, 1), Entry(0));
    EXPECT_EQ(one.pixel(2, 1), Entry(1));
    EXPECT_EQ(one.pixel(1, 0), Entry(1));

    const QImage four = DibToImage(Block(3, 2, 4, 0, {0x12, 0x30, 0, 0, 0x45, 0x60, 0, 0}));
    ASSERT_FALSE(four.isNull());
    EXPECT_EQ(four.pixel(0, 1), Entry(1));
    EXPECT_EQ(four.pixel(2, 1), Entry(3));
    EXPECT_EQ(four.pixel(1, 0), Entry(5));

    const QImage eight = DibToImage(Block(3, -2, 8, 0, {7, 8, 9, 0, 10, 11, 12, 0}));
    ASSERT_FALSE(eight.isNull());
    EXPECT_EQ(eight.pixel(0, 0), Entry(7));
    EXPECT_EQ(eight.pixel(2, 1), Entry(12));

    const QImage sixteen = DibToImage(Block(1, 1, 16, 0, {0x1F, 0x7C, 0, 0}));
    ASSERT_FALSE(sixteen.isNull());
    // The bytes form 0x7C1F, which without masks is read as 5-5-5: red 31, green 0, blue 31, and
    // 31 scales to 255.
    EXPECT_EQ(sixteen.pixel(0, 0), qRgb(255, 0, 255));

    const QImage twentyFour = DibToImage(Block(1, 1, 24, 0, {1, 2, 3, 0}));
    ASSERT_FALSE(twentyFour.isNull());
    EXPECT_EQ(twentyFour.pixel(0, 0), qRgb(3, 2, 1));

    const QImage thirtyTwo = DibToImage(Block(1, 1, 32, 0, {1, 2, 3, 0}));
    ASSERT_FALSE(thirtyTwo.isNull());
    EXPECT_EQ(thirtyTwo.pixel(0, 0), qRgb(3, 2, 1));
}

TEST(DibToImage, EntriesPastTheOnesInUseShowBlack)
{
    const QImage image = DibToImage(Block(2, 1, 8, 0, {1, 5, 0, 0}, 2));
    ASSERT_FALSE(image.isNull());
    // The table slot does hold a colour for entry 5, (15, 10, 5); black proves that clrUsed = 2
    // decides, not the stored bytes.
    EXPECT_EQ(image.pixel(0, 0), Entry(1));
    EXPECT_EQ(image.pixel(1, 0), qRgb(0, 0, 0));
}

TEST(DibToImage, RunLengthCodesAreClippedToTheImage)
{
    // 4 × 3, RLE8: a run longer than the row, an end of line, a delta right and up, an
    // absolute stretch cut off by the end of the data.
    const QImage image = DibToImage(Block(4, 3, 8, 1, {9, 7, 0, 0, 0, 2, 1, 1, 2, 8, 0, 4, 1, 2}));
    ASSERT_FALSE(image.isNull());
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(image.pixel(x, 2), Entry(7)) << x;  // bottom row
    // The end of line leads to column 0 of the middle row and the delta to column 1 of the top
    // row, so nothing writes this pixel and it keeps the fill, entry 0.
    EXPECT_EQ(image.pixel(0, 1), Entry(0));
    EXPECT_EQ(image.pixel(1, 0), Entry(8));
    EXPECT_EQ(image.pixel(2, 0), Entry(8));
    // The absolute stretch promises 4 pixels but has 2 bytes: the first lands in the last column,
    // the second falls past the edge. The short stretch keeps the picture instead of refusing it.
    EXPECT_EQ(image.pixel(3, 0), Entry(1));
    // A delta past the top ends the picture without writing.
    EXPECT_FALSE(DibToImage(Block(4, 3, 8, 1, {0, 2, 0, 200, 5, 9})).isNull());
}

TEST(DibToBitmap, NoneAndALoadedPicture)
{
    EXPECT_TRUE(DibToBitmap(nullptr).isNull());
    TPackedDib dib = LoadImageDib(FixturePath("tool_256.gif").c_str(), 1);
    ASSERT_NE(dib, nullptr);
    const QPixmap pixmap = DibToBitmap(dib);
    EXPECT_EQ(pixmap.size(), QSize(61, 37));
    FreeImageDib(dib);
}

TEST(DibToBitmap, EveryReaderShowsItsReferencePixels)
{
    for (const char* name : {"tool_256.gif", "tool_color.jpg", "tool_grey.jpg", "planes4.pcx", "tool_rgb.pcx",
                             "rgb16.tga", "tool_rle8.bmp", "rle4.bmp", "topdown24.bmp"}) {
        SCOPED_TRACE(name);
        TPackedDib dib = LoadImageDib(FixturePath(name).c_str(), 1);
        ASSERT_NE(dib, nullptr);
        const int tolerance = std::string(name) == "tool_grey.jpg" ? 1 : 0;
        const int difference = MaxChannelDifference(ImagePixels(DibToBitmap(dib).toImage()),
                                                    ReadPnm(FixturePath(std::string(name) + ".ppm")));
        // A negative difference would pass the upper bound alone, so it is ruled out first.
        EXPECT_GE(difference, 0);
        EXPECT_LE(difference, tolerance);
        FreeImageDib(dib);
    }
}

// The display side takes what the loader takes: a 61-megapixel photo (9504 x 6336, here of one
// bit a pixel so that the test stays small) is shown, and a bitmap one pixel past the cap of
// 2^26 pixels is refused for its size before anything is allocated.
TEST(DibToImage, SizeCapTakesA61MegapixelPhotoAndRefusesAPixelMore)
{
    const QImage photo = DibToImage(Block(9504, 6336, 1, 0, std::vector<std::uint8_t>((9504 + 31) / 32 * 4 * 6336)));
    ASSERT_FALSE(photo.isNull());
    EXPECT_EQ(photo.size(), QSize(9504, 6336));
    // 8065 x 8321 is 67,108,865, which is 2^26 + 1. All its rows are supplied, so missing data
    // cannot be the reason for refusal.
    const auto over = Block(8065, 8321, 1, 0, std::vector<std::uint8_t>((8065 + 31) / 32 * 4 * 8321));
    TDibDescription d;
    // DibToImage gives the same null image for every refusal; only ParseDib tells which one it
    // was.
    EXPECT_EQ(ParseDib(over, PackedDibOptions(), d), TDibCode::TooLarge);
    EXPECT_TRUE(DibToImage(over).isNull());
}

// One cap serves both sides: whatever the loader decodes the display side shows, and an image
// one pixel's worth over the cap is refused by both, the loader with 129.
TEST(DibToBitmap, LoaderAndDisplayShareOneSizeCap)
{
    const std::uint64_t cap = ImageSizeCap();
    for (const char* name : {"tool_256.gif", "tool_color.jpg", "tool_grey.jpg", "tool_pal256.pcx", "tool_rgb24.tga",
                             "tool_pal8.bmp", "tool_mono.bmp", "fields565.bmp"}) {
        SCOPED_TRACE(name);
        TPackedDib dib = LoadImageDib(FixturePath(name).c_str(), 1);
        ASSERT_NE(dib, nullptr);
        const std::uint64_t pixels = std::uint64_t(DibWidth(dib)) * std::uint64_t(std::abs(DibHeight(dib)));
        const std::span<const std::uint8_t> block(dib, DibBlockSize(dib));
        // The cap counts 4 bytes a pixel: the 61 x 37 GIF has 2257 pixels, so 9028 passes and 9027
        // is refused.
        for (const std::uint64_t limit : {4 * pixels, 4 * pixels - 1}) {
            // Only EXPECT checks run while the cap is changed; a failing ASSERT would leave the
            // test before the cap is restored and affect later ones.
            SetImageSizeCap(limit);
            const bool shown = !DibToImage(block).isNull();
            TPackedDib again = LoadImageDib(FixturePath(name).c_str(), 1);
            EXPECT_EQ(again != nullptr, shown) << limit;
            EXPECT_EQ(shown, limit == 4 * pixels) << limit;
            EXPECT_EQ(ImageError, shown ? ieNone : ieNoMemory);
            FreeImageDib(again);
        }
        SetImageSizeCap(cap);
        FreeImageDib(dib);
    }
}

}  // namespace
