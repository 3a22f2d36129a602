#include "WmfPlayer.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t> ReadFixture(const std::string& name)
{
    std::ifstream in(std::string(ORBELANE_SOURCE_DIR) + "/tests/fixtures/views/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Pixel {
    int x, y;
    QRgb color;  // 0 for transparent
};

struct RenderCase {
    const char* file;
    QSize natural;
    std::vector<Pixel> pixels;
};

QImage Render(const std::string& name, TWmfFile& file, std::vector<std::uint8_t>& data)
{
    data = ReadFixture(name);
    EXPECT_FALSE(data.empty());
    ReadWmf(data, file);
    return WmfRenderImage(file, WmfNaturalSize(file));
}

TEST(WmfPlayer, DrawsPictures)
{
    const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 255, 0), blue = qRgb(0, 0, 255), white = qRgb(255, 255, 255);
    const QRgb black = qRgb(0, 0, 0), yellow = qRgb(255, 255, 0), cyan = qRgb(0, 255, 255), magenta = qRgb(255, 0, 255);
    const RenderCase cases[] = {
        {"shapes.wmf",
         {200, 100},
         {{50, 50, red}, {12, 12, red}, {5, 5, 0}, {95, 50, 0}, {150, 50, blue}, {112, 12, 0}, {150, 12, blue}}},
        {"lines_text.wmf",
         {100, 100},
         {{5, 5, green}, {35, 35, 0}, {90, 25, black}, {75, 10, black}, {75, 30, 0}, {50, 90, 0}, {90, 90, yellow}}},
        {"stretchdib.wmf", {100, 100}, {{25, 25, red}, {75, 25, green}, {25, 75, blue}, {75, 75, white}}},
        {"dibstretchblt.wmf", {100, 100}, {{25, 25, red}, {75, 25, green}, {25, 75, blue}, {75, 75, white}}},
        {"rle8.wmf", {40, 20}, {{20, 5, cyan}, {20, 15, magenta}}},
        {"flipped.wmf", {100, 100}, {{50, 10, red}, {50, 50, 0}, {50, 95, 0}}},
        {"no_placeable.wmf", {60, 30}, {{30, 15, black}}},
    };
    for (const RenderCase& c : cases) {
        SCOPED_TRACE(c.file);
        TWmfFile file;
        std::vector<std::uint8_t> data;
        const QImage image = Render(c.file, file, data);
        ASSERT_EQ(WmfNaturalSize(file), c.natural);
        ASSERT_EQ(image.size(), c.natural);
        for (const Pixel& p : c.pixels) {
            SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
            const QRgb got = image.pixel(p.x, p.y);
            if (p.color == 0)
                EXPECT_EQ(qAlpha(got), 0) << std::hex << got;
            else
                EXPECT_EQ(got, p.color) << std::hex << got;
        }
    }
}

TEST(WmfPlayer, TextIsDrawnInTextColour)
{
    TWmfFile file;
    std::vector<std::uint8_t> data;
    const QImage image = Render("lines_text.wmf", file, data);
    // "Hi" at (10, 60), 20 pixels high, black on an opaque yellow background.
    int dark = 0, yellow = 0;
    for (int y = 60; y < 80; ++y)
        for (int x = 10; x < 40; ++x) {
            const QRgb p = image.pixel(x, y);
            if (qAlpha(p) == 255 && qRed(p) < 80 && qGreen(p) < 80)
                ++dark;
            if (p == qRgb(255, 255, 0))
                ++yellow;
        }
    EXPECT_GT(dark, 20);
    EXPECT_GT(yellow, 50);
    if (::testing::Test::HasFailure())
        image.save(QString(ORBELANE_BINARY_DIR) + "/lines_text.png");
}

TEST(WmfPlayer, ScalesToTarget)
{
    TWmfFile file;
    std::vector<std::uint8_t> data;
    Render("shapes.wmf", file, data);
    const QImage image = WmfRenderImage(file, QSize(400, 200));
    EXPECT_EQ(image.pixel(100, 100), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(300, 100), qRgb(0, 0, 255));
}

