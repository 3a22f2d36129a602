/*
 * Exercises the loader from outside: each test hands it a file, a byte buffer or a byte source,
 * then compares the returned block with the code left in ImageError. Inputs are fixtures on disk,
 * files built byte by byte in the test temp directory, and prefixes or header-only stubs kept in
 * memory. ImageError holds the last load's result, so it is read right after the load it belongs
 * to. The warning hook, the progress hook and the size cap are process-wide too, so a test that
 * sets one puts it back before it ends. A returned block belongs to the test and goes back through
 * FreeImageDib.
 */
#include "ImageLoader.h"
#include "ImageLoader_p.h"
#include "ImageTestSupport.h"
#include "MemoryByteSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>

namespace {

// One row of the refusal table, and the parameter of one BrokenFile test. File is a name relative
// to the fixture directory, and its extension chooses the reader.
struct TBrokenCase {
    const char* File;
    TImageError Code;
};

// Every broken or refused file and the code it must give; the files come from make_fixtures.py.
const TBrokenCase kBrokenCases[] = {
    {"broken_empty.bmp", ieRead},
    {"broken_empty.gif", ieRead},
    {"broken_empty.pcx", ieRead},
    {"broken_empty.tga", ieRead},
    {"broken_empty.jpg", ieRead},
    {"broken_short_header.bmp", ieRead},
    {"broken_os2_header.bmp", ieNotWindowsBitmap},
    {"broken_v5_header.bmp", ieNotWindowsBitmap},
    {"broken_not_bm.bmp", ieNotWindowsBitmap},
    {"broken_bits_short.bmp", ieRead},
    {"broken_table_short.bmp", ieRead},
    {"broken_huge_size.bmp", ieRead},
    {"broken_zero_image.bmp", ieBadFormat},
    {"broken_undersized_bits.bmp", ieBadFormat},
    {"broken_zero_height.bmp", ieBadFormat},
    {"broken_bfsize_too_large.bmp", ieRead},
    {"broken_lowercase.gif", ieBadFormat},
    {"broken_short_screen.gif", ieRead},
    {"broken_short_table.gif", ieRead},
    {"broken_ends_between_blocks.gif", ieRead},
    {"broken_ends_in_descriptor.gif", ieRead},
    {"broken_code_size_12.gif", ieRead},
    {"broken_code_size_1.gif", ieRead},
    {"broken_zero_height.gif", ieBadFormat},
    {"broken_huge.gif", ieNoMemory},
    {"broken_not_pcx.pcx", ieBadFormat},
    {"broken_short_header.pcx", ieRead},
    {"broken_bad_marker.pcx", ieBadFormat},
    {"broken_short_palette.pcx", ieRead},
    {"broken_narrow_lines.pcx", ieBadFormat},
    {"broken_zero_width.pcx", ieBadFormat},
    {"broken_odd_depth.pcx", ieUnsupported},
    {"broken_huge.pcx", ieNoMemory},
    {"broken_short_header.tga", ieRead},
    {"broken_colour_map.tga", ieBadFormat},
    {"broken_depth8.tga", ieBadFormat},
    {"broken_grey_type3.tga", ieBadFormat},
    {"broken_descriptor_bits.tga", ieBadFormat},
    {"broken_id_past_end.tga", ieRead},
    {"broken_zero_height.tga", ieBadFormat},
    {"broken_text.jpg", ieUnsupported},
    {"tool_progressive.jpg", ieUnsupported},
    {"tool_arith.jpg", ieUnsupported},
    {"tool_multiscan.jpg", ieUnsupported},
};

class BrokenFile : public testing::TestWithParam<TBrokenCase> {};

// Runs one table row through three routes: read on demand, read whole first, and handed over as
// bytes. All must agree on the code, so a reader may not depend on where its input comes from.
TEST_P(BrokenFile, GivesItsCodeAndNoBitmap)
{
    const TBrokenCase& c = GetParam();
    int warnings = 0;
    // Answers true, so a warning would let the decode go on; the refusal has to come from the
    // reader itself and not from a cancelled warning.
    SetJpegWarningHook([&](const std::string&, const std::string&) {
        ++warnings;
        return true;
    });
    for (const std::int32_t inMemory : {0, 1}) {
        SCOPED_TRACE(inMemory);
        TPackedDib dib = LoadImageDib(FixturePath(c.File).c_str(), inMemory);
        EXPECT_EQ(dib, nullptr);
        EXPECT_EQ(ImageError, c.Code);
        FreeImageDib(dib);
        // The same bytes handed over in memory.
        const auto bytes = ReadFileBytes(FixturePath(c.File));
        const std::string name = c.File;
        // The substring from the last dot keeps the dot, which LoadImageDibFromBytes expects:
        // broken_empty.bmp gives ".bmp".
        TPackedDib again = LoadImageDibFromBytes(bytes, name.substr(name.rfind('.')));
        EXPECT_EQ(again, nullptr);
        EXPECT_EQ(ImageError, c.Code);
    }
    EXPECT_EQ(warnings, 0) << "refusals never show the warning box";
    // The hook captures the local counter by reference, so it must be gone before this function
    // returns.
    SetJpegWarningHook({});
}

INSTANTIATE_TEST_SUITE_P(Files, BrokenFile, testing::ValuesIn(kBrokenCases),
                         [](const testing::TestParamInfo<TBrokenCase>& info) {
                             // GoogleTest accepts letters, digits and underscores in a parameter
                             // name and needs the names to be unique. broken_empty.gif becomes
                             // broken_empty_gif, and keeping the extension sets it apart from
                             // broken_empty_bmp.
                             std::string n = info.param.File;
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return n;
                         });

TEST(ImageLoader, ExtensionsByAsciiCaseWithTheDot)
{
    struct {
        const char* Ext;
        // The rows cover mixed case, a longer spelling, a missing dot, an empty string, a trailing
        // space and a byte outside ASCII. In the last one the escape ends before the g, which is
        // no hex digit, so the string is a dot, the byte C4 and "gif".
        TImageKind Kind;
    } rows[] = {{".bmp", ikBmp},    {".DIB", ikBmp}, {".Rle", ikBmp},      {".jpg", ikJpeg},       {".JPG", ikJpeg},
                {".tga", ikTga},    {".PCX", ikPcx}, {".gif", ikGif},      {".GiF", ikGif},        {".jpeg", ikUnknown},
                {"gif", ikUnknown}, {"", ikUnknown}, {".gif ", ikUnknown}, {".\xC4gif", ikUnknown}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Ext);
        EXPECT_EQ(ImageKindOfExtension(row.Ext), row.Kind);
        EXPECT_EQ(IsImageExtension(row.Ext), row.Kind != ikUnknown);
    }
}

