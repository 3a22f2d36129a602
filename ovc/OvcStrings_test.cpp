/*
 * Pins the TAB and search routines down in two ways: by small cases worked out by hand, and by
 * seeded random texts whose results must equal those of std::string::find. The searches need a
 * preparing step first, a skip table for the BmhSearch pair or a TSearchPattern for SearchPattern,
 * made from the same pattern that is then searched for. Searches that ignore case take a pattern
 * already in upper case and the text as it is, so the tests fold the pattern with CharUpperBuffA
 * beforehand.
 */
#include "OvcStrings.h"

#include "CodePages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

TEST(OvcStrings, ScreenColumnsOfTabs)
{
    struct TRow {
        const char* text;
        std::ptrdiff_t index;
        int tab;
        std::int64_t col;
    };
    // Each row gives text, character index, TAB size and expected column. In "abcdefgh\tx" the
    // eight letters end exactly on a stop, so the TAB still takes a full eight columns and ends at
    // 16. Index 5 of "ab\0cd" gives 2 because counting ends at the NUL, and with TAB size 0 a TAB
    // counts as one column.
    const TRow rows[] = {
        {"abc", 2, 8, 2},          {"a\tb", 2, 8, 8}, {"a\tb", 3, 8, 9},   {"\t\t", 2, 8, 16},
        {"abcdefgh\tx", 9, 8, 16}, {"a\tb", 2, 4, 4}, {"ab\0cd", 5, 8, 2}, {"\t", 1, 0, 1},
    };
    for (const TRow& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(CharIndexToScreenCol(r.text, r.index, r.tab), r.col);
    }
}

TEST(OvcStrings, CharacterIndexOfAScreenColumn)
{
    EXPECT_EQ(ScreenColToCharIndex("a\tb", 0, 8), 0);
    EXPECT_EQ(ScreenColToCharIndex("a\tb", 1, 8), 1);
    EXPECT_EQ(ScreenColToCharIndex("a\tb", 5, 8), 1);  // inside the TAB: the TAB
    EXPECT_EQ(ScreenColToCharIndex("a\tb", 8, 8), 2);
    EXPECT_EQ(ScreenColToCharIndex("a\tb", 9, 8), 3);
    EXPECT_EQ(ScreenColToCharIndex("a\tb", 50, 8), 3);  // stops at the NUL
}

TEST(OvcStrings, TabsAndBlanks)
{
    EXPECT_TRUE(HasTab("ab\tc", 4));
    // The TAB is at index 2, just outside the two characters the call may look at.
    EXPECT_FALSE(HasTab("ab\tc", 2));
    EXPECT_FALSE(HasTab("", 0));
    EXPECT_TRUE(IsBlankOrTab(' '));
    EXPECT_TRUE(IsBlankOrTab('\t'));
    EXPECT_FALSE(IsBlankOrTab('x'));
}

TEST(OvcStrings, FilterUnprintableReplacesOutsideTheRange)
{
    char buf[] = "a\x01\x7F\xFF\0\x01";
    // The count covers six bytes, but the work ends at the NUL: the \x01 before it becomes '?',
    // the one after it stays.
    FilterUnprintable(buf, 6, 32, 126, '?');
    EXPECT_EQ(std::string(buf, 6), std::string("a??\?\0\x01", 6));
}

TEST(OvcStrings, ExpandTabTextFillsToTheNextStopAndCutsAtTheBuffer)
{
    char buf[32];
    // The TAB at column 1 becomes seven blanks, so b lands at column 8 and the length is 9.
    EXPECT_EQ(ExpandTabText(buf, sizeof buf, "a\tb", 3, 8), 9u);
    EXPECT_STREQ(buf, "a       b");
    EXPECT_EQ(ExpandTabText(buf, sizeof buf, "\t\tx", 3, 4), 9u);
    EXPECT_STREQ(buf, "        x");
    char small[6];
    std::fill(std::begin(small), std::end(small), '#');
    // Uncut, the result would have 10 characters; six bytes hold five and the NUL, so the TAB's
    // fill stops after three blanks.
    EXPECT_EQ(ExpandTabText(small, sizeof small, "ab\tcd", 5, 8), 5u);
    EXPECT_STREQ(small, "ab   ");
    // A single byte has room for the NUL alone.
    EXPECT_EQ(ExpandTabText(small, 1, "abc", 3, 8), 0u);
    EXPECT_STREQ(small, "");
}

TEST(OvcStrings, SkipTableTakesTheLastOccurrence)
{
    TBmhSkipTable t;
    // A skip is the distance from a byte's last place to the pattern's end, with the final byte
    // itself left out, since it would give a skip of 0 and the search would not advance. For
    // "abcab" that makes a 4 - 3 = 1, b 4 - 1 = 3 and c 4 - 2 = 2; a byte not in the pattern skips
    // the whole length, 5.
    BmhMakeSkipTable("abcab", 5, t);
    EXPECT_EQ(t.Skip[static_cast<unsigned char>('a')], 1);
    EXPECT_EQ(t.Skip[static_cast<unsigned char>('b')], 3);  // the last b is the pattern's end
    EXPECT_EQ(t.Skip[static_cast<unsigned char>('c')], 2);
    EXPECT_EQ(t.Skip[static_cast<unsigned char>('z')], 5);
}

