/*
 * Checks the metafile reader on fixture files, whole, damaged and cut short, then the byte cursor
 * and the bitmap decoder it is used with. The decoder tests build their input in memory:
 * InfoHeader makes the 40-byte header, and each test appends a colour table or masks and then the
 * rows. Expected pixels are 0xAARRGGBB with the top row first, whatever the stored row order.
 */
#include "WmfReader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// A fixture that cannot be opened comes back as an empty vector, not as an error.
std::vector<std::uint8_t> ReadFixture(const std::string& name)
{
    std::ifstream in(std::string(ORBELANE_SOURCE_DIR) + "/tests/fixtures/views/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(WmfReader, ReadsPlaceableFile)
{
    const auto data = ReadFixture("shapes.wmf");
    ASSERT_FALSE(data.empty());
    EXPECT_TRUE(SniffWmf(data));
    TWmfFile file;
    ASSERT_EQ(ReadWmf(data, file), TWmfCode::Ok);
    EXPECT_TRUE(file.placeable);
    EXPECT_EQ(file.right, 2000);
    EXPECT_EQ(file.bottom, 1000);
    EXPECT_EQ(file.inch, 960);
    EXPECT_EQ(file.objectCount, 8);
    ASSERT_EQ(file.records.size(), 11u);
    EXPECT_EQ(file.records[0].function, WmfRecord::SetWindowOrg);
    EXPECT_EQ(file.records[6].function, WmfRecord::Rectangle);
    // Four 16-bit coordinates; the record's size and function fields are not part of params.
    EXPECT_EQ(file.records[6].params.size(), 8u);
}

TEST(WmfReader, ReadsFileWithoutPlaceableHeader)
{
    const auto data = ReadFixture("no_placeable.wmf");
    TWmfFile file;
    ASSERT_EQ(ReadWmf(data, file), TWmfCode::Ok);
    EXPECT_FALSE(file.placeable);
    EXPECT_EQ(file.records.size(), 7u);
}

// The records field is the number still held in the file after the failure, not the number the
// fixture was meant to have.
struct BrokenCase {
    const char* file;
    TWmfCode code;
    std::size_t records;
};

TEST(WmfReader, BrokenFilesKeepWhatWasRead)
{
    const BrokenCase cases[] = {
        {"truncated_record.wmf", TWmfCode::Truncated, 2},
        {"record_size_huge.wmf", TWmfCode::Truncated, 3},
        {"record_size_zero.wmf", TWmfCode::Truncated, 3},
        {"bad_header.wmf", TWmfCode::BadHeader, 0},
    };
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.file);
        const auto data = ReadFixture(c.file);
        ASSERT_FALSE(data.empty());
        TWmfFile file;
        EXPECT_EQ(ReadWmf(data, file), c.code);
        EXPECT_EQ(file.records.size(), c.records);
    }
    TWmfFile file;
    EXPECT_EQ(ReadWmf({}, file), TWmfCode::BadHeader);
    // Read as a little-endian number these bytes are 0x00004D42, not the placeable key, and four
    // bytes are too few for a metafile header.
    EXPECT_FALSE(SniffWmf(std::vector<std::uint8_t>{'B', 'M', 0, 0}));
}

// A cut must lose part of the end record for the result to differ from Ok, so the fixture has to
// finish exactly with that record; one extra byte after it would make the longest prefix read as
// Ok.
TEST(WmfReader, EveryPrefixReadsSafely)
{
    const auto data = ReadFixture("lines_text.wmf");
    for (std::size_t n = 0; n < data.size(); ++n) {
        SCOPED_TRACE(n);
        TWmfFile file;
        const TWmfCode code = ReadWmf(std::span(data).first(n), file);
        EXPECT_NE(code, TWmfCode::Ok);
        // Since params points into the input, its end can be compared with the cut directly.
        for (const TWmfRecord& r : file.records)
            EXPECT_LE(r.params.data() + r.params.size(), data.data() + n);
    }
}

