#include "ImageLoader_p.h"
#include "ImageTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <vector>

#include <jpeglib.h>
// jerror.h lists the arithmetic-coding messages only after jpeglib.h's configuration.
#include <jerror.h>

namespace {

// One fixture with what its load must give. The reference picture has no field: its path is File
// with ".ppm" added.
struct TJpegCase {
    const char* File;
    int Bits;
    // Largest difference allowed in one channel of one pixel; 0 demands identical pixels.
    int Tolerance;
};

// Grey goes through the one-pass quantizer, whose 256 levels may sit one step from the true grey.
const TJpegCase kJpegCases[] = {
    {"tool_color.jpg", 24, 0},
    {"tool_h1v1.jpg", 24, 0},
    {"tool_restart.jpg", 24, 0},
    {"tool_big.jpg", 24, 0},
    {"tool_grey.jpg", 8, 1},
    // Four components: YCCK and plain CMYK under Adobe's marker, and CMYK without it (its
    // reference made from ImageMagick's inks, as djpeg inverts every CMYK file).
    {"tool_cmyk.jpg", 24, 0},
    {"tool_cmyk_plain.jpg", 24, 0},
    {"tool_cmyk_nomarker.jpg", 24, 0},
};

// Holds no state of its own; the suite instantiated below runs the test once for each row of
// kJpegCases.
class JpegPixels : public testing::TestWithParam<TJpegCase> {};

// djpeg with the same integer slow DCT is the reference: the pixels must be identical.
TEST_P(JpegPixels, MatchDjpeg)
{
    const TJpegCase& c = GetParam();
    TPackedDib dib = LoadImageDib(FixturePath(c.File).c_str(), 1);
    // Stops here on a failed load, since the checks below read the block's header; the streamed
    // code tells why the load failed.
    ASSERT_NE(dib, nullptr) << ImageError;
    EXPECT_EQ(DibBits(dib), c.Bits);
    const int difference = MaxChannelDifference(DibPixels(dib), ReadPnm(FixturePath(std::string(c.File) + ".ppm")));
    // MaxChannelDifference gives -1 when the sizes differ, which the upper bound alone would
    // accept.
    EXPECT_GE(difference, 0);
    EXPECT_LE(difference, c.Tolerance);
    FreeImageDib(dib);
}

// A new fixture needs only a row in kJpegCases and its .ppm file beside it.
INSTANTIATE_TEST_SUITE_P(Files, JpegPixels, testing::ValuesIn(kJpegCases));

// ImageMagick converts the inks of Adobe's files to colours on its own; the reader's colours
// stay within a step of its.
TEST(JpegReader, AdobeCmykAndYcckMatchImageMagick)
{
    for (const char* name : {"tool_cmyk.jpg", "tool_cmyk_plain.jpg"}) {
        SCOPED_TRACE(name);
        TPackedDib dib = LoadImageDib(FixturePath(name).c_str(), 1);
        ASSERT_NE(dib, nullptr) << ImageError;
        const int difference =
            MaxChannelDifference(DibPixels(dib), ReadPnm(FixturePath(std::string(name) + ".im.ppm")));
        EXPECT_GE(difference, 0);
        EXPECT_LE(difference, 1);
        FreeImageDib(dib);
    }
}

// The colour file is loaded straight after the grey one because the loader keeps its depth and
// colour count in shared state: 8 bits or 256 colours left over from the first load would show in
// the second header.
TEST(JpegReader, GreyGivesABlackToWhiteTableAndColourAfterItTrueColour)
{
    TPackedDib grey = LoadImageDib(FixturePath("tool_grey.jpg").c_str(), 1);
    ASSERT_NE(grey, nullptr);
    ASSERT_EQ(DibBits(grey), 8);
    EXPECT_EQ(DibClrUsed(grey), 256u);
    for (int i = 0; i < 256; ++i) {
        // The table follows the 40-byte header with four bytes an entry, so entry 200 starts at
        // byte 840. Blue, green and red all equal the index, and the fourth byte stays zero.
        const std::uint8_t* e = grey + 40 + 4 * i;
        EXPECT_TRUE(e[0] == i && e[1] == i && e[2] == i && e[3] == 0) << i;
    }
    FreeImageDib(grey);
    TPackedDib colour = LoadImageDib(FixturePath("tool_color.jpg").c_str(), 1);
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(DibBits(colour), 24);
    // At 24 bits the decoder sets the colour count to 0, so the pixels follow the header directly.
    EXPECT_EQ(DibClrUsed(colour), 0u);
    FreeImageDib(colour);
}

TEST(JpegReader, OptionsForEightBitAndGreyOutput)
{
    // The option is read while the file is decoded. It is cleared right after the load and before
    // the first assertion, so a failing ASSERT cannot leave it on for later tests.
    JpegTo8Bit = true;
    TPackedDib quantized = LoadImageDib(FixturePath("tool_color.jpg").c_str(), 1);
    JpegTo8Bit = false;
    ASSERT_NE(quantized, nullptr);
    EXPECT_EQ(DibBits(quantized), 8);
    // Quantized colours stay near the true ones.
    const TRgbImage reference = ReadPnm(FixturePath("tool_color.jpg.ppm"));
    const int difference = MaxChannelDifference(DibPixels(quantized), reference);
    EXPECT_GE(difference, 0);
    // A loose bound, because 256 colours have to stand for all those of the picture; an exact
    // match cannot be expected.
    EXPECT_LT(difference, 80);
    FreeImageDib(quantized);
    // Grey output alone is enough for an 8-bit bitmap: JpegDecode takes that branch for either
    // option, and JpegTo8Bit is off again here.
    ForceGrayscale = true;
    TPackedDib grey = LoadImageDib(FixturePath("tool_color.jpg").c_str(), 1);
    ForceGrayscale = false;
    ASSERT_NE(grey, nullptr);
    EXPECT_EQ(DibBits(grey), 8);
    // Byte 840 is the blue value of entry 200. For grey output the table is filled from the index
    // itself, not from the quantizer's colour map.
    EXPECT_EQ(grey[40 + 4 * 200], 200);
    FreeImageDib(grey);
}

TEST(JpegReader, TruncatedFileAsksOnceAndOkKeepsThePicture)
{
    std::vector<std::pair<std::string, std::string>> asked;
    // Answering true lets JpegOutputMessage return, so the library goes on with the end marker
    // that JpegFillInputBuffer makes up. The strings are copied because the references are good
    // only during the call.
    SetJpegWarningHook([&](const std::string& text, const std::string& caption) {
        asked.emplace_back(text, caption);
        return true;
    });
    TPackedDib dib = LoadImageDib(FixturePath("tool_truncated.jpg").c_str(), 1);
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(ImageError, ieNone);
    // At its default trace level the library passes on a warning only while its count of warnings
    // is still zero, so further ones in the same image never reach the hook.
    ASSERT_EQ(asked.size(), 1u) << "only the first warning of an image is shown";
    EXPECT_EQ(asked[0].first, "Premature end of JPEG file");
    EXPECT_EQ(asked[0].second, "Kovalith.dll - JPEG-Warnung");
    // The library fills the missing part; djpeg, going on after the same warning, agrees.
    EXPECT_EQ(MaxChannelDifference(DibPixels(dib), ReadPnm(FixturePath("tool_truncated.jpg.ppm"))), 0);
    FreeImageDib(dib);

    // Answering false makes JpegOutputMessage jump out through JpegErrorExit. The end-of-file
    // warning maps to ieCancelled, and that becomes the result of the load.
    SetJpegWarningHook([&](const std::string&, const std::string&) { return false; });
    EXPECT_EQ(LoadImageDib(FixturePath("tool_truncated.jpg").c_str(), 1), nullptr);
    EXPECT_EQ(ImageError, ieCancelled);
    // An empty hook counts as consent in AskWarningHook, so later tests decode past warnings
    // without being asked.
    SetJpegWarningHook({});
}

// The decoder and the load each have a single static state, so a load begun inside the hook would
// overwrite the one waiting for the answer. The inner call must therefore be refused without
// touching the outer one.
TEST(JpegReader, LoadStartedFromTheWarningFailsCleanlyAndTheFirstGoesOn)
{
    TImageError inner = ieNone;
    TPackedDib innerDib = nullptr;
    SetJpegWarningHook([&](const std::string&, const std::string&) {
        // A repaint while the box is open asks for another picture.
        innerDib = LoadImageDib(FixturePath("tool_256.gif").c_str(), 1);
        // Copied at once, because the outer load sets ImageError again when it ends.
        inner = ImageError;
        return true;
    });
    TPackedDib dib = LoadImageDib(FixturePath("tool_truncated.jpg").c_str(), 1);
    SetJpegWarningHook({});
    EXPECT_EQ(innerDib, nullptr);
    EXPECT_EQ(inner, ieCancelled);
    ASSERT_NE(dib, nullptr);
    // The inner refusal must not show through as the result of the outer load.
    EXPECT_EQ(ImageError, ieNone);
    FreeImageDib(dib);
    // And the loader works as before.
    TPackedDib later = LoadImageDib(FixturePath("tool_256.gif").c_str(), 1);
    // The refusal must also leave nothing behind that blocks the next ordinary load.
    EXPECT_NE(later, nullptr);
    FreeImageDib(later);
}

// Every message of the library's jerror.h, by name, with the code the loader gives it. The
// codes follow the version 6a message table; this library numbers its messages differently
// (from "Input file read error" on one higher), so only the names carry over. Messages that
// table lacks: the warnings and traces give 128 like the others, the two data errors 134, the
// errors added after it 255.
const struct TJpegMessageRow {
    int Message;
    // Warnings and traces carry ieCancelled because such a message ends a load only when the hook
    // refuses it.
    TImageError Code;
} kJpegMessageRows[] = {
    {JMSG_NOMESSAGE, ieJpegOther},
    {JERR_ARITH_NOTIMPL, ieUnsupported},
    {JERR_BAD_ALIGN_TYPE, ieJpegOther},
    {JERR_BAD_ALLOC_CHUNK, ieJpegOther},
    {JERR_BAD_BUFFER_MODE, ieJpegOther},
    {JERR_BAD_COMPONENT_ID, ieRead},
    {JERR_BAD_DCT_COEF, ieRead},
    {JERR_BAD_DCTSIZE, ieJpegOther},
    {JERR_BAD_HUFF_TABLE, ieRead},
    {JERR_BAD_IN_COLORSPACE, ieJpegOther},
    {JERR_BAD_J_COLORSPACE, ieJpegOther},
    {JERR_BAD_LENGTH, ieRead},
    {JERR_BAD_LIB_VERSION, ieJpegOther},
    {JERR_BAD_MCU_SIZE, ieRead},
    {JERR_BAD_POOL_ID, ieJpegOther},
    {JERR_BAD_PRECISION, ieRead},
    {JERR_BAD_PROGRESSION, ieRead},
    {JERR_BAD_PROG_SCRIPT, ieRead},
    {JERR_BAD_SAMPLING, ieRead},
    {JERR_BAD_SCAN_SCRIPT, ieRead},
    {JERR_BAD_STATE, ieRead},
    {JERR_BAD_STRUCT_SIZE, ieJpegOther},
    {JERR_BAD_VIRTUAL_ACCESS, ieNoMemory},
    {JERR_BUFFER_SIZE, ieJpegOther},
    {JERR_CANT_SUSPEND, ieJpegOther},
    {JERR_CCIR601_NOTIMPL, ieUnsupported},
    {JERR_COMPONENT_COUNT, ieRead},
    {JERR_CONVERSION_NOTIMPL, ieRead},
    {JERR_DAC_INDEX, ieRead},
    {JERR_DAC_VALUE, ieRead},
    {JERR_DHT_INDEX, ieRead},
    {JERR_DQT_INDEX, ieRead},
    {JERR_EMPTY_IMAGE, ieRead},
    {JERR_EMS_READ, ieJpegOther},
    {JERR_EMS_WRITE, ieJpegOther},
    {JERR_EOI_EXPECTED, ieRead},
    {JERR_FILE_READ, ieRead},
    {JERR_FILE_WRITE, ieWrite},
    {JERR_FRACT_SAMPLE_NOTIMPL, ieUnsupported},
    {JERR_HUFF_CLEN_OVERFLOW, ieRead},
    {JERR_HUFF_MISSING_CODE, ieRead},
    {JERR_IMAGE_TOO_BIG, ieUnsupported},
    {JERR_INPUT_EMPTY, ieRead},
    {JERR_INPUT_EOF, iePrematureEnd},
    {JERR_MISMATCHED_QUANT_TABLE, ieBadFormat},
    {JERR_MISSING_DATA, ieRead},
    {JERR_MODE_CHANGE, ieRead},
    {JERR_NOTIMPL, ieUnsupported},
    {JERR_NOT_COMPILED, ieUnsupported},
    {JERR_NO_BACKING_STORE, ieUnsupported},
    {JERR_NO_HUFF_TABLE, ieUnsupported},
    {JERR_NO_IMAGE, ieUnsupported},
    {JERR_NO_QUANT_TABLE, ieUnsupported},
    {JERR_NO_SOI, ieUnsupported},
    {JERR_OUT_OF_MEMORY, ieNoMemory},
    {JERR_QUANT_COMPONENTS, ieRead},
    {JERR_QUANT_FEW_COLORS, ieJpegOther},
    {JERR_QUANT_MANY_COLORS, ieJpegOther},
    {JERR_SOF_DUPLICATE, ieRead},
    {JERR_SOF_NO_SOS, ieRead},
    {JERR_SOF_UNSUPPORTED, ieRead},
    {JERR_SOI_DUPLICATE, ieRead},
    {JERR_SOS_NO_SOF, ieRead},
    {JERR_TFILE_CREATE, ieJpegOther},
    {JERR_TFILE_READ, ieJpegOther},
    {JERR_TFILE_SEEK, ieJpegOther},
    {JERR_TFILE_WRITE, ieJpegOther},
    {JERR_TOO_LITTLE_DATA, ieRead},
    {JERR_UNKNOWN_MARKER, ieRead},
    {JERR_VIRTUAL_BUG, ieNoMemory},
    {JERR_WIDTH_OVERFLOW, ieUnsupported},
    {JERR_XMS_READ, ieJpegOther},
    {JERR_XMS_WRITE, ieJpegOther},
    {JMSG_COPYRIGHT, ieJpegOther},
    {JMSG_VERSION, ieJpegOther},
    {JTRC_16BIT_TABLES, ieCancelled},
    {JTRC_ADOBE, ieCancelled},
    {JTRC_APP0, ieCancelled},
    {JTRC_APP14, ieCancelled},
    {JTRC_DAC, ieCancelled},
    {JTRC_DHT, ieCancelled},
    {JTRC_DQT, ieCancelled},
    {JTRC_DRI, ieCancelled},
    {JTRC_EMS_CLOSE, ieCancelled},
    {JTRC_EMS_OPEN, ieCancelled},
    {JTRC_EOI, ieCancelled},
    {JTRC_HUFFBITS, ieCancelled},
    {JTRC_JFIF, ieCancelled},
    {JTRC_JFIF_BADTHUMBNAILSIZE, ieCancelled},
    {JTRC_JFIF_EXTENSION, ieCancelled},
    {JTRC_JFIF_THUMBNAIL, ieCancelled},
    {JTRC_MISC_MARKER, ieCancelled},
    {JTRC_PARMLESS_MARKER, ieCancelled},
    {JTRC_QUANTVALS, ieCancelled},
    {JTRC_QUANT_3_NCOLORS, ieCancelled},
    {JTRC_QUANT_NCOLORS, ieCancelled},
    {JTRC_QUANT_SELECTED, ieCancelled},
    {JTRC_RECOVERY_ACTION, ieCancelled},
    {JTRC_RST, ieCancelled},
    {JTRC_SMOOTH_NOTIMPL, ieCancelled},
    {JTRC_SOF, ieCancelled},
    {JTRC_SOF_COMPONENT, ieCancelled},
    {JTRC_SOI, ieCancelled},
    {JTRC_SOS, ieCancelled},
    {JTRC_SOS_COMPONENT, ieCancelled},
    {JTRC_SOS_PARAMS, ieCancelled},
    {JTRC_TFILE_CLOSE, ieCancelled},
    {JTRC_TFILE_OPEN, ieCancelled},
    {JTRC_THUMB_JPEG, ieCancelled},
    {JTRC_THUMB_PALETTE, ieCancelled},
    {JTRC_THUMB_RGB, ieCancelled},
    {JTRC_UNKNOWN_IDS, ieCancelled},
    {JTRC_XMS_CLOSE, ieCancelled},
    {JTRC_XMS_OPEN, ieCancelled},
    {JWRN_ADOBE_XFORM, ieCancelled},
    {JWRN_BOGUS_PROGRESSION, ieCancelled},
    {JWRN_EXTRANEOUS_DATA, ieCancelled},
    {JWRN_HIT_MARKER, ieCancelled},
    {JWRN_HUFF_BAD_CODE, ieCancelled},
    {JWRN_JFIF_MAJOR, ieCancelled},
    {JWRN_JPEG_EOF, ieCancelled},
    {JWRN_MUST_RESYNC, ieCancelled},
    {JWRN_NOT_SEQUENTIAL, ieCancelled},
    {JWRN_TOO_MUCH_DATA, ieCancelled},
    {JERR_BAD_CROP_SPEC, ieJpegOther},
    {JERR_NO_ARITH_TABLE, ieJpegOther},
    {JWRN_ARITH_BAD_CODE, ieCancelled},
    {JWRN_BOGUS_ICC, ieCancelled},
    {JERR_BAD_DROP_SAMPLING, ieJpegOther},
};

// Guards against a library whose jerror.h has gained or lost messages as well as against a wrong
// mapping: the first part proves the table complete, the second checks each row.
TEST(JpegReader, EveryLibraryMessageMapsByName)
{
    // The table names every message this jerror.h defines, each once.
    std::vector<int> listed;
    for (const TJpegMessageRow& row : kJpegMessageRows)
        listed.push_back(row.Message);
    // The rows are not in numeric order in every build of the library, so they are sorted before
    // the comparison.
    std::sort(listed.begin(), listed.end());
    // JMSG_LASTMSGCODE is one past the last message, and the codes count up from 0 without gaps.
    // Comparing with 0, 1, 2 and so on finds both faults: a missing message leaves a gap, and a
    // repeated one gives 0, 1, 1.
    std::vector<int> all(JMSG_LASTMSGCODE);
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(listed, all);

    for (const TJpegMessageRow& row : kJpegMessageRows)
        EXPECT_EQ(JpegErrorToCode(row.Message), row.Code) << row.Message;
    // Numbers past the table, and ones no message has.
    EXPECT_EQ(JpegErrorToCode(JMSG_LASTMSGCODE), ieJpegOther);
    EXPECT_EQ(JpegErrorToCode(JMSG_LASTMSGCODE + 5), ieJpegOther);
    // A negative number lies below the range of traces and warnings and matches no case, so it
    // ends in the default.
    EXPECT_EQ(JpegErrorToCode(-1), ieJpegOther);
}

// A few hundred bytes that claim 16000 x 16000 pixels: refused by the size cap before any
// decoding, so no warning box asks about data the file never had.
TEST(JpegReader, AFrameBeyondTheSizeCapIsRefusedBeforeDecoding)
{
    int warnings = 0;
    SetJpegWarningHook([&warnings](const std::string&, const std::string&) {
        ++warnings;
        return true;
    });
    // At 24 bits this frame would need 16000 rows of 48000 bytes, 768,000,000 bytes in all.
    TPackedDib dib = LoadImageDib(FixturePath("huge_frame.jpg").c_str(), 1);
    EXPECT_EQ(dib, nullptr);
    // This code shows that the size check refused the file; a layout the reader does not take
    // would give ieUnsupported.
    EXPECT_EQ(ImageError, ieNoMemory);
    EXPECT_EQ(warnings, 0);
    FreeImageDib(dib);
    SetJpegWarningHook({});
}

// Asserts no particular outcome for a damaged byte, only that a load never returns null while
// ImageError says ieNone.
TEST(JpegReader, CorruptDataIsAWarningOrACode)
{
    // Damage the entropy-coded data in many places; each load ends in a bitmap or a code.
    auto bytes = ReadFileBytes(FixturePath("tool_color.jpg"));
    SetJpegWarningHook([](const std::string&, const std::string&) { return true; });
    // Starting at 2 keeps the two-byte start marker whole, so the file still passes as a JPEG. The
    // step of 97 then lands on offsets 2, 99, 196 and so on, in the header segments as well as in
    // the picture data.
    for (std::size_t at = 2; at < bytes.size(); at += 97) {
        auto damaged = bytes;
        // XOR with a nonzero value always changes the byte, for example 0xFF into 0xA5. Each round
        // damages one byte of a fresh copy, so a failure points to a single offset.
        damaged[at] ^= 0x5A;
        TPackedDib dib = LoadImageDibFromBytes(damaged, ".jpg");
        EXPECT_TRUE(dib != nullptr || ImageError != ieNone) << at;
        FreeImageDib(dib);
    }
    SetJpegWarningHook({});
}

}  // namespace