TEST(ImageLoader, MissingFileIsNotFoundBeforeTheExtensionCounts)
{
    // An extension no reader handles would give 138 for an existing file; 136 here shows that the
    // lookup of the file comes first. An empty and a null name count as not found as well.
    EXPECT_EQ(LoadImageDib((TestTempDir() + "/missing.xyz").c_str(), 1), nullptr);
    EXPECT_EQ(ImageError, ieFileNotFound);
    EXPECT_EQ(LoadImageDib("", 1), nullptr);
    EXPECT_EQ(ImageError, ieFileNotFound);
    EXPECT_EQ(LoadImageDib(nullptr, 1), nullptr);
    EXPECT_EQ(ImageError, ieFileNotFound);
}

TEST(ImageLoader, ExtensionComesFromTheLastPathComponent)
{
    const std::string dir = TestTempDir() + "/photo.gif";
    std::filesystem::create_directories(dir);
    const auto gif = ReadFileBytes(FixturePath("tool_256.gif"));
    // The directory's own name ends in .gif, but the file in it has no dot, so it must be refused
    // even though its bytes are a valid GIF.
    WriteFileBytes(dir + "/noextension", gif);
    EXPECT_EQ(LoadImageDib((dir + "/noextension").c_str(), 1), nullptr);
    EXPECT_EQ(ImageError, ieUnsupported);
    // Same valid bytes again: the content does not rescue an extension outside the list, while the
    // upper-case .GIF below loads.
    WriteFileBytes(dir + "/photo.jpeg", gif);
    EXPECT_EQ(LoadImageDib((dir + "/photo.jpeg").c_str(), 1), nullptr);
    EXPECT_EQ(ImageError, ieUnsupported);
    WriteFileBytes(dir + "/PHOTO.GIF", gif);
    TPackedDib dib = LoadImageDib((dir + "/PHOTO.GIF").c_str(), 1);
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(ImageError, ieNone);
    FreeImageDib(dib);
}