TEST(WmfPlayer, WorkIsBounded)
{
    // 100 fills of the whole picture and then a red one: drawn large, the player stops at
    // about 64 times the picture's area, before the red.
    TWmfFile file;
    std::vector<std::uint8_t> data;
    Render("many_fills.wmf", file, data);
    ASSERT_EQ(file.records.size(), 107u);
    const QImage large = WmfRenderImage(file, QSize(2000, 2000));
    EXPECT_EQ(large.pixel(1000, 1000), qRgb(0, 0, 255));
    // Drawn small, the same file is cheap and plays to its end.
    const QImage small = WmfRenderImage(file, QSize(100, 100));
    EXPECT_EQ(small.pixel(50, 50), qRgb(255, 0, 0));
}

// A metafile without a placeable header: the window set to 100 x 100, `patterns` DIB pattern
// brushes whose RLE8 bitmaps of 65535 x 512 pixels hold 2048 deltas that move nowhere and
// then break off in a delta, and then a solid red brush filling the whole window.
std::vector<std::uint8_t> CutPatternsThenRed(int patterns)
{
    std::vector<std::uint8_t> out;
    auto u16 = [&out](std::uint16_t v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    auto u32 = [&](std::uint32_t v) {
        u16(static_cast<std::uint16_t>(v));
        u16(static_cast<std::uint16_t>(v >> 16));
    };
    auto record = [&](std::uint16_t function, const std::vector<std::uint16_t>& words) {
        u32(static_cast<std::uint32_t>(3 + words.size()));
        u16(function);
        for (std::uint16_t w : words)
            u16(w);
    };
    u16(1);
    u16(9);
    u16(0x0300);
    u32(0);
    u16(1);
    u32(0);
    u16(0);
    record(WmfRecord::SetWindowExt, {100, 100});
    // style, usage, then BITMAPINFOHEADER (40 bytes), one colour, and the bits: 2048 times
    // 0 2 0 0 (a delta by nothing), then 0 2 (a delta without its offsets).
    std::vector<std::uint16_t> pattern = {5, 0, 40, 0, 65535, 0, 512, 0, 1, 8, 1, 0,
                                          0, 0, 0,  0, 0,     0, 1,   0, 0, 0, 0, 0};
    for (int i = 0; i < 2048; ++i)
        pattern.insert(pattern.end(), {0x0200, 0});
    pattern.push_back(0x0200);
    for (int i = 0; i < patterns; ++i) {
        record(WmfRecord::DibCreatePatternBrush, pattern);
        record(WmfRecord::DeleteObject, {0});
    }
    record(WmfRecord::CreateBrushIndirect, {0, 0x00FF, 0x0000, 0});
    record(WmfRecord::SelectObject, {0});
    record(WmfRecord::Rectangle, {100, 100, 0, 0});
    record(WmfRecord::Eof, {});
    return out;
}

TEST(WmfPlayer, CutBitmapsCountTowardsTheBound)
{
    // Each cut bitmap has had its 33 million pixels allocated before it broke off; eight of
    // them fit the player's pixel bound, nine do not and end the playback.
    for (const auto& [patterns, drawn] : {std::pair{8, true}, std::pair{9, false}}) {
        SCOPED_TRACE(patterns);
        const std::vector<std::uint8_t> data = CutPatternsThenRed(patterns);
        TWmfFile file;
        ASSERT_EQ(ReadWmf(data, file), TWmfCode::Ok);
        const QImage image = WmfRenderImage(file, QSize(10, 10));
        EXPECT_EQ(image.pixel(5, 5), drawn ? qRgb(255, 0, 0) : 0u) << std::hex << image.pixel(5, 5);
    }
}

TEST(WmfPlayer, BrokenFilesPlaySafely)
{
    for (const char* name : {"truncated_record.wmf", "record_size_huge.wmf", "record_size_zero.wmf", "bad_header.wmf",
                             "select_out_of_range.wmf", "dib_huge.wmf", "dib_short_bits.wmf", "polygon_count_lies.wmf",
                             "empty_window.wmf"}) {
        SCOPED_TRACE(name);
        TWmfFile file;
        std::vector<std::uint8_t> data;
        Render(name, file, data);
        const QImage image = WmfRenderImage(file, QSize(16, 16));
        EXPECT_EQ(image.size(), QSize(16, 16));
    }
}

}  // namespace