// A refused read must change neither the output nor the position: u32 stays 7, and the next 16-bit
// read still starts at the first byte and gives 0x0201. Likewise the refused two-byte read leaves
// the last byte for the one after it.
TEST(WmfParams, RefusesShortReads)
{
    const std::uint8_t bytes[] = {1, 2, 3};
    TByteCursor p(bytes);
    std::uint32_t u32 = 7;
    EXPECT_FALSE(p.ReadU32(u32));
    EXPECT_EQ(u32, 7u);
    std::uint16_t u16 = 0;
    EXPECT_TRUE(p.ReadU16(u16));
    EXPECT_EQ(u16, 0x0201);
    EXPECT_FALSE(p.ReadU16(u16));
    std::span<const std::uint8_t> rest;
    EXPECT_FALSE(p.ReadBytes(2, rest));
    EXPECT_TRUE(p.ReadBytes(1, rest));
    EXPECT_EQ(p.Remaining(), 0u);
}

// Appends the header fields in stored order, low byte first. A negative height keeps its two's
// complement bits through the cast and marks rows stored from the top down.
std::vector<std::uint8_t> InfoHeader(std::int32_t w, std::int32_t h, std::uint16_t bits, std::uint32_t compression,
                                     std::uint32_t colorsUsed = 0)
{
    std::vector<std::uint8_t> out;
    auto u32 = [&out](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&out](std::uint16_t v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    u32(40);
    u32(static_cast<std::uint32_t>(w));
    u32(static_cast<std::uint32_t>(h));
    u16(1);
    u16(bits);
    u32(compression);
    // The image size and both resolutions stay 0, so the tests rely on the decoder working out the
    // length of the bits from the other fields.
    u32(0);
    u32(0);
    u32(0);
    u32(colorsUsed);
    u32(0);
    return out;
}

// The highest bit is the leftmost pixel and each row is padded to four bytes. The bottom row's 101
// is white, black, white and the top row's 010 is black, white, black; the top row comes first in
// the result.
TEST(DecodeDib, OneBitBottomUp)
{
    auto dib = InfoHeader(3, 2, 1, 0, 2);
    dib.insert(dib.end(), {0, 0, 0, 0, 255, 255, 255, 0});              // black, white
    dib.insert(dib.end(), {0b10100000, 0, 0, 0, 0b01000000, 0, 0, 0});  // bottom row, top row
    TDibImage image;
    ASSERT_EQ(DecodeDib(dib, false, image), TDibCode::Ok);
    ASSERT_EQ(image.width, 3);
    ASSERT_EQ(image.height, 2);
    EXPECT_EQ(image.pixels,
              (std::vector<std::uint32_t>{0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF}));
}

// Each row is one two-byte pixel plus two bytes of padding. 0x7C00 has all five red bits set and
// must widen to 0xFF, not 0xF8; 0x001F does the same for blue.
TEST(DecodeDib, TopDownSixteenBit)
{
    auto dib = InfoHeader(1, -2, 16, 0);
    dib.insert(dib.end(), {0x00, 0x7C, 0, 0, 0x1F, 0x00, 0, 0});  // red, then blue
    TDibImage image;
    ASSERT_EQ(DecodeDib(dib, false, image), TDibCode::Ok);
    EXPECT_EQ(image.pixels, (std::vector<std::uint32_t>{0xFFFF0000, 0xFF0000FF}));
}

// Compression 3 puts three masks after the header, here 0xFF000000, 0x00FF0000 and 0x0000FF00. The
// pixel is 0x11223300, so red is 0x11, green 0x22 and blue 0x33.
TEST(DecodeDib, BitFields32)
{
    auto dib = InfoHeader(1, 1, 32, 3);
    dib.insert(dib.end(), {0, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0});  // R top byte, G, B
    dib.insert(dib.end(), {0x00, 0x33, 0x22, 0x11});
    TDibImage image;
    ASSERT_EQ(DecodeDib(dib, false, image), TDibCode::Ok);
    EXPECT_EQ(image.pixels[0], 0xFF112233u);
}

TEST(DecodeDib, Rle4WithDeltaAndAbsoluteRun)
{
    auto dib = InfoHeader(6, 2, 4, 2, 3);
    dib.insert(dib.end(), {0, 0, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0});  // black, red, blue
    // bottom row: 2 x red/blue alternating; delta 1 right 0 down; absolute run of 3: 2,1,2;
    // end of line; top row: 6 x index 2; end of bitmap.
    dib.insert(dib.end(), {2, 0x12, 0, 2, 1, 0, 0, 3, 0x21, 0x20, 0, 0, 6, 0x22, 0, 1});
    TDibImage image;
    ASSERT_EQ(DecodeDib(dib, false, image), TDibCode::Ok);
    const std::uint32_t R = 0xFFFF0000, B = 0xFF0000FF;
    // The pixel skipped by the delta is never written and stays 0, fully transparent, between the
    // two runs of the bottom row.
    EXPECT_EQ(image.pixels, (std::vector<std::uint32_t>{B, B, B, B, B, B, R, B, 0, B, R, B}));
}

TEST(DecodeDib, SparseRunLengthBitmaps)
{
    // A megapixel may come from next to nothing (here: end of bitmap at once, all transparent);
    // past that, each byte of data may stand for up to 4096 pixels.
    auto rle = [](std::int32_t w, std::int32_t h, std::size_t lines) {
        auto dib = InfoHeader(w, h, 8, 1, 1);
        dib.insert(dib.end(), {0, 0, 255, 0});
        for (std::size_t i = 0; i < lines; ++i)
            dib.insert(dib.end(), {0, 0});
        dib.insert(dib.end(), {0, 1});
        return dib;
    };
    TDibImage image;
    ASSERT_EQ(DecodeDib(rle(1024, 1024, 0), false, image), TDibCode::Ok);
    EXPECT_EQ(image.pixels.size(), 1024u * 1024u);
    EXPECT_EQ(image.pixels[0], 0u);
    // 511 line ends and the end of bitmap take 1024 bytes, which at 4096 pixels each allow exactly
    // 4096 x 1024. One more column is 1024 pixels too many.
    ASSERT_EQ(DecodeDib(rle(4096, 1024, 511), false, image), TDibCode::Ok);  // 1024 bytes of bits
    EXPECT_EQ(DecodeDib(rle(4097, 1024, 511), false, image), TDibCode::TooLarge);
}

TEST(DecodeDib, RejectsBadAndOversized)
{
    struct Case {
        const char* name;
        std::vector<std::uint8_t> dib;
        TDibCode code;
    };
    auto withBits = [](std::vector<std::uint8_t> h, std::size_t n) {
        h.resize(h.size() + n);
        return h;
    };
    // The sizes sit close to the limits. Four 24-bit pixels take 12 bytes a row, so four rows need
    // 48 and 47 is one short. 65535 x 512 is 33553920 pixels, while 8190 run-length bytes after
    // the 4-byte table allow only 33546240. 4000000000 table entries of 4 bytes would overflow a
    // 32-bit byte count, and INT32_MIN has no positive counterpart in 32 bits.
    const Case cases[] = {
        {"empty", {}, TDibCode::Truncated},
        {"header_size", {12, 0, 0}, TDibCode::Truncated},
        {"odd_header", {13, 0, 0, 0}, TDibCode::BadHeader},
        {"zero_width", withBits(InfoHeader(0, 1, 24, 0), 4), TDibCode::BadHeader},
        {"bits_7", withBits(InfoHeader(1, 1, 7, 0), 4), TDibCode::BadHeader},
        {"huge", InfoHeader(60000, 60000, 24, 0), TDibCode::TooLarge},
        {"int_min_height", InfoHeader(1, INT32_MIN, 24, 0), TDibCode::TooLarge},
        {"jpeg", withBits(InfoHeader(1, 1, 24, 4), 4), TDibCode::Unsupported},
        {"rle8_on_4bit", withBits(InfoHeader(1, 1, 4, 1), 4), TDibCode::Unsupported},
        {"short_bits", withBits(InfoHeader(4, 4, 24, 0), 47), TDibCode::Truncated},
        {"header_alone_claims_much", InfoHeader(65535, 512, 32, 0), TDibCode::Truncated},
        {"rle_claims_more_than_its_data", withBits(InfoHeader(65535, 512, 8, 1, 1), 4 + 8190), TDibCode::TooLarge},
        {"table_past_end", withBits(InfoHeader(1, 1, 8, 0, 4000000000u), 8), TDibCode::Truncated},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDibImage image;
        EXPECT_EQ(DecodeDib(c.dib, false, image), c.code);
        // Refused before anything was allocated.
        EXPECT_TRUE(image.pixels.empty());
    }
}

}  // namespace