TEST(OvcStrings, SearchFindsTheFirstOccurrence)
{
    const std::string text = "xxabcxabcxx";
    TBmhSkipTable t;
    BmhMakeSkipTable("abc", 3, t);
    EXPECT_EQ(BmhSearch(text.data(), text.size(), t, "abc", 3), 2);
    // The result counts from the pointer passed in: the second match, at 6 in the whole text, is 3
    // from here.
    EXPECT_EQ(BmhSearch(text.data() + 3, text.size() - 3, t, "abc", 3), 3);
    // Four bytes hold "xxab", so a match that would run past the given length is not reported.
    EXPECT_EQ(BmhSearch(text.data(), 4, t, "abc", 3), -1);
    EXPECT_EQ(BmhSearch(text.data(), 2, t, "abc", 3), -1);
    std::string upper = "ABC";
    BmhMakeSkipTable(upper.data(), 3, t);
    EXPECT_EQ(BmhSearch(text.data(), text.size(), t, upper.data(), 3), -1);
    EXPECT_EQ(BmhSearchUpper(text.data(), text.size(), t, upper.data(), 3), 2);
    // Windows-1252 letters fold too: e-acute to E-acute.
    const std::string accented = "x\xE9t\xE9";
    std::string pattern = "\xC9T\xC9";
    BmhMakeSkipTable(pattern.data(), pattern.size(), t);
    EXPECT_EQ(BmhSearchUpper(accented.data(), accented.size(), t, pattern.data(), pattern.size()), 1);
}

TEST(OvcStrings, SearchAgreesWithAPlainScan)
{
    // The fixed seed repeats the same cases at every run, so a failure can be reproduced.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> letter(0, 3);
    for (int round = 0; round < 2000; ++round) {
        // Lengths from 0 to 59 include texts shorter than the pattern; with four letters to choose
        // from, partial and repeated matches are frequent.
        std::string text(static_cast<std::size_t>(rng() % 60), 'a');
        for (char& c : text)
            c = static_cast<char>("abAB"[letter(rng)]);
        std::string pattern(static_cast<std::size_t>(1 + rng() % 4), 'a');
        for (char& c : pattern)
            c = static_cast<char>("abAB"[letter(rng)]);
        SCOPED_TRACE(text + " / " + pattern);
        TBmhSkipTable t;
        BmhMakeSkipTable(pattern.data(), pattern.size(), t);
        const std::size_t plain = text.find(pattern);
        EXPECT_EQ(BmhSearch(text.data(), text.size(), t, pattern.data(), pattern.size()),
                  plain == std::string::npos ? -1 : static_cast<std::ptrdiff_t>(plain));
        std::string up = pattern;
        std::string upText = text;
        CharUpperBuffA(up.data(), up.size());
        CharUpperBuffA(upText.data(), upText.size());
        BmhMakeSkipTable(up.data(), up.size(), t);
        // Folding replaces byte for byte, so an index in the folded copy is also the index in the
        // original text that BmhSearchUpper is given.
        const std::size_t folded = upText.find(up);
        EXPECT_EQ(BmhSearchUpper(text.data(), text.size(), t, up.data(), up.size()),
                  folded == std::string::npos ? -1 : static_cast<std::ptrdiff_t>(folded));
    }
}

TEST(OvcStrings, PreparedSearchAgreesWithAPlainScan)
{
    // Lines long enough for the sixteen-place steps and their tails, letters of both cases of
    // ASCII and of Windows-1252 (e-acute, s-caron), and the bytes that fold to nothing else.
    const std::string letters = "abAB\xE9\xC9\x9A\x8A \xF7\xDF";
    std::mt19937 rng(11);
    for (int round = 0; round < 4000; ++round) {
        std::string text(static_cast<std::size_t>(rng() % 120), 'a');
        for (char& c : text)
            c = letters[rng() % letters.size()];
        // Even rounds use patterns of 1 to 3 bytes, which chance often places in the text; odd
        // rounds go up to 20.
        std::string pattern(static_cast<std::size_t>(1 + rng() % (round % 2 == 0 ? 3 : 20)), 'a');
        for (char& c : pattern)
            c = letters[rng() % letters.size()];
        // Long random patterns would hardly ever occur by themselves, so every third round plants
        // one. The replaced stretch has the pattern's length, which leaves the text's length
        // alone, and the strict comparison keeps the divisor above 0.
        if (round % 3 == 0 && text.size() > pattern.size())
            text.replace(rng() % (text.size() - pattern.size()), pattern.size(), pattern);
        SCOPED_TRACE(std::to_string(round));
        TSearchPattern exact;
        PrepareSearchPattern(pattern.data(), pattern.size(), true, exact);
        const std::size_t plain = text.find(pattern);
        EXPECT_EQ(SearchPattern(text.data(), text.size(), exact),
                  plain == std::string::npos ? -1 : static_cast<std::ptrdiff_t>(plain));
        std::string up = pattern;
        std::string upText = text;
        CharUpperBuffA(up.data(), up.size());
        CharUpperBuffA(upText.data(), upText.size());
        TSearchPattern folded;
        // With false the case is ignored, and the pattern must come in upper case.
        PrepareSearchPattern(up.data(), up.size(), false, folded);
        const std::size_t found = upText.find(up);
        EXPECT_EQ(SearchPattern(text.data(), text.size(), folded),
                  found == std::string::npos ? -1 : static_cast<std::ptrdiff_t>(found));
    }
}