TEST(ImageLoader, OnlyRegularFilesAreRead)
{
    const std::string dir = TestTempDir() + "/folder.gif";
    std::filesystem::create_directories(dir);
    // The directory exists and has a known extension, so neither 136 nor 138 applies; it fails at
    // opening.
    EXPECT_EQ(LoadImageDib(dir.c_str(), 1), nullptr);
    EXPECT_EQ(ImageError, ieOpenRead);
    const std::string fifo = TestTempDir() + "/pipe.gif";
    // mkfifo fails when the name already exists, so a pipe left by an interrupted run is removed
    // first. A plain blocking open of a pipe for reading waits for a writer, and this one has
    // none.
    std::filesystem::remove(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::int32_t inMemory : {0, 1}) {
        EXPECT_EQ(LoadImageDib(fifo.c_str(), inMemory), nullptr);  // must not block
        EXPECT_EQ(ImageError, ieOpenRead);
    }
    std::filesystem::remove(fifo);
}

TEST(ImageLoader, NoneIsHandledEverywhere)
{
    FreeImageDib(nullptr);
    EXPECT_EQ(GetDibDimensions(nullptr), 0u);
    EXPECT_EQ(DibBlockSize(nullptr), 0u);
}

// Both fields are chosen so that the cut shows: 70000 - 65536 = 4464 for the width, and -100 kept
// to 16 bits is 65436 for the height.
TEST(ImageLoader, DimensionsKeepTheLow16BitsOfEachField)
{
    // A 1-bit top-down bitmap, 70000 wide and 100 high.
    const std::uint32_t stride = (70000 + 31) / 32 * 4;
    // File header, info header, two colour entries, then the rows. The stride is 70031 / 32 = 2188
    // words of 4 bytes, 8752 bytes, so the rows take 875200 bytes and start at offset 62.
    std::vector<std::uint8_t> file(14 + 40 + 8 + stride * 100);
    const auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            file[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, static_cast<std::uint32_t>(file.size()));
    put32(10, 62);
    put32(14, 40);
    put32(18, 70000);
    // A negative height marks the rows as stored top-down.
    put32(22, static_cast<std::uint32_t>(-100));
    file[26] = 1;
    file[28] = 1;
    const std::string path = TestTempDir() + "/wide.bmp";
    WriteFileBytes(path, file);
    TPackedDib dib = LoadImageDib(path.c_str(), 1);
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(GetDibDimensions(dib), (65436u << 16) | 4464u);
    FreeImageDib(dib);
}

// The load state is global, so whatever the failed load left behind would show up in the next one.
TEST(ImageLoader, LoadAfterAFailedLoadWorks)
{
    EXPECT_EQ(LoadImageDib(FixturePath("broken_short_table.gif").c_str(), 1), nullptr);
    TPackedDib dib = LoadImageDib(FixturePath("tool_256.gif").c_str(), 1);
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(ImageError, ieNone);
    FreeImageDib(dib);
}

TEST(ImageLoader, FileAndMemoryReadsGiveTheSameBlock)
{
    for (const char* name : {"tool_256.gif", "tool_color.jpg", "tool_rgb.pcx", "tool_rle24.tga", "tool_rle8.bmp"}) {
        SCOPED_TRACE(name);
        TPackedDib direct = LoadImageDib(FixturePath(name).c_str(), 0);
        TPackedDib memory = LoadImageDib(FixturePath(name).c_str(), 1);
        const auto bytes = ReadFileBytes(FixturePath(name));
        const std::string n = name;
        TPackedDib given = LoadImageDibFromBytes(bytes, n.substr(n.rfind('.')));
        // The sizes and the contents are read through these pointers next, so a missing block has
        // to end the test here. The size checks below are fatal too, since memcmp takes its length
        // from the first block alone.
        ASSERT_TRUE(direct && memory && given);
        ASSERT_EQ(DibBlockSize(direct), DibBlockSize(memory));
        ASSERT_EQ(DibBlockSize(direct), DibBlockSize(given));
        EXPECT_EQ(std::memcmp(direct, memory, DibBlockSize(direct)), 0);
        EXPECT_EQ(std::memcmp(direct, given, DibBlockSize(direct)), 0);
        FreeImageDib(direct);
        FreeImageDib(memory);
        FreeImageDib(given);
    }
}

