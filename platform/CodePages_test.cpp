#include "CodePages.h"

#include <gtest/gtest.h>

TEST(CodePages, Cp1252MapsTheHighRangeAndRoundTrips)
{
    EXPECT_EQ(Cp1252ToUnicode(0x80), u'\u20AC');
    EXPECT_EQ(Cp1252ToUnicode(0x9F), u'\u0178');
    EXPECT_EQ(Cp1252ToUnicode(0x81), u'\u0081');
    EXPECT_EQ(Cp1252ToUnicode(0xE9), u'\u00E9');
    for (int b = 0; b < 256; ++b) {
        std::uint8_t back = 0;
        ASSERT_TRUE(UnicodeToCp1252(Cp1252ToUnicode(static_cast<std::uint8_t>(b)), back)) << b;
        EXPECT_EQ(back, b);
    }
    std::uint8_t byte = 0;
    EXPECT_FALSE(UnicodeToCp1252(U'\u4E2D', byte));
    EXPECT_EQ(byte, '?');
}

TEST(CodePages, UpperCaseFollowsTheCodePageNotTheLocale)
{
    struct TRow {
        std::uint8_t in, out;
    };
    const TRow rows[] = {
        {'a', 'A'},   {'z', 'Z'},   {'A', 'A'},   {'0', '0'},   {0xE9, 0xC9}, {0xFE, 0xDE}, {0xF7, 0xF7},
        {0xDF, 0xDF}, {0x9A, 0x8A}, {0x9C, 0x8C}, {0x9E, 0x8E}, {0xFF, 0x9F}, {0xB5, 0xB5},
    };
    for (const auto& row : rows)
        EXPECT_EQ(CharUpper1252(row.in), row.out) << int(row.in);
    char text[] = "abc\xe4\xf6";
    CharUpperBuffA(text, 5);
    EXPECT_STREQ(text, "ABC\xc4\xd6");
    EXPECT_EQ(CharUpperA('q'), 'Q');
}

TEST(CodePages, ToUtf8)
{
    EXPECT_EQ(Cp1252ToUtf8("\x80 caf\xe9"), "\xe2\x82\xac caf\xc3\xa9");
    EXPECT_EQ(Cp437ToUtf8("\x81\x9a"), "\xc3\xbc\xc3\x9c");
    EXPECT_EQ(Cp437ToUtf8("plain/name.txt"), "plain/name.txt");
}
