/*
 * Feeds short RTF strings and fixture files to the reader and checks the document model that comes
 * out. The model's UTF-16 text is turned into UTF-8 first, so that expectations can be written as
 * plain byte strings and compared whole. A table of cases covers text, then single tests look at
 * fonts, colours, formats, pictures and the bounds on depth, size and measures. The last tests
 * read the same inputs a piece at a time and hold the result, and what was reported finished on
 * the way, against one whole read.
 */
#include "RtfReader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The span only points into the string, so the string must live as long as the span is read. A
// temporary lasts to the end of the full expression, which is enough for a ReadRtf call.
std::span<const std::uint8_t> Bytes(const std::string& s)
{
    // The length comes from size(), not from a terminator, so test data may hold zero bytes.
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// A file that cannot be opened gives an empty string, not an error. The tests on the content of
// one fixture therefore assert first that the data is not empty.
std::string ReadFixture(const std::string& name)
{
    // Binary mode keeps line ends and raw bytes as the file has them on every platform; the reader
    // is to see exactly those.
    std::ifstream in(std::string(ORBELANE_SOURCE_DIR) + "/tests/fixtures/views/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Encodes UTF-16 as UTF-8 by hand. A high surrogate is joined with the unit after it, which is
// taken to be its low half; a surrogate at the very end is encoded alone in three bytes, so it
// cannot pass for U+FFFD.
std::string Utf8(const std::u16string& s)
{
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char32_t c = s[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size()) {
            // Each half carries ten bits. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600, written below as F0 9F 98 80. The ++i uses up the second half, so the loop
            // does not encode it again.
            c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            // Two bytes hold eleven bits: U+00E9 becomes C3 A9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            // Three bytes hold sixteen bits: U+20AC becomes E2 82 AC.
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The run holding the first occurrence of text.
const TRtfRun* FindRun(const TRtfDocument& doc, const std::u16string& text)
{
    // The search looks inside one run at a time, so text that a format change splits over two runs
    // is not found. The pointer returned goes into doc and is good only while its paragraphs and
    // runs stay in place.
    for (const auto& p : doc.paragraphs)
        for (const auto& r : p.runs)
            if (r.text.find(text) != std::u16string::npos)
                return &r;
    return nullptr;
}

struct TextCase {
    // Becomes part of the test's name, so it must be unique in the table and made of letters,
    // digits and underscores.
    const char* name;
    std::string rtf;
    std::string text;  // UTF-8, paragraphs joined by '\n'
    // Most cases are well formed; only a case that expects another code names it.
    TRtfCode code = TRtfCode::Ok;
};

class RtfTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(RtfTextTest, GivesText)
{
    const TextCase& c = GetParam();
    TRtfDocument doc;
    // The code is checked without stopping, because the text matters after an error too: a file
    // cut short must still give "cut here" along with Unbalanced.
    EXPECT_EQ(ReadRtf(Bytes(c.rtf), doc), c.code);
    EXPECT_EQ(Utf8(doc.PlainText()), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RtfTextTest,
    testing::Values(
        TextCase{"plain", R"({\rtf1 Hello world})", "Hello world"},
        TextCase{"paragraphs", R"({\rtf1 one\par two\par three})", "one\ntwo\nthree"},
        TextCase{"trailing_par_dropped", R"({\rtf1 one\par })", "one"},
        TextCase{"escapes", R"({\rtf1 \{braces\} and \\backslash})", "{braces} and \\backslash"},
        TextCase{"hex_1252", R"({\rtf1\ansi caf\'e9 \'80\'96})", "caf\xC3\xA9 \xE2\x82\xAC\xE2\x80\x93"},
        TextCase{"hex_437", R"({\rtf1\pc \'82\'b3})", "\xC3\xA9\xE2\x94\x82"},
        TextCase{"unicode_skips_uc1", R"({\rtf1 \u8364?x})", "\xE2\x82\xACx"},
        TextCase{"unicode_uc2_skips_hex", R"({\rtf1\uc2 \u233\'65\'65x})", "\xC3\xA9x"},
        TextCase{"unicode_uc0", R"({\rtf1\uc0 \u233 x})", "\xC3\xA9x"},
        TextCase{"unicode_negative", R"({\rtf1 \u-3913?})", "\xEF\x82\xB7"},
        TextCase{"uc_scoped_to_group", R"({\rtf1 {\uc2 \u233??}\u233?x})", "\xC3\xA9\xC3\xA9x"},
        TextCase{"skip_stops_at_brace", R"({\rtf1\uc3 \u233{x}})", "\xC3\xA9x"},
        TextCase{"ignorable_destination", R"({\rtf1 a{\*\foo secret}b})", "ab"},
        TextCase{"ignorable_known_word_skipped", R"({\rtf1 a{\*\b secret}b})", "ab"},
        TextCase{"fonttbl_not_text", R"({\rtf1{\fonttbl{\f0 Arial;}}x})", "x"},
        TextCase{"info_not_text", R"({\rtf1{\info{\title T}{\author A}}x})", "x"},
        TextCase{"field_result_shown", R"({\rtf1{\field{\*\fldinst HYPERLINK "u"}{\fldrslt link}}})", "link"},
        TextCase{"hidden_text", R"({\rtf1 a{\v hidden}b})", "ab"},
        TextCase{"special_chars", R"({\rtf1 \emdash\endash\bullet\lquote\rquote\ldblquote\rdblquote\~})",
                 "\xE2\x80\x94\xE2\x80\x93\xE2\x80\xA2\xE2\x80\x98\xE2\x80\x99\xE2\x80\x9C\xE2\x80\x9D\xC2\xA0"},
        TextCase{"tab_and_line", R"({\rtf1 a\tab b\line c})",
                 "a\tb\xE2\x80\xA8"
                 "c"},
        TextCase{"backslash_newline_is_par", "{\\rtf1 a\\\nb}", "a\nb"},
        TextCase{"raw_newlines_ignored", "{\\rtf1 a\r\nb}", "ab"},
        TextCase{"bin_skipped", "{\\rtf1 a{\\*\\x\\bin3 }}}}b}", "ab"},
        TextCase{"object_result", R"({\rtf1{\object{\*\objdata 0102}{\result shown}}})", "shown"},
        TextCase{"truncated_keeps_text", R"({\rtf1 cut {\b here)", "cut here", TRtfCode::Unbalanced},
        TextCase{"extra_close", R"({\rtf1 a}}}b)", "a"},
        TextCase{"control_word_number_clamped", R"({\rtf1\fs99999999999999999999 x})", "x"},
        TextCase{"surrogate_pair", R"({\rtf1\uc2 \u-10179\'3f\'3f\u-8704??})", "\xF0\x9F\x98\x80"},
        TextCase{"lone_surrogate_repaired", R"({\rtf1 \u-10179?x})", "\xEF\xBF\xBDx"},
        TextCase{"table_cells",
                 R"({\rtf1\trowd\cellx100\cellx200{\pard\intbl a\par}\cell{\pard\intbl b\par}\cell\row after\par})",
                 "a\tb\nafter"},
        TextCase{"two_paragraphs_in_cell", R"({\rtf1{\pard\intbl a\par b\cell}\row})", "a\nb"},
        TextCase{"not_rtf", "plain text", "", TRtfCode::NotRtf}),
    [](const auto& info) { return std::string(info.param.name); });

// All five characters of the signature are needed, a version number after them is not. Only blanks
// may come before it.
TEST(RtfReader, SniffsSignature)
{
    EXPECT_TRUE(SniffRtf(Bytes("{\\rtf1}")));
    EXPECT_TRUE(SniffRtf(Bytes("\r\n {\\rtf")));
    EXPECT_FALSE(SniffRtf(Bytes("{\\rt")));
    EXPECT_FALSE(SniffRtf(Bytes("x{\\rtf1")));
}

TEST(RtfReader, WordPadStyleFile)
{
    const std::string data = ReadFixture("wordpad_like.rtf");
    ASSERT_FALSE(data.empty());
    TRtfDocument doc;
    ASSERT_EQ(ReadRtf(Bytes(data), doc), TRtfCode::Ok);
    // Sizes are asserted, not just expected, before the elements are indexed: a short table then
    // ends the test here.
    ASSERT_EQ(doc.fonts.size(), 3u);
    EXPECT_EQ(doc.fonts[1].name, "Times New Roman");
    EXPECT_EQ(doc.defaultFont, 0);
    ASSERT_EQ(doc.colors.size(), 3u);
    EXPECT_TRUE(doc.colors[0].isAuto);
    EXPECT_EQ(doc.colors[1].red, 255);
    EXPECT_EQ(doc.colors[2].blue, 255);
    EXPECT_EQ(Utf8(doc.PlainText()),
              "Plain Arial text.\nBold, italic, underlined, struck.\nRed text and big blue.\nCentred Times\n"
              "Right Courier\nCol1\tCol2\tCol3\nCaf\xC3\xA9 \xE2\x82\xAC 5 \xE2\x82\xAC\nVisible");

    const TRtfRun* bold = FindRun(doc, u"Bold");
    ASSERT_NE(bold, nullptr);
    EXPECT_TRUE(bold->format.bold);
    // Sizes are in half points: 22 is 11 points, and the 32 further down is 16.
    EXPECT_EQ(bold->format.halfPoints, 22);
    EXPECT_TRUE(FindRun(doc, u"italic")->format.italic);
    EXPECT_TRUE(FindRun(doc, u"underlined")->format.underline);
    EXPECT_TRUE(FindRun(doc, u"struck")->format.strike);
    EXPECT_FALSE(FindRun(doc, u"Plain")->format.bold);
    // A position in doc.colors, where entry 1 was found to be the red one above.
    EXPECT_EQ(FindRun(doc, u"Red text")->format.foreground, 1);
    const TRtfRun* big = FindRun(doc, u"big blue");
    EXPECT_EQ(big->format.foreground, 2);
    EXPECT_EQ(big->format.halfPoints, 32);
    EXPECT_EQ(FindRun(doc, u"Centred")->format.font, 1);

    // A twip is a twentieth of a point, so this is 10 points.
    EXPECT_EQ(doc.paragraphs[0].spaceAfterTwips, 200);
    EXPECT_EQ(doc.paragraphs[3].align, TRtfAlign::Center);
    EXPECT_EQ(doc.paragraphs[4].align, TRtfAlign::Right);
    // The alignment of the paragraph before, on the right, must not carry over.
    EXPECT_EQ(doc.paragraphs[5].align, TRtfAlign::Left);
    // One and two inches, at 1440 twips to the inch.
    EXPECT_EQ(doc.paragraphs[5].tabsTwips, (std::vector<int>{1440, 2880}));
}

TEST(RtfReader, PandocFile)
{
    const std::string data = ReadFixture("pandoc_styled.rtf");
    ASSERT_FALSE(data.empty());
    TRtfDocument doc;
    ASSERT_EQ(ReadRtf(Bytes(data), doc), TRtfCode::Ok);
    const std::string text = Utf8(doc.PlainText());
    // rfind with position 0 can match only at the start, so this is a prefix test; the rest of the
    // text is left open and printed on failure.
    EXPECT_EQ(text.rfind("Heading One\nPlain text with bold words, italic words and struck words.\n"
                         "Accents: caf\xC3\xA9, na\xC3\xAFve, \xC3\x86r\xC3\xB8; a euro sign \xE2\x82\xAC and an em "
                         "dash \xE2\x80\x94.\n"
                         "\xE2\x80\xA2\tfirst item\n\xE2\x80\xA2\tsecond item",
                         0),
              0u)
        << text;
    // Each table row is one line, its cells separated by TABs.
    EXPECT_NE(text.find("\nLeft\tRight\na\tb\n"), std::string::npos) << text;
    const TRtfRun* heading = FindRun(doc, u"Heading One");
    ASSERT_NE(heading, nullptr);
    EXPECT_TRUE(heading->format.bold);
    EXPECT_EQ(heading->format.halfPoints, 36);
    EXPECT_EQ(doc.fonts[0].name, "Helvetica");
    EXPECT_EQ(doc.paragraphs[3].leftTwips, 360);
    // A hanging indent: the first line starts at 360 - 360 = 0, where the bullet stands, and the
    // lines after it at 360.
    EXPECT_EQ(doc.paragraphs[3].firstTwips, -360);
}

TEST(RtfReader, OfficeStyleFile)
{
    const std::string data = ReadFixture("office_like.rtf");
    ASSERT_FALSE(data.empty());
    TRtfDocument doc;
    ASSERT_EQ(ReadRtf(Bytes(data), doc), TRtfCode::Ok);
    EXPECT_EQ(Utf8(doc.PlainText()),
              "Office Heading\nCentred bold and blue \xE2\x82\xAC 10\n\xE2\x80\xA2\tListed item");
    ASSERT_EQ(doc.fonts.size(), 4u);
    EXPECT_EQ(doc.fonts[2].name, "Liberation Serif");
    // A position in doc.fonts, not the number that \deff gives; the two may differ, which is why
    // the model keeps fontNumbers beside the fonts.
    EXPECT_EQ(doc.defaultFont, 2);
    EXPECT_EQ(FindRun(doc, u"Office Heading")->format.halfPoints, 28);
    // The run's font is looked up in the table, so this fails if the run holds the file's font
    // number instead of a position.
    EXPECT_EQ(doc.fonts[FindRun(doc, u"Office Heading")->format.font].name, "Liberation Sans");
    EXPECT_TRUE(FindRun(doc, u"bold")->format.bold);
    EXPECT_EQ(FindRun(doc, u"blue")->format.foreground, 2);
    EXPECT_EQ(doc.paragraphs[1].align, TRtfAlign::Center);
    EXPECT_EQ(doc.paragraphs[2].leftTwips, 720);
}

// The font in force decides how a byte is read. No decoder is passed here, so only the code pages
// the reader knows itself are available.
TEST(RtfReader, FontCharsetChoosesCodePage)
{
    TRtfDocument doc;
    ASSERT_EQ(ReadRtf(Bytes(R"({\rtf1\ansi{\fonttbl{\f0\fcharset0 A;}{\f1\fcharset2 Symbol;}{\f2\fcharset204 C;}})"
                            R"(\f1\'b7\f0\'b7\f2\'e0})"),
                      doc),
              TRtfCode::Ok);
    // The same byte B7 is a bullet, U+2022, in the symbol font and a middle dot, U+00B7, in the
    // font of charset 0. E0 in the Cyrillic font falls back to U+00E0.
    EXPECT_EQ(Utf8(doc.PlainText()), "\xE2\x80\xA2\xC2\xB7\xC3\xA0");
    EXPECT_FALSE(doc.codePageSupported);  // Cyrillic falls back to Windows-1252
    // Charset 204 names code page 1251, and the font keeps that number even though its bytes could
    // not be decoded.
    EXPECT_EQ(doc.fonts[2].codePage, 1251);
}

// The file offers one picture twice, in \shppict and again as a metafile in \nonshppict. Only the
// first may be kept, or the picture would show twice.
TEST(RtfReader, PictureIsKept)
{
    TRtfDocument doc;
    ASSERT_EQ(ReadRtf(Bytes(R"({\rtf1 a{\*\shppict{\pict\pngblip\picw2\pich3\picwgoal300\pichgoal450 89 50 4e47}})"
                            R"({\nonshppict{\pict\wmetafile8 0102}}b})"),
                      doc),
              TRtfCode::Ok);
    ASSERT_EQ(doc.pictures.size(), 1u);
    const TRtfPicture& pic = doc.pictures[0];
    EXPECT_EQ(pic.kind, TRtfPictureKind::Png);
    // The blanks between the hex digits are not data.
    EXPECT_EQ(pic.data, (std::vector<std::uint8_t>{0x89, 0x50, 0x4E, 0x47}));
    EXPECT_EQ(pic.widthTwips, 300);
    EXPECT_EQ(pic.heightTwips, 450);
    // The picture stands in the text as U+FFFC. The literal is cut before the b because b is a hex
    // digit and would be read as part of the escape.
    EXPECT_EQ(Utf8(doc.PlainText()), "a\xEF\xBF\xBC"
                                     "b");
}

TEST(RtfReader, BinaryPictureData)
{
    // The four bytes are a zero, both braces and a backslash. Read as RTF they would close and
    // open groups; \bin4 makes them plain data. The explicit length is needed because the
    // constructor without one would stop at the leading zero.
    const std::string rtf = std::string("{\\rtf1{\\pict\\pngblip\\bin4 ") + std::string("\x00}{\\", 4) + "}z}";
    TRtfDocument doc;
    ASSERT_EQ(ReadRtf(Bytes(rtf), doc), TRtfCode::Ok);
    ASSERT_EQ(doc.pictures.size(), 1u);
    EXPECT_EQ(doc.pictures[0].data, (std::vector<std::uint8_t>{0x00, '}', '{', '\\'}));
    EXPECT_EQ(Utf8(doc.PlainText()), "\xEF\xBF\xBCz");
}

// 100000 groups are far past RtfMaxDepth. What is inside them is dropped, but their braces must
// still be counted, so that the b lands back in the outer group and is kept.
TEST(RtfReader, DeepNestingIsBounded)
{
    const std::string rtf = "{\\rtf1 a" + std::string(100000, '{') + "lost" + std::string(100000, '}') + "b}";
    TRtfDocument doc;
    EXPECT_EQ(ReadRtf(Bytes(rtf), doc), TRtfCode::TooDeep);
    EXPECT_EQ(Utf8(doc.PlainText()), "ab");
}

TEST(RtfReader, ModelSizeIsBounded)
{
    // Two tab stops in each of 2^20 paragraphs would make 2^21, twice RtfMaxTabStops, so that
    // bound is reached as well.
    std::string rtf = "{\\rtf1\\tx100\\tx200 ";
    // Two marks more than there are paragraphs. The last paragraph takes the x that reaches the
    // bound, the two x after it and the end, hence the three line breaks expected below.
    for (std::size_t i = 0; i < RtfMaxParagraphs + 2; ++i)
        rtf += "x\\par ";
    rtf += "end}";
    TRtfDocument doc;
    ASSERT_EQ(ReadRtf(Bytes(rtf), doc), TRtfCode::Ok);
    EXPECT_EQ(doc.paragraphs.size(), RtfMaxParagraphs);
    // Past the bound, paragraph marks go on as line breaks: no text is lost.
    EXPECT_EQ(doc.paragraphs.back().runs.back().text, u"x\u2028x\u2028x\u2028end");
    std::size_t tabs = 0;
    for (const auto& p : doc.paragraphs)
        tabs += p.tabsTwips.size();
    EXPECT_LE(tabs, RtfMaxTabStops);
}

TEST(RtfReader, MeasuresAreWhatAPageHolds)
{
    // Each measure at its largest and most negative, past them, and at values a page holds,
    // which stay as they are.
    struct TCase {
        const char* word;
        // A pointer to member, so that one loop can check every measure in its own field.
        int TRtfParagraph::*field;
    };
    // \lin and \rin write to the same fields as \li and \ri.
    const TCase cases[] = {
        {"sa", &TRtfParagraph::spaceAfterTwips}, {"sb", &TRtfParagraph::spaceBeforeTwips},
        {"li", &TRtfParagraph::leftTwips},       {"lin", &TRtfParagraph::leftTwips},
        {"ri", &TRtfParagraph::rightTwips},      {"rin", &TRtfParagraph::rightTwips},
        {"fi", &TRtfParagraph::firstTwips},
    };
    // Values on both sides of the limit: 32767 stays, 32768 is cut to it, and 99999999999 does not
    // even fit an int. The lower limit is -32767, the mirror of the upper one.
    const std::pair<const char*, int> values[] = {
        {"2147483647", RtfMaxPageTwips},
        {"-2147483648", -RtfMaxPageTwips},
        {"99999999999", RtfMaxPageTwips},
        {"32768", RtfMaxPageTwips},
        {"32767", 32767},
        {"-32767", -32767},
        {"180", 180},
        {"-360", -360},
        {"0", 0},
    };
    for (const TCase& c : cases) {
        for (const auto& [text, expected] : values) {
            SCOPED_TRACE(std::string(c.word) + text);
            // For "sa" and "180" this is {\rtf1\sa180\tx180 x\par}: the same number goes to the
            // measure and to a tab stop, which must be clamped alike.
            const std::string rtf = std::string("{\\rtf1\\") + c.word + text + "\\tx" + text + " x\\par}";
            TRtfDocument doc;
            ASSERT_EQ(ReadRtf(Bytes(rtf), doc), TRtfCode::Ok);
            ASSERT_EQ(doc.paragraphs.size(), 1u);
            EXPECT_EQ(doc.paragraphs[0].*c.field, expected);
            EXPECT_EQ(doc.paragraphs[0].tabsTwips, std::vector<int>{expected});
        }
    }
    // The limit on \fs follows from the page measure: a half point is 10 twips, so 3276 of them
    // are 32760 twips and still fit, while 3277 would be 32770. At the other end the size stops at
    // 2, one point.
    for (const auto& [text, halfPoints] : {std::pair{"2147483647", 3276}, std::pair{"-2147483648", 2},
                                           std::pair{"3276", 3276}, std::pair{"3277", 3276}, std::pair{"22", 22}}) {
        SCOPED_TRACE(text);
        TRtfDocument doc;
        ASSERT_EQ(ReadRtf(Bytes(std::string("{\\rtf1\\fs") + text + " x}"), doc), TRtfCode::Ok);
        EXPECT_EQ(FindRun(doc, u"x")->format.halfPoints, halfPoints);
    }
}

TEST(RtfReader, TablesInCellsStayFlat)
{
    // Tables nested in cells, as writers mark them (\itapN, \nestcell, \nestrow), however deep,
    // become lines of cells apart by tabs, with no more depth than one table has.
    std::string rtf = "{\\rtf1 ";
    // The levels are only numbers in \itap; each helper group is closed before the next level, so
    // RtfMaxDepth plays no part. The \nestrow inside that group must add no line break.
    for (int level = 1; level <= 5000; ++level)
        rtf += "\\intbl\\itap" + std::to_string(level) + " c" + std::to_string(level) +
               "\\nestcell{\\*\\nesttableprops\\trowd\\cellx500\\nestrow}";
    rtf += "\\cell\\row after}";
    TRtfDocument doc;
    ASSERT_EQ(ReadRtf(Bytes(rtf), doc), TRtfCode::Ok);
    // One paragraph for the whole row with everything nested in it, and one for the text after.
    ASSERT_EQ(doc.paragraphs.size(), 2u);
    const std::string text = Utf8(doc.PlainText());
    EXPECT_TRUE(text.starts_with("c1\tc2\tc3\t")) << text.substr(0, 20);
    // The TAB after c5000 separates it from the outer cell, which is empty and closed by \cell;
    // then \row ends the line.
    EXPECT_TRUE(text.ends_with("\tc5000\t\nafter")) << text.substr(text.size() - 20);
}

// The counterpart of the test on deep nesting: 50 levels are below the cap, so nothing is lost and
// the bold set in the innermost group ends with it.
TEST(RtfReader, ShallowNestingKeepsText)
{
    const std::string rtf = "{\\rtf1 a" + std::string(50, '{') + "\\b in" + std::string(50, '}') + "b}";
    TRtfDocument doc;
    EXPECT_EQ(ReadRtf(Bytes(rtf), doc), TRtfCode::Ok);
    EXPECT_EQ(Utf8(doc.PlainText()), "ainb");
    EXPECT_FALSE(FindRun(doc, u"b")->format.bold);
}

TEST(RtfReader, FormatScopedToGroups)
{
    TRtfDocument doc;
    ASSERT_EQ(ReadRtf(Bytes(R"({\rtf1 {\b\i x}y\plain\ul z\ul0 w})"), doc), TRtfCode::Ok);
    ASSERT_EQ(doc.paragraphs.size(), 1u);
    const auto& runs = doc.paragraphs[0].runs;
    // One run for each stretch of equal format: x, y, z and w.
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_TRUE(runs[0].format.bold && runs[0].format.italic);
    // Closing the group brings back the format from before it.
    EXPECT_FALSE(runs[1].format.bold);
    EXPECT_TRUE(runs[2].format.underline);
    EXPECT_FALSE(runs[3].format.underline);
}

TEST(RtfReader, BrokenFilesNeverThrow)
{
    // Every prefix of a real file reads without fault and keeps what came before the cut.
    const std::string data = ReadFixture("wordpad_like.rtf");
    // Goes up to and including the full size, so the empty input and the whole file are both read.
    for (std::size_t n = 0; n <= data.size(); ++n) {
        SCOPED_TRACE(n);
        TRtfDocument doc;
        const TRtfCode code = ReadRtf(Bytes(data.substr(0, n)), doc);
        // Fewer than five bytes cannot hold the signature.
        if (n < 5) {
            EXPECT_EQ(code, TRtfCode::NotRtf);
        } else if (n < data.size() - 1) {
            EXPECT_EQ(code, TRtfCode::Unbalanced);
        }
    }
}

// A paragraph as text, its properties and each run's format and text, to compare two reads.
std::string Describe(const TRtfParagraph& p, std::size_t runs, bool properties = true)
{
    // The numbers are kept apart by blanks and the runs by bars, so a difference shows in the
    // failure message.
    std::ostringstream out;
    if (properties) {
        out << static_cast<int>(p.align) << ' ' << p.leftTwips << ' ' << p.rightTwips << ' ' << p.firstTwips << ' '
            << p.spaceBeforeTwips << ' ' << p.spaceAfterTwips << " tabs";
        for (int t : p.tabsTwips)
            out << ' ' << t;
    }
    // Stops at whichever is smaller, the limit or the number of runs; SIZE_MAX asks for all of
    // them.
    for (std::size_t i = 0; i < runs && i < p.runs.size(); ++i) {
        const TRtfRun& r = p.runs[i];
        const TRtfCharFormat& f = r.format;
        out << " | " << f.bold << f.italic << f.underline << f.strike << f.hidden << static_cast<int>(f.script) << ' '
            << f.font << ' ' << f.halfPoints << ' ' << f.foreground << ' ' << f.background << ' ' << r.picture << ' '
            << Utf8(r.text);
    }
    return out.str();
}

// Files to read in pieces: the fixtures and the fuzz corpus, which holds every odd input found.
std::vector<std::string> PieceInputs()
{
    std::vector<std::string> inputs = {ReadFixture("wordpad_like.rtf"), ReadFixture("pandoc_styled.rtf"),
                                       ReadFixture("office_like.rtf"),
                                       R"({\rtf1\trowd\cellx100{\pard\intbl a\par}\cell b\tab\row {\b x}\u-10179?y})",
                                       R"({\rtf1 \u-10179?\u-8704? {\pict\pngblip 89504e47}z\par\par)"};
    const std::filesystem::path corpus = std::string(ORBELANE_SOURCE_DIR) + "/tests/fixtures/views/rtf_corpus";
    // Takes the files directly in the folder, in whatever order the file system gives; no test may
    // depend on that order.
    for (const auto& entry : std::filesystem::directory_iterator(corpus))
        inputs.push_back(ReadFixture("rtf_corpus/" + entry.path().filename().string()));
    return inputs;
}

TEST(RtfReader, ReadInPiecesGivesWhatOneReadGives)
{
    // What the reader reports finished never changes afterwards: a builder may take it at once.
    for (const std::string& data : PieceInputs()) {
        TRtfDocument whole;
        const TRtfCode code = ReadRtf(Bytes(data), whole);
        // With 1 the reader stops as often as it can, 7 puts the stops elsewhere, and 4096 takes
        // small inputs in one go.
        for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
            SCOPED_TRACE(data.substr(0, 60) + " piece " + std::to_string(piece));
            TRtfDocument doc;
            TRtfReader reader(Bytes(data), doc);
            std::vector<std::string> finished;
            std::size_t reads = 0;
            bool done = false;
            while (!done) {
                done = reader.Read(piece);
                ++reads;
                // The count of finished paragraphs may neither pass what is in the model nor go
                // back between two reads.
                ASSERT_LE(reader.FinishedParagraphs(), doc.paragraphs.size());
                ASSERT_GE(reader.FinishedParagraphs(), finished.size());
                // Each paragraph is written down the moment it is reported finished. Describing it
                // only at the end would hide a change made in between.
                while (finished.size() < reader.FinishedParagraphs())
                    finished.push_back(Describe(doc.paragraphs[finished.size()], SIZE_MAX));
                // Every read has to move on in the input; a reader that stood still would
                // otherwise keep this loop running for ever.
                ASSERT_LE(reads, data.size() + 2);
            }
            EXPECT_EQ(reader.Result(), code);
            // At the end nothing is left open, so finished holds an entry for every index compared
            // below.
            EXPECT_EQ(reader.FinishedParagraphs(), doc.paragraphs.size());
            ASSERT_EQ(doc.paragraphs.size(), whole.paragraphs.size());
            for (std::size_t i = 0; i < whole.paragraphs.size(); ++i)
                EXPECT_EQ(finished[i], Describe(whole.paragraphs[i], SIZE_MAX)) << i;
            EXPECT_EQ(doc.pictures.size(), whole.pictures.size());
            if (piece == 1 && data.size() > 4096) {
                EXPECT_GT(reads, data.size() / 8);  // a piece ends at the first token's end
            }
        }
    }
}

// A paragraph still being read may be shown early, except for its last run, which can still grow.
TEST(RtfReader, RunsBeforeTheLastOfAParagraphStillReadDoNotChange)
{
    const std::string data = ReadFixture("pandoc_styled.rtf");
    TRtfDocument whole;
    ReadRtf(Bytes(data), whole);
    TRtfDocument doc;
    TRtfReader reader(Bytes(data), doc);
    while (!reader.Read(3)) {
        // The count of finished paragraphs is also the index of the first one still open.
        const std::size_t open = reader.FinishedParagraphs();
        const std::size_t runs = doc.paragraphs[open].runs.size();
        // With a single run there is nothing settled to compare. The open paragraph may also have
        // no counterpart in the whole read, as an empty one after the last \par is dropped at the
        // end.
        if (runs > 1 && open < whole.paragraphs.size()) {
            // Its properties are known only at its end.
            ASSERT_EQ(Describe(doc.paragraphs[open], runs - 1, false),
                      Describe(whole.paragraphs[open], runs - 1, false));
        }
    }
}

// A refusal is complete at the first call: Read returns true, the code is set and no paragraph is
// reported.
TEST(RtfReader, ReaderRefusesWhatReadRtfRefuses)
{
    TRtfDocument doc;
    TRtfReader notRtf(Bytes("plain"), doc);
    EXPECT_TRUE(notRtf.Read(1));
    EXPECT_EQ(notRtf.Result(), TRtfCode::NotRtf);
    EXPECT_EQ(notRtf.FinishedParagraphs(), 0u);
}

}  // namespace