TEST(ImageLoader, ByteSourceReadsGiveTheFilesBlockInTheFilesChunks)
{
    for (const char* name : {"tool_big.gif", "tool_big.jpg", "tool_rgb.pcx", "tool_rgb24_big.tga", "tool_rle8.bmp"}) {
        for (const bool wholeFirst : {false, true}) {
            SCOPED_TRACE(std::string(name) + (wholeFirst ? " whole first" : " on demand"));
            const std::string n = name;
            const std::string extension = n.substr(n.rfind('.'));
            TPackedDib direct = LoadImageDib(FixturePath(name).c_str(), wholeFirst ? 1 : 0);
            TMemoryByteSource source(ReadFileBytes(FixturePath(name)));
            TPackedDib given = LoadImageDibFromSource(source.Source(), extension, wholeFirst);
            ASSERT_TRUE(direct && given);
            ASSERT_EQ(DibBlockSize(direct), DibBlockSize(given));
            EXPECT_EQ(std::memcmp(direct, given, DibBlockSize(direct)), 0);
            EXPECT_FALSE(source.askedNegative);
            // A source of more than 32768 bytes does not fit in two buffers of the minimum size,
            // so more than two reads show that it came in chunks.
            if (!wholeFirst && source.bytes.size() > 2 * kMinIoBufferSize) {
                EXPECT_GT(source.reads, 2);
            }
            FreeImageDib(direct);
            FreeImageDib(given);

            // Whatever reads first, its failure is the loader's read code.
            TMemoryByteSource failing(source.bytes);
            failing.failFromRead = 0;
            EXPECT_EQ(LoadImageDibFromSource(failing.Source(), extension, wholeFirst), nullptr);
            // Reading the whole source happens while it is being opened, so a failure there may
            // surface as either code.
            EXPECT_TRUE(ImageError == ieRead || ImageError == ieOpenRead) << ImageError;
        }
    }
}

TEST(ImageLoader, ByteSourceWithoutAReaderCannotBeOpened)
{
    EXPECT_EQ(LoadImageDibFromSource(TByteSource{10, {}}, ".gif"), nullptr);
    EXPECT_EQ(ImageError, ieOpenRead);
}

// ImageProgress is a plain function pointer and cannot carry captures, so the hook records its
// calls here.
std::vector<std::pair<int, int>> gProgress;
// How many calls are answered with 0 before the stop; a negative value lets the load run to its
// end.
int gStopAfter = -1;

std::int32_t RecordProgress(std::int32_t phase, std::int32_t percent)
{
    gProgress.emplace_back(phase, percent);
    // The current call is already counted. With gStopAfter at 1 the first call sees 1 > 1 and
    // answers 0, the second sees 2 > 1 and answers 0x101, whose low seven bits are 1.
    return gStopAfter >= 0 && static_cast<int>(gProgress.size()) > gStopAfter ? 0x101 : 0;
}

TEST(ImageLoader, ProgressHookReportsAndStops)
{
    ImageProgress = RecordProgress;
    for (const char* name : {"tool_big.gif", "tool_big.jpg", "tool_rgb.pcx", "tool_rgb24_big.tga"}) {
        SCOPED_TRACE(name);
        gProgress.clear();
        gStopAfter = -1;
        TPackedDib dib = LoadImageDib(FixturePath(name).c_str(), 1);
        ASSERT_NE(dib, nullptr);
        FreeImageDib(dib);
        ASSERT_FALSE(gProgress.empty());
        bool sawRows = false;
        for (const auto& [phase, percent] : gProgress) {
            EXPECT_TRUE(phase == 0 || phase == 1);
            EXPECT_GE(percent, 0);
            EXPECT_LE(percent, 100);
            sawRows = sawRows || phase == 1;
        }
        EXPECT_TRUE(sawRows);
        // The final report must be the finished rows, so a progress display ends at 100 percent.
        EXPECT_EQ(gProgress.back(), std::make_pair(1, 100));
        // A nonzero answer (only its low seven bits count) stops the load.
        gProgress.clear();
        gStopAfter = 1;
        EXPECT_EQ(LoadImageDib(FixturePath(name).c_str(), 1), nullptr);
        EXPECT_EQ(ImageError, ieCancelled);
    }
    // 0x80 has no low bits: it does not stop.
    ImageProgress = [](std::int32_t, std::int32_t) -> std::int32_t { return 0x80; };
    TPackedDib dib = LoadImageDib(FixturePath("tool_big.gif").c_str(), 1);
    EXPECT_NE(dib, nullptr);
    FreeImageDib(dib);
    // The hook would otherwise be called by the loads of later tests.
    ImageProgress = nullptr;
}

