/*
 * Checks the code page conversions, the case folding and the UTF-8 rules against literal byte
 * strings, without files or shared fixtures. The larger tests are tables of rows, and a trace or
 * message names the row that fails. The UTF-8 table runs the same bytes through the length check,
 * the yes/no check and both modes of cleaning, so a change that makes them disagree shows up in
 * one place.
 */
#include "CodePages.h"

#include <gtest/gtest.h>

TEST(CodePages, Cp1252MapsTheHighRangeAndRoundTrips)
{
    EXPECT_EQ(Cp1252ToUnicode(0x80), u'\u20AC');
    EXPECT_EQ(Cp1252ToUnicode(0x9F), u'\u0178');
    EXPECT_EQ(Cp1252ToUnicode(0x81), u'\u0081');
    EXPECT_EQ(Cp1252ToUnicode(0xE9), u'\u00E9');
    // Every byte must come back unchanged, which includes the undefined ones: they survive only
    // because the table holds them as their own value.
    for (int b = 0; b < 256; ++b) {
        std::uint8_t back = 0;
        ASSERT_TRUE(UnicodeToCp1252(Cp1252ToUnicode(static_cast<std::uint8_t>(b)), back)) << b;
        EXPECT_EQ(back, b);
    }
    std::uint8_t byte = 0;
    // A failed conversion still writes the output byte, so callers that ignore the result get '?'.
    EXPECT_FALSE(UnicodeToCp1252(U'\u4E2D', byte));
    EXPECT_EQ(byte, '?');
}

TEST(CodePages, UpperCaseFollowsTheCodePageNotTheLocale)
{
    struct TRow {
        std::uint8_t in, out;
    };
    // Takes the ends of the letter ranges, the gap at 0xF7, the irregular pairs, and bytes that
    // must stay as they are: 0xDF and 0xB5 have no upper case within the code page.
    const TRow rows[] = {
        {'a', 'A'},   {'z', 'Z'},   {'A', 'A'},   {'0', '0'},   {0xE9, 0xC9}, {0xFE, 0xDE}, {0xF7, 0xF7},
        {0xDF, 0xDF}, {0x9A, 0x8A}, {0x9C, 0x8C}, {0x9E, 0x8E}, {0xFF, 0x9F}, {0xB5, 0xB5},
    };
    for (const auto& row : rows)
        EXPECT_EQ(CharUpper1252(row.in), row.out) << int(row.in);
    // The length 5 leaves out the terminating NUL, which the string comparison below relies on.
    // 0xE4 and 0xF6 each drop by 0x20.
    char text[] = "abc\xe4\xf6";
    CharUpperBuffA(text, 5);
    EXPECT_STREQ(text, "ABC\xc4\xd6");
    EXPECT_EQ(CharUpperA('q'), 'Q');
}

TEST(CodePages, ToUtf8)
{
    // The space after \x80 also ends the escape; without it the letters c, a and f would be read
    // as further hex digits.
    EXPECT_EQ(Cp1252ToUtf8("\x80 caf\xe9"), "\xe2\x82\xac caf\xc3\xa9");
    // 0x81 is entry 1 of the high table, U+00FC, and 0x9A is entry 26, U+00DC; each takes two
    // bytes in UTF-8.
    EXPECT_EQ(Cp437ToUtf8("\x81\x9a"), "\xc3\xbc\xc3\x9c");
    EXPECT_EQ(Cp437ToUtf8("plain/name.txt"), "plain/name.txt");
}

TEST(CodePages, UndeclaredTextIsUtf8WhenItIsElseItsCodePage)
{
    struct TRow {
        const char* name;
        std::string_view bytes;
        bool cut;
        std::string as437, as1252;
    };
    // The bytes a C3 BC C3 appear twice. With the cut flag the last C3 is dropped and the rest
    // stays UTF-8; without it, all four bytes are read in the code page. In a 81 C3 the flag does
    // not help, because 81 cannot lead a character.
    const TRow rows[] = {
        {"ascii", "plain/name.txt", false, "plain/name.txt", "plain/name.txt"},
        {"utf-8 of Linux zip", "\xC3\xBCn\xC3\xAF.dat", false, "\xC3\xBCn\xC3\xAF.dat", "\xC3\xBCn\xC3\xAF.dat"},
        {"single-byte", "caf\x82\x81", false, "caf\xC3\xA9\xC3\xBC", "caf\xE2\x80\x9A\xC2\x81"},
        {"utf-8 cut in a character", "a\xC3\xBC\xC3", true, "a\xC3\xBC", "a\xC3\xBC"},
        {"a cut end of no utf-8", "a\x81\xC3", true, "a\xC3\xBC\xE2\x94\x9C", "a\xC2\x81\xC3\x83"},
        {"an uncut lead byte is no utf-8", "a\xC3\xBC\xC3", false, "a\xE2\x94\x9C\xE2\x95\x9D\xE2\x94\x9C",
         "a\xC3\x83\xC2\xBC\xC3\x83"},
    };
    // Each row runs with both fallbacks. Where the two expected texts are equal, the choice of
    // code page must have had no effect.
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(UndeclaredTextToUtf8(row.bytes, TSingleByteCodePage::Cp437, row.cut), row.as437);
        EXPECT_EQ(UndeclaredTextToUtf8(row.bytes, TSingleByteCodePage::Cp1252, row.cut), row.as1252);
    }
}

