/*
 * Loads bitmap files into packed blocks and checks both the stored bytes and the picture
 * DibToImage makes from them. Input comes from fixtures or from BmpFile, which assembles a file in
 * memory. A block is the 40-byte info header, the colour table slot and then the bits; the test
 * that receives it frees it with FreeImageDib.
 */
#include "DibToBitmap.h"
#include "ImageLoader.h"
#include "ImageTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Each entry needs a reference picture named after it with .ppm appended, such as rle4.bmp.ppm.
const char* const kBmpFiles[] = {"tool_rgb24.bmp", "tool_pal8.bmp",   "tool_pal4.bmp", "tool_mono.bmp",
                                 "tool_rle8.bmp",  "rle4.bmp",        "topdown24.bmp", "rgb16.bmp",
                                 "fields565.bmp",  "fields101010.bmp"};

class BmpPixels : public testing::TestWithParam<const char*> {};

// The block keeps the file's own bits; shown through DibToImage they match ImageMagick.
TEST_P(BmpPixels, ShowAsTheReference)
{
    TPackedDib dib = LoadImageDib(FixturePath(GetParam()).c_str(), 1);
    ASSERT_NE(dib, nullptr) << ImageError;
    const QImage image = DibToImage({dib, DibBlockSize(dib)});
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(MaxChannelDifference(ImagePixels(image), ReadPnm(FixturePath(std::string(GetParam()) + ".ppm"))), 0);
    FreeImageDib(dib);
}

INSTANTIATE_TEST_SUITE_P(Files, BmpPixels, testing::ValuesIn(kBmpFiles));

TEST(BmpReader, RunLengthBitsStayCompressedAsStored)
{
    const auto file = ReadFileBytes(FixturePath("tool_rle8.bmp"));
    TPackedDib dib = LoadImageDib(FixturePath("tool_rle8.bmp").c_str(), 1);
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(DibCompression(dib), 1u);
    // Offsets count from the start of the file: the info header begins at 14, so its image size
    // field, 20 bytes in, is at 34. The offset of the bits is at 10 in the file header.
    const std::uint32_t sizeImage = file[34] | (file[35] << 8) | (file[36] << 16) | (file[37] << 24);
    const std::uint32_t offBits = file[10] | (file[11] << 8) | (file[12] << 16) | (file[13] << 24);
    // An 8-bit table slot is 256 entries of 4 bytes, 1024 in all; the compressed bits follow at
    // their stored length.
    ASSERT_EQ(DibBlockSize(dib), 40 + 1024 + sizeImage);
    EXPECT_EQ(std::memcmp(dib, file.data() + 14, 40), 0);
    EXPECT_EQ(std::memcmp(dib + 40 + 1024, file.data() + offBits, sizeImage), 0);
    FreeImageDib(dib);
}

// The two headers take 14 + 40 = 54 bytes. Fields not set here stay 0, compression among them, so
// pixels must be uncompressed rows, already padded to four bytes and, for a positive height,
// bottom row first.
std::vector<std::uint8_t> BmpFile(int width, int height, int bits, std::uint32_t clrUsed,
                                  const std::vector<std::uint8_t>& table, const std::vector<std::uint8_t>& pixels)
{
    std::vector<std::uint8_t> f(54);
    const auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            f[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    f[0] = 'B';
    f[1] = 'M';
    put32(10, static_cast<std::uint32_t>(54 + table.size()));
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(width));
    put32(22, static_cast<std::uint32_t>(height));
    f[26] = 1;
    f[28] = static_cast<std::uint8_t>(bits);
    put32(34, static_cast<std::uint32_t>(pixels.size()));
    put32(46, clrUsed);
    f.insert(f.end(), table.begin(), table.end());
    f.insert(f.end(), pixels.begin(), pixels.end());
    put32(2, static_cast<std::uint32_t>(f.size()));
    return f;
}

TEST(BmpReader, ShortTableStillFillsTheWholeSlotAndShowsItsOwnEntries)
{
    // 8 bits with only 16 table entries (biClrUsed 16): the slot takes 1024 bytes after the
    // header, the bits still come from bfOffBits, and the display uses the 16 entries.
    std::vector<std::uint8_t> table;
    for (int i = 0; i < 16; ++i)
        table.insert(table.end(), {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(16 * i), 200, 0});
    std::vector<std::uint8_t> pixels(32 * 32);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<std::uint8_t>(i % 16);
    const auto file = BmpFile(32, 32, 8, 16, table, pixels);
    TPackedDib dib = LoadImageDibFromBytes(file, ".bmp");
    ASSERT_NE(dib, nullptr);
    ASSERT_EQ(DibBlockSize(dib), 40u + 1024 + 1024);
    // The table is only 64 bytes, so the other 960 bytes of the slot hold what follows it in the
    // file, the first pixels.
    EXPECT_EQ(std::memcmp(dib + 40, file.data() + 54, 1024), 0);
    EXPECT_EQ(std::memcmp(dib + 40 + 1024, pixels.data(), 1024), 0);
    const QImage image = DibToImage({dib, DibBlockSize(dib)});
    ASSERT_FALSE(image.isNull());
    // Row 31 is stored first, and its pixel 5 has index 5. That entry is blue 5, green 80, red
    // 200.
    EXPECT_EQ(image.pixel(5, 31), qRgb(200, 80, 5));
    FreeImageDib(dib);
}

TEST(BmpReader, ThirtyTwoBitsHaveNoTable)
{
    const std::vector<std::uint8_t> pixels = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 0};
    TPackedDib dib = LoadImageDibFromBytes(BmpFile(2, 2, 32, 0, {}, pixels), ".bmp");
    ASSERT_NE(dib, nullptr);
    ASSERT_EQ(DibBlockSize(dib), 40u + 16);
    const QImage image = DibToImage({dib, DibBlockSize(dib)});
    ASSERT_FALSE(image.isNull());
    // The first stored pixel is the lower left one, with blue, green and red in that order; the
    // last stored is the upper right.
    EXPECT_EQ(image.pixel(0, 1), qRgb(3, 2, 1));
    EXPECT_EQ(image.pixel(1, 0), qRgb(12, 11, 10));
    FreeImageDib(dib);
}

}  // namespace
