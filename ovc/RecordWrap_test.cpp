/*
 * Checks the wrapping, column and splitting routines on small texts whose results can be worked
 * out by hand. The wrapping cases are a table run as one parameterized test, which compares the
 * lines joined into a single string; the later tests look at the line indexes, the column counts
 * and the paragraphs directly. The last test runs the single-byte overloads against the UTF-16
 * ones.
 */
#include "RecordWrap.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The lines as text, each followed by "|", so that blanks at the ends show.
std::string Wrapped(std::u16string_view text, int column)
{
    std::string out;
    for (const TRecordLine& line : RecordWrapParagraph(text, column)) {
        // Only length characters are taken, so skipped blanks do not appear. The cast to char
        // keeps the text intact for ASCII, which is what the cases use.
        for (char16_t c : text.substr(static_cast<std::size_t>(line.start), static_cast<std::size_t>(line.length)))
            out += static_cast<char>(c);
        out += '|';
    }
    return out;
}

struct WrapCase {
    // Becomes part of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    const char* name;
    std::u16string text;
    int column;
    std::string lines;
};

class RecordWrapTest : public testing::TestWithParam<WrapCase> {};

TEST_P(RecordWrapTest, Lines)
{
    const WrapCase& c = GetParam();
    EXPECT_EQ(Wrapped(c.text, c.column), c.lines);
}

// In "tab_pushes_past_column" the TAB would go from column 6 to 8, past 7, so it ends the line and
// is skipped. In "leading_blank" the only break in the first four characters is the blank at 0, so
// it stands alone on its line and the word is then cut hard.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecordWrapTest,
    testing::Values(WrapCase{"fits", u"short line", 20, "short line|"},
                    WrapCase{"exactly_the_column", u"0123456789", 10, "0123456789|"}, WrapCase{"empty", u"", 10, "|"},
                    WrapCase{"after_last_blank", u"the quick brown fox", 12, "the quick |brown fox|"},
                    WrapCase{"blank_at_column_plus_one", u"0123456789 next", 10, "0123456789|next|"},
                    WrapCase{"blanks_after_break_skipped", u"aaaa    bbbb", 6, "aaaa  |bbbb|"},
                    WrapCase{"after_hyphen", u"well-known words", 8, "well-|known |words|"},
                    WrapCase{"hyphen_past_column_not_used", u"abcdefgh-ij", 8, "abcdefgh|-ij|"},
                    WrapCase{"hard_cut", u"abcdefghijklmnop", 5, "abcde|fghij|klmno|p|"},
                    WrapCase{"tab_counts_to_eight", u"ab\tcd efgh", 12, "ab\tcd |efgh|"},
                    WrapCase{"tab_pushes_past_column", u"abcdef\tgh", 7, "abcdef|gh|"},
                    WrapCase{"tab_wider_than_column", u"\t\tx", 4, "\t|x|"},
                    WrapCase{"tab_is_a_break", u"abc\tdefghijk", 10, "abc\t|defghijk|"},
                    WrapCase{"column_one", u"ab cd", 1, "a|b|c|d|"}, WrapCase{"column_zero_is_one", u"ab", 0, "a|b|"},
                    WrapCase{"leading_blank", u" abcdefgh", 4, " |abcd|efgh|"},
                    WrapCase{"record_80", std::u16string(79, u'x') + u" " + std::u16string(10, u'y'), 80,
                             std::string(79, 'x') + " |" + std::string(10, 'y') + "|"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RecordWrap, NextSkipsBlanksAndCoversText)
{
    // The first line takes the four letters and one blank, and the two blanks at 5 and 6 are
    // skipped, so next is 7. The second line runs from 7 to 12 in the same way and the third
    // starts at 13.
    const std::u16string text = u"aaaa   bbbb  cc";
    const auto lines = RecordWrapParagraph(text, 5);
    // The indexing below needs three lines, so a wrong count ends the test here.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].start, 0);
    EXPECT_EQ(lines[0].length, 5);
    EXPECT_EQ(lines[0].next, 7);
    EXPECT_EQ(lines[1].start, 7);
    EXPECT_EQ(lines[2].next, static_cast<int>(text.size()));
    for (std::size_t i = 1; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].start, lines[i - 1].next);
}

TEST(RecordWrap, LongParagraphWorkIsLinear)
{
    const std::u16string text(RecordMaxParagraph, u'z');
    // Column 1 gives the most lines a paragraph can have, one for each character.
    const auto lines = RecordWrapParagraph(text, 1);
    EXPECT_EQ(lines.size(), static_cast<std::size_t>(RecordMaxParagraph));
}

TEST(RecordWrap, ColumnOf)
{
    EXPECT_EQ(RecordColumnOf(u"ab\tc", 0), 0);
    EXPECT_EQ(RecordColumnOf(u"ab\tc", 2), 2);
    EXPECT_EQ(RecordColumnOf(u"ab\tc", 3), 8);
    // The TAB at column 2 reaches 8, and "c" then ends at 9.
    EXPECT_EQ(RecordColumnOf(u"ab\tc", 4), 9);
    EXPECT_EQ(RecordColumnOf(u"\t\t", 2), 16);
    // A count beyond the text stops at its end.
    EXPECT_EQ(RecordColumnOf(u"ab", 99), 2);
}

TEST(RecordWrap, SplitParagraphs)
{
    struct Case {
        const char* name;
        std::u16string text;
        std::vector<std::u16string> paragraphs;
    };
    const Case cases[] = {
        {"empty", u"", {u""}},
        {"crlf_lf_cr", u"a\r\nb\nc\rd", {u"a", u"b", u"c", u"d"}},
        {"final_break", u"a\n", {u"a"}},
        {"blank_lines", u"a\n\nb", {u"a", u"", u"b"}},
        {"long_line", std::u16string(RecordMaxParagraph + 3, u'q'), {std::u16string(RecordMaxParagraph, u'q'), u"qqq"}},
    };
    // The trace names the case in a failure message, as all of them share one comparison.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RecordSplitParagraphs(c.text), c.paragraphs);
    }
}

}  // namespace

namespace {

TEST(RecordWrap, SingleByteTextWrapsTheSame)
{
    const std::string bytes = "the quick\tbrown-fox \xE9t\xE9";
    // Where char is signed, \xE9 widens to another code unit than é. That does not matter here,
    // because it is still one column wide and no break.
    const std::u16string wide(bytes.begin(), bytes.end());
    // At 9 columns "the quick" and "brown-fox" each fill the line, and the TAB and the blank after
    // them are skipped, leaving the three last bytes for a third line.
    const auto a = RecordWrapParagraph(std::string_view(bytes), 9);
    const auto b = RecordWrapParagraph(std::u16string_view(wide), 9);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].start, b[i].start);
        EXPECT_EQ(a[i].length, b[i].length);
        EXPECT_EQ(a[i].next, b[i].next);
    }
    EXPECT_EQ(RecordColumnOf(std::string_view("a\tb"), 3), 9);
    EXPECT_EQ(RecordSplitParagraphs(std::string_view("a\r\nb")), (std::vector<std::string>{"a", "b"}));
}

}  // namespace