TEST(CodePages, Utf8RulesAreTheSameForTheCheckAndTheCleaning)
{
    constexpr std::size_t kNone = std::string_view::npos;
    struct TRow {
        const char* name;
        std::string_view bytes;
        std::size_t wholeLength;  // Utf8WholeLength
        std::string cleaned;      // CleanUtf8 with the end kept
        std::string cleanedCut;   // CleanUtf8 with a cut end dropped
    };
    // Rows count replacements with this. C0 AF needs two, since C0 cannot lead and AF is then a
    // stray continuation, while E0 80 AF has the form of a three-byte sequence and is replaced
    // once.
    const std::string r = "\xEF\xBF\xBD";  // U+FFFD
    // The two cleaned columns differ only in rows that end inside a sequence. The row with a NUL
    // gives its length explicitly, because a view built from the bare literal would stop at the
    // NUL.
    const TRow rows[] = {
        {"empty", "", 0, "", ""},
        {"ascii and nul", std::string_view("a\0b", 3), 3, std::string("a\0b", 3), std::string("a\0b", 3)},
        {"two three four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", 9, "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
         "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"highest character", "\xF4\x8F\xBF\xBF", 4, "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
        {"byte-order mark is a character", "\xEF\xBB\xBFx", 4, "\xEF\xBB\xBFx", "\xEF\xBB\xBFx"},
        {"noncharacter", "\xEF\xBF\xBF", 3, "\xEF\xBF\xBF", "\xEF\xBF\xBF"},
        {"overlong two bytes", "\xC0\xAF", kNone, r + r, r + r},
        {"overlong C1", "\xC1\xBF", kNone, r + r, r + r},
        {"overlong three bytes", "\xE0\x80\xAF", kNone, r, r},
        {"overlong four bytes", "\xF0\x8F\xBF\xBF", kNone, r, r},
        {"surrogate low end", "\xED\xA0\x80", kNone, r, r},
        {"surrogate high end", "\xED\xBF\xBF", kNone, r, r},
        {"last before surrogates", "\xED\x9F\xBF", 3, "\xED\x9F\xBF", "\xED\x9F\xBF"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", kNone, r, r},
        {"lead F5", "\xF5\x80\x80\x80", kNone, r + r + r + r, r + r + r + r},
        {"lone continuation", "a\x80z", kNone, "a" + r + "z", "a" + r + "z"},
        {"sequence broken inside", "\xE2\x82z", kNone, r + "z", r + "z"},
        {"cut two bytes", "ab\xC3", 2, "ab" + r, "ab"},
        {"cut three bytes", "a\xE2\x82", 1, "a" + r, "a"},
        {"cut four bytes", "\xF0\x9F\x98", 0, r, ""},
        // Only the form of the continuation bytes is judged before the end.
        {"cut overlong", "a\xE0\x80", 1, "a" + r, "a"},
        {"cut byte-order mark", "\xEF\xBB", 0, r, ""},
        {"cut after an error", "\x80\xC3", kNone, r + r, r},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Utf8WholeLength(row.bytes), row.wholeLength);
        // The expected answer is derived from the length column, so the equivalence promised in
        // the header is tested on each row, with npos standing for no.
        EXPECT_EQ(IsUtf8(row.bytes), row.wholeLength == row.bytes.size());
        EXPECT_EQ(CleanUtf8(row.bytes, false), row.cleaned);
        EXPECT_EQ(CleanUtf8(row.bytes, true), row.cleanedCut);
        // Cleaned text must pass the check itself, or cleaning it again could change it.
        EXPECT_TRUE(IsUtf8(row.cleaned));
    }
}