// Every reader, cut anywhere: a bitmap or a code, and a later load still works.
TEST(ImageLoader, TruncatedFilesGiveABitmapOrACode)
{
    SetJpegWarningHook([](const std::string&, const std::string&) { return true; });
    for (const char* name :
         {"tool_256.gif", "tool_interlaced.gif", "tool_color.jpg", "tool_grey.jpg", "tool_rgb.pcx", "tool_pal256.pcx",
          "planes4.pcx", "tool_rle24.tga", "rle16.tga", "tool_rle8.bmp", "rle4.bmp"}) {
        SCOPED_TRACE(name);
        const auto bytes = ReadFileBytes(FixturePath(name));
        const std::string n = name;
        const std::string ext = n.substr(n.rfind('.'));
        // The step is above a 23rd of the length, so there are at most 23 cuts, starting with the
        // empty prefix; 2300 bytes give steps of 101 and cuts from 0 to 2222. The added 1 keeps
        // the loop moving for files under 23 bytes.
        for (std::size_t cut = 0; cut < bytes.size(); cut += 1 + bytes.size() / 23) {
            const std::vector<std::uint8_t> prefix(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
            TPackedDib dib = LoadImageDibFromBytes(prefix, ext);
            if (dib) {
                // Block and code must agree: a block comes with 0, no block with a reason.
                EXPECT_EQ(ImageError, ieNone) << cut;
            } else {
                EXPECT_NE(ImageError, ieNone) << cut;
            }
            FreeImageDib(dib);
        }
    }
    SetJpegWarningHook({});
    TPackedDib dib = LoadImageDib(FixturePath("tool_256.gif").c_str(), 1);
    EXPECT_NE(dib, nullptr);
    FreeImageDib(dib);
}

TEST(ImageLoader, ImageOverTheSizeCapGivesNoMemory)
{
    const std::uint64_t cap = ImageSizeCap();
    // At 4 display bytes a pixel this allows 250 pixels, whatever depth the file has.
    SetImageSizeCap(1000);
    for (const char* name : {"tool_256.gif", "tool_color.jpg", "tool_rgb.pcx", "tool_rgb24.tga", "tool_rgb24.bmp"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(LoadImageDib(FixturePath(name).c_str(), 0), nullptr);
        EXPECT_EQ(ImageError, ieNoMemory);
    }
    // The checks in the loop are non-fatal, so this line is reached even when one fails.
    SetImageSizeCap(cap);
}

// A file of headers alone that claims width x height pixels, in the form of each reader: Targa
// 24 bits run-length, PCX 1 bit, GIF 1 bit, BMP 24 bits, and JPEG as a real small file whose
// frame header is made to claim the size. The Targa and PCX readers let pixel data end early,
// so such a file loads without its claimed pixels ever being touched.
std::vector<std::uint8_t> HeadersClaiming(const std::string& extension, std::uint16_t width, std::uint16_t height)
{
    std::vector<std::uint8_t> b;
    // Appends the low byte first, as Targa, PCX, GIF and BMP store their numbers.
    const auto u16 = [&b](std::uint32_t v) { b.insert(b.end(), {std::uint8_t(v), std::uint8_t(v >> 8)}); };
    const auto u32 = [&u16](std::uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
    if (extension == ".tga") {
        // Type 10 is run-length true colour. These 12 bytes end where the width field begins.
        b = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        u16(width), u16(height);
        b.insert(b.end(), {24, 0x20});
    } else if (extension == ".pcx") {
        b = {10, 5, 1, 1, 0, 0, 0, 0};
        // PCX stores the last column and row, both inclusive, hence the minus one.
        u16(width - 1u), u16(height - 1u);
        b.resize(65, 0);
        b.push_back(1);
        // Bytes per line, rounded up to an even count: 8065 pixels give 8080 / 16 * 2 = 1010.
        u16((width + 15u) / 16 * 2);
        b.resize(128, 0);
    } else if (extension == ".gif") {
        b = {'G', 'I', 'F', '8', '9', 'a'};
        u16(width), u16(height);
        b.insert(b.end(), {0x80, 0, 0, 0, 0, 0, 255, 255, 255, ','});
        u16(0), u16(0), u16(width), u16(height);
        // Code size 2 makes 4 the clear code and 5 the end code. Read from the low bit up in
        // threes, 4C 01 is 4, 1, 5: clear, one pixel of colour 1, end.
        b.insert(b.end(), {0, 2, 2, 0x4C, 0x01, 0, ';'});
    } else if (extension == ".bmp") {
        b = {'B', 'M'};
        u32(54 + 4), u32(0), u32(54), u32(40), u32(width), u32(height), u16(1), u16(24), u32(0), u32(4);
        b.resize(54 + 4, 0);
    } else if (extension == ".jpg") {
        b = ReadFileBytes(FixturePath("tool_color.jpg"));
        const std::uint8_t sof[] = {0xFF, 0xC0};
        const auto at = std::search(b.begin(), b.end(), std::begin(sof), std::end(sof)) - b.begin();
        EXPECT_LT(static_cast<std::size_t>(at), b.size());
        // After the marker come a two-byte length and one precision byte, so the height is at 5
        // and the width at 7, both high byte first.
        b[at + 5] = std::uint8_t(height >> 8), b[at + 6] = std::uint8_t(height);
        b[at + 7] = std::uint8_t(width >> 8), b[at + 8] = std::uint8_t(width);
    }
    return b;
}

// The one cap is 2^26 pixels: a 61-megapixel photo (9504 x 6336) loads, and 8065 x 8321,
// one pixel past the cap, gives 129 in every reader before anything is allocated.
TEST(ImageLoader, SizeCapTakesA61MegapixelPhotoAndRefusesAPixelMore)
{
    constexpr std::int64_t kCap = std::int64_t{1} << 26;
    EXPECT_TRUE(ImageWithinSizeCap(kCap, 1));
    EXPECT_FALSE(ImageWithinSizeCap(kCap + 1, 1));
    ASSERT_EQ(8065 * 8321, kCap + 1);
    struct TSize {
        std::uint16_t Width, Height;
    };
    // The first size is 60217344 pixels; the second is exactly 2^26, the largest area that still
    // loads.
    for (const TSize size : {TSize{9504, 6336}, TSize{8192, 8192}}) {
        for (const char* extension : {".tga", ".pcx"}) {
            SCOPED_TRACE(std::string(extension) + " " + std::to_string(size.Width) + "x" + std::to_string(size.Height));
            TPackedDib dib = LoadImageDibFromBytes(HeadersClaiming(extension, size.Width, size.Height), extension);
            ASSERT_NE(dib, nullptr) << ImageError;
            EXPECT_EQ(DibWidth(dib), size.Width);
            EXPECT_EQ(DibHeight(dib), size.Height);
            FreeImageDib(dib);
        }
    }
    for (const char* extension : {".tga", ".pcx", ".gif", ".bmp", ".jpg"}) {
        SCOPED_TRACE(extension);
        int warnings = 0;
        // Answers false, so a decode that reached a warning would stop. The zero count below shows
        // that the size is refused before any warning is raised.
        SetJpegWarningHook([&warnings](const std::string&, const std::string&) { return ++warnings, false; });
        EXPECT_EQ(LoadImageDibFromBytes(HeadersClaiming(extension, 8065, 8321), extension), nullptr);
        EXPECT_EQ(ImageError, ieNoMemory);
        EXPECT_EQ(warnings, 0);
        // The same headers one row smaller are no longer refused for their size (the JPEG
        // stops at its first warning, as its data end long before such a frame does).
        TPackedDib dib = LoadImageDibFromBytes(HeadersClaiming(extension, 8065, 8320), extension);
        EXPECT_NE(ImageError, ieNoMemory);
        FreeImageDib(dib);
        // The captured counter ends with this iteration, so the hook is removed first.
        SetJpegWarningHook({});
    }
}

}  // namespace
