#include "ImageLoader_p.h"
#include "ImageTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

namespace {

struct TJpegCase {
    const char* File;
    int Bits;
    int Tolerance;
};

// Grey goes through the one-pass quantizer, whose 256 levels may sit one step from the true grey.
const TJpegCase kJpegCases[] = {
    {"tool_color.jpg", 24, 0}, {"tool_h1v1.jpg", 24, 0}, {"tool_restart.jpg", 24, 0},
    {"tool_big.jpg", 24, 0},   {"tool_grey.jpg", 8, 1},
};

class JpegPixels : public testing::TestWithParam<TJpegCase> {};

// djpeg with the same integer slow DCT is the reference: the pixels must be identical.
TEST_P(JpegPixels, MatchDjpeg)
{
    const TJpegCase& c = GetParam();
    TPackedDib dib = LoadImageDib(FixturePath(c.File).c_str(), 1);
    ASSERT_NE(dib, nullptr) << ImageError;
    EXPECT_EQ(DibBits(dib), c.Bits);
    const int difference = MaxChannelDifference(DibPixels(dib), ReadPnm(FixturePath(std::string(c.File) + ".ppm")));
    EXPECT_GE(difference, 0);
    EXPECT_LE(difference, c.Tolerance);
    FreeImageDib(dib);
}

INSTANTIATE_TEST_SUITE_P(Files, JpegPixels, testing::ValuesIn(kJpegCases));

TEST(JpegReader, GreyGivesABlackToWhiteTableAndColourAfterItTrueColour)
{
    TPackedDib grey = LoadImageDib(FixturePath("tool_grey.jpg").c_str(), 1);
    ASSERT_NE(grey, nullptr);
    ASSERT_EQ(DibBits(grey), 8);
    EXPECT_EQ(DibClrUsed(grey), 256u);
    for (int i = 0; i < 256; ++i) {
        const std::uint8_t* e = grey + 40 + 4 * i;
        EXPECT_TRUE(e[0] == i && e[1] == i && e[2] == i && e[3] == 0) << i;
    }
    FreeImageDib(grey);
    TPackedDib colour = LoadImageDib(FixturePath("tool_color.jpg").c_str(), 1);
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(DibBits(colour), 24);
    EXPECT_EQ(DibClrUsed(colour), 0u);
    FreeImageDib(colour);
}

TEST(JpegReader, OptionsForEightBitAndGreyOutput)
{
    JpegTo8Bit = true;
    TPackedDib quantized = LoadImageDib(FixturePath("tool_color.jpg").c_str(), 1);
    JpegTo8Bit = false;
    ASSERT_NE(quantized, nullptr);
    EXPECT_EQ(DibBits(quantized), 8);
    // Quantized colours stay near the true ones.
    const TRgbImage reference = ReadPnm(FixturePath("tool_color.jpg.ppm"));
    const int difference = MaxChannelDifference(DibPixels(quantized), reference);
    EXPECT_GE(difference, 0);
    EXPECT_LT(difference, 80);
    FreeImageDib(quantized);
    ForceGrayscale = true;
    TPackedDib grey = LoadImageDib(FixturePath("tool_color.jpg").c_str(), 1);
    ForceGrayscale = false;
    ASSERT_NE(grey, nullptr);
    EXPECT_EQ(DibBits(grey), 8);
    EXPECT_EQ(grey[40 + 4 * 200], 200);
    FreeImageDib(grey);
}

TEST(JpegReader, TruncatedFileAsksOnceAndOkKeepsThePicture)
{
    std::vector<std::pair<std::string, std::string>> asked;
    SetJpegWarningHook([&](const std::string& text, const std::string& caption) {
        asked.emplace_back(text, caption);
        return true;
    });
    TPackedDib dib = LoadImageDib(FixturePath("tool_truncated.jpg").c_str(), 1);
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(ImageError, ieNone);
    ASSERT_EQ(asked.size(), 1u) << "only the first warning of an image is shown";
    EXPECT_EQ(asked[0].first, "Premature end of JPEG file");
    EXPECT_EQ(asked[0].second, "Kovalith.dll - JPEG-Warnung");
    // The library fills the missing part; djpeg, going on after the same warning, agrees.
    EXPECT_EQ(MaxChannelDifference(DibPixels(dib), ReadPnm(FixturePath("tool_truncated.jpg.ppm"))), 0);
    FreeImageDib(dib);

    SetJpegWarningHook([&](const std::string&, const std::string&) { return false; });
    EXPECT_EQ(LoadImageDib(FixturePath("tool_truncated.jpg").c_str(), 1), nullptr);
    EXPECT_EQ(ImageError, ieCancelled);
    SetJpegWarningHook({});
}

TEST(JpegReader, LoadStartedFromTheWarningFailsCleanlyAndTheFirstGoesOn)
{
    TImageError inner = ieNone;
    TPackedDib innerDib = nullptr;
    SetJpegWarningHook([&](const std::string&, const std::string&) {
        // A repaint while the box is open asks for another picture.
        innerDib = LoadImageDib(FixturePath("tool_256.gif").c_str(), 1);
        inner = ImageError;
        return true;
    });
    TPackedDib dib = LoadImageDib(FixturePath("tool_truncated.jpg").c_str(), 1);
    SetJpegWarningHook({});
    EXPECT_EQ(innerDib, nullptr);
    EXPECT_EQ(inner, ieCancelled);
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(ImageError, ieNone);
    FreeImageDib(dib);
    // And the loader works as before.
    TPackedDib later = LoadImageDib(FixturePath("tool_256.gif").c_str(), 1);
    EXPECT_NE(later, nullptr);
    FreeImageDib(later);
}

TEST(JpegReader, MessagesMapByName)
{
    struct {
        int Message;
        TImageError Code;
    } rows[] = {
        {JTRC_16BIT_TABLES, ieCancelled},
        {JTRC_SOF, ieCancelled},
        {JWRN_JPEG_EOF, ieCancelled},
        {JWRN_TOO_MUCH_DATA, ieCancelled},
        {JWRN_HUFF_BAD_CODE, ieCancelled},
        {JERR_OUT_OF_MEMORY, ieNoMemory},
        {JERR_BAD_VIRTUAL_ACCESS, ieNoMemory},
        {JERR_VIRTUAL_BUG, ieNoMemory},
        {JERR_MISMATCHED_QUANT_TABLE, ieBadFormat},
        {JERR_FILE_READ, ieRead},
        {JERR_INPUT_EMPTY, ieRead},
        {JERR_SOF_NO_SOS, ieRead},
        {JERR_HUFF_CLEN_OVERFLOW, ieRead},
        {JERR_BAD_LENGTH, ieRead},
        {JERR_FILE_WRITE, ieWrite},
        {JERR_ARITH_NOTIMPL, ieUnsupported},
        {JERR_NOT_COMPILED, ieUnsupported},
        {JERR_NO_SOI, ieUnsupported},
        {JERR_WIDTH_OVERFLOW, ieUnsupported},
        {JERR_INPUT_EOF, iePrematureEnd},
        {JMSG_NOMESSAGE, ieJpegOther},
        {JERR_BAD_STATE, ieJpegOther},
        {JMSG_COPYRIGHT, ieJpegOther},
        {JMSG_LASTMSGCODE + 5, ieJpegOther},
    };
    for (const auto& row : rows)
        EXPECT_EQ(JpegErrorToCode(row.Message), row.Code) << row.Message;
}

TEST(JpegReader, CorruptDataIsAWarningOrACode)
{
    // Damage the entropy-coded data in many places; each load ends in a bitmap or a code.
    auto bytes = ReadFileBytes(FixturePath("tool_color.jpg"));
    SetJpegWarningHook([](const std::string&, const std::string&) { return true; });
    for (std::size_t at = 2; at < bytes.size(); at += 97) {
        auto damaged = bytes;
        damaged[at] ^= 0x5A;
        TPackedDib dib = LoadImageDibFromBytes(damaged, ".jpg");
        EXPECT_TRUE(dib != nullptr || ImageError != ieNone) << at;
        FreeImageDib(dib);
    }
    SetJpegWarningHook({});
}

}  // namespace
