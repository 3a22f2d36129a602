/*
 * Pins down the hex line layout, the character column and the case folding table. The Format
 * helper runs HexFormatLine on a local buffer and returns the line as a string, with filtering and
 * tab expansion on unless a test says otherwise. Besides fixed expectations, one test reshapes the
 * output of the xxd tool and compares it line by line, so it needs a shell with xxd and the
 * fixture file.
 */
#include "HexLine.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string Format(std::int64_t offset, const std::vector<std::uint8_t>& bytes, bool filter = true, bool tabs = true)
{
    char line[kHexLineLength + 1];
    HexFormatLine(offset, bytes.data(), static_cast<int>(bytes.size()), filter, tabs, line);
    // The conversion stops at the first NUL, which is the terminator, because a zero byte is shown
    // as a full stop.
    return line;
}

TEST(HexLine, LayoutOfAWholeAndAShortLine)
{
    EXPECT_EQ(Format(0, {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'}),
              "00000000  30 31 32 33 34 35 36 37 38 39 61 62 63 64 65 66  0123456789abcdef");
    const std::string shortLine = Format(0x10, {'W', 'x', 0xFF, 0});
    EXPECT_EQ(shortLine.size(), 75u);
    // The text up to the last digit takes 21 places; 38 blanks lead to column 59, then 4
    // characters and 12 blanks make 75.
    EXPECT_EQ(shortLine, "00000010  57 78 FF 00" + std::string(38, ' ') + "Wx.." + std::string(12, ' '));
    EXPECT_EQ(Format(0x0FFFEFF0, {}).substr(0, 10), "0FFFEFF0  ");
}

TEST(HexLine, CharacterColumn)
{
    const struct {
        std::uint8_t byte;
        bool filter, tabs;
        char shown;
    } rows[] = {
        {0, false, false, '.'},     {9, false, true, '.'},     {9, false, false, '\t'},   {9, true, false, '.'},
        {31, true, true, '.'},      {31, false, true, '\x1f'}, {127, true, true, '\x7f'}, {128, true, true, '.'},
        {128, false, true, '\x80'}, {'A', true, true, 'A'},    {32, true, true, ' '},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(int(row.byte));
        EXPECT_EQ(HexDisplayChar(row.byte, row.filter, row.tabs), row.shown);
    }
}

// xxd -u -g1 -c16 writes the same columns but for the colon after the offset (and its offset in
// lower case), the trailing blanks of a short line, and byte 0x7F, which it shows as a full stop.
TEST(HexLine, MatchesXxdReshaped)
{
    const std::string path = std::string(ORBELANE_SOURCE_DIR) + "/tests/fixtures/fileviewer/hex_all_bytes.bin";
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 517u);
    FILE* pipe = ::popen(("xxd -u -g1 -c16 '" + path + "'").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::array<char, 256> buf{};
    std::size_t line = 0;
    while (std::fgets(buf.data(), static_cast<int>(buf.size()), pipe)) {
        std::string want(buf.data());
        while (!want.empty() && want.back() == '\n')
            want.pop_back();
        // Blanking the colon gives the two blanks after the offset, as xxd already writes one
        // behind it.
        want[8] = ' ';
        for (int i = 0; i < 8; ++i)
            want[static_cast<std::size_t>(i)] =
                static_cast<char>(std::toupper(static_cast<unsigned char>(want[static_cast<std::size_t>(i)])));
        want.resize(kHexLineLength, ' ');
        const std::size_t ofs = line * 16;
        // The fixture's 517 bytes make 32 full lines and one of 5 bytes, so the end has to be
        // capped for the last part.
        const std::vector<std::uint8_t> part(bytes.begin() + static_cast<long>(ofs),
                                             bytes.begin() + static_cast<long>(std::min(ofs + 16, bytes.size())));
        std::string got = Format(static_cast<std::int64_t>(ofs), part);
        for (std::size_t k = 0; k < part.size(); ++k)
            if (part[k] == 0x7F) {
                // HexDisplayChar lets 0x7F through even when filtering, so it is checked here
                // first and then replaced to match xxd.
                EXPECT_EQ(got[static_cast<std::size_t>(kHexCharColumn) + k], '\x7f');
                got[static_cast<std::size_t>(kHexCharColumn) + k] = '.';
            }
        EXPECT_EQ(got, want) << "line " << line;
        ++line;
    }
    ::pclose(pipe);
    // Also fails when xxd could not be run: the pipe still opens, but no line arrives and the loop
    // compares nothing.
    EXPECT_EQ(line, 33u);
}

TEST(HexLine, FoldTable)
{
    const auto& fold = HexFoldTable();
    EXPECT_EQ(fold['a'], 'A');
    EXPECT_EQ(fold['Z'], 'Z');
    EXPECT_EQ(fold[0xE9], 0xC9);
    EXPECT_EQ(fold[0x9A], 0x8A);
    // Upper case is not a fixed distance away: 0xE9 drops by 0x20, 0x9A by 0x10 and 0xFF by 0x60,
    // while 0xF7, the division sign, has no case and stays.
    EXPECT_EQ(fold[0xFF], 0x9F);
    EXPECT_EQ(fold[0xF7], 0xF7);
    EXPECT_EQ(fold[10], 10);
    EXPECT_EQ(fold[32], 32);
}

}  // namespace
