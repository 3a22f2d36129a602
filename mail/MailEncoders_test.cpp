#include "MailEncoders.h"

#include "MemoryByteSource.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Keeps the full length of the view, so a std::string with a zero byte inside goes through whole,
// and \xe9 becomes 233 even where char is signed.
std::vector<std::uint8_t> Bytes(std::string_view text)
{
    return {text.begin(), text.end()};
}

template <class TEncoder>
TMailLines EncodeAll(const std::vector<std::uint8_t>& data)
{
    TMemoryByteSource memory(data);
    const TByteSource source = memory.Source();
    TMailLines lines;
    TEncoder encoder(source, lines);
    encoder.Encode();
    return lines;
}

std::string Join(const TMailLines& lines, std::string_view end)
{
    std::string text;
    for (std::string_view line : lines) {
        text += line;
        text += end;
    }
    return text;
}

// What a shell command prints.
std::string RunFilter(const std::string& command)
{
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return out;
    char buffer[65536];
    std::size_t got = 0;
    // Appends by count, since decoded output may hold zero bytes that would cut a C string short.
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, got);
    ::pclose(pipe);
    // The exit status is dropped on purpose for uudecode, which may report failure although its
    // bytes are right.
    return out;
}

// The standard fixes the sequence of mt19937, so a seed gives the same bytes on every platform;
// the cast keeps the low eight bits of each draw.
std::vector<std::uint8_t> RandomBytes(std::size_t size, unsigned seed)
{
    std::mt19937 generator(seed);
    std::vector<std::uint8_t> bytes(size);
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(generator());
    return bytes;
}

// Sizes on both sides of a full group: 45 for uuencode, 57 for base64, with 90 and 114 as two full
// groups. 0 to 4 cover the padding.
const std::vector<std::size_t> kSizes = {0, 1, 2, 3, 4, 44, 45, 46, 56, 57, 58, 90, 114, 1000, 4095, 100003};

struct TLineCase {
    const char* name;
    std::string input;
    TMailLines base64;
    TMailLines uu;
};

// "A" is 01000001: its first six bits are 16, and the two left over, filled up with zeros, are 16
// again. Base64 entry 16 is Q, and == pads the rest; uuencode writes entry 1 for the count and
// entry 16 twice, giving !00.
TEST(MailEncoders, GroupLinesFollowTheTable)
{
    const std::vector<TLineCase> cases = {
        {"empty", "", {""}, {"``"}},
        {"letter A", "A", {"QQ=="}, {"!00"}},
        {"abc", "abc", {"YWJj"}, {"#86)C`"}},
        {"two bytes", "ab", {"YWI="}, {"\"86("}},
    };
    for (const TLineCase& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(EncodeAll<TBase64>(Bytes(row.input)), row.base64);
        EXPECT_EQ(EncodeAll<TUUCode>(Bytes(row.input)), row.uu);
    }
}

// Encode goes on until a group comes up short. 45 bytes fill one, so a second read finds nothing
// and adds a line of its own, while 44 bytes finish in one line. A full uuencode line is the count
// and 45 × 4 / 3 = 60 characters, without the extra one of a short group.
TEST(MailEncoders, FullGroupsEndWithTheLineOfTheEmptyRead)
{
    const TMailLines uu = EncodeAll<TUUCode>(RandomBytes(45, 1));
    ASSERT_EQ(uu.size(), 2u);
    EXPECT_EQ(uu[0].size(), 61u);
    EXPECT_EQ(uu[0][0], 'M');
    EXPECT_EQ(uu[1], "``");
    const TMailLines b64 = EncodeAll<TBase64>(RandomBytes(57, 2));
    ASSERT_EQ(b64.size(), 2u);
    EXPECT_EQ(b64[0].size(), 76u);
    EXPECT_EQ(b64[1], "");
    // A short uuencode group keeps n × 4 / 3 + 1 characters: 44 bytes give 59.
    const TMailLines short44 = EncodeAll<TUUCode>(RandomBytes(44, 3));
    ASSERT_EQ(short44.size(), 1u);
    EXPECT_EQ(short44[0].size(), 60u);
    EXPECT_EQ(short44[0][0], 'L');
}

TEST(MailEncoders, GroupEncodersTakeOneBlockOfExactlyTheirLines)
{
    for (std::size_t size : kSizes) {
        SCOPED_TRACE(size);
        const std::vector<std::uint8_t> data = RandomBytes(size, 9);
        const TMailLines b64 = EncodeAll<TBase64>(data);
        EXPECT_EQ(b64.BlocksTaken(), 1u);
        EXPECT_EQ(b64.Capacity(), b64.Text().size());
        EXPECT_EQ(TBase64::EncodedBytes(static_cast<std::int64_t>(size)), b64.Text().size());
        const TMailLines uu = EncodeAll<TUUCode>(data);
        EXPECT_EQ(uu.BlocksTaken(), 1u);
        EXPECT_EQ(uu.Capacity(), uu.Text().size());
    }
    // Quoted-printable cannot know its size ahead; it reserves once from the input's length.
    const TMailLines qp = EncodeAll<TQuotedPrintable>(RandomBytes(100003, 10));
    EXPECT_EQ(qp.BlocksTaken(), 1u);
}

TEST(MailEncoders, LinesOfOneLengthAndOthersMixed)
{
    TMailLines lines;
    const std::vector<std::string> added = {"abc", "def", "ghi", "", "jk", "lmn", "opqrs"};
    for (const std::string& line : added)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), added.size());
    for (std::size_t i = 0; i < added.size(); ++i)
        EXPECT_EQ(lines[i], added[i]) << i;
    EXPECT_EQ(lines.Text(), "abc\ndef\nghi\n\njk\nlmn\nopqrs\n");
    std::vector<std::string> seen;
    for (std::string_view line : lines)
        seen.emplace_back(line);
    EXPECT_EQ(seen, added);
    for (std::size_t left = added.size(); left > 0; --left) {
        lines.pop_back();
        EXPECT_EQ(lines.size(), left - 1);
        EXPECT_EQ(lines, TMailLines(lines));
    }
    EXPECT_TRUE(lines.empty());
    lines.push_back("xy");
    lines.push_back("z");
    EXPECT_EQ(lines, (TMailLines{"xy", "z"}));
    EXPECT_NE(lines, (TMailLines{"x", "yz"}));
    EXPECT_THROW(lines.push_back("a\nb"), std::invalid_argument);
    EXPECT_EQ(lines.size(), 2u);
    // Many lines after the run, by index, in order and taken off again.
    TMailLines many;
    std::vector<std::string> made;
    for (int i = 0; i < 300; ++i) {
        made.push_back(i < 5 ? "run"
                             : std::string(static_cast<std::size_t>(i * 7 % 23), static_cast<char>('a' + i % 26)));
        many.push_back(made.back());
    }
    for (std::size_t i = 0; i < made.size(); ++i)
        ASSERT_EQ(many[i], made[i]) << i;
    std::size_t index = 0;
    for (std::string_view line : many)
        ASSERT_EQ(line, made[index++]);
    EXPECT_EQ(index, made.size());
    while (!many.empty()) {
        ASSERT_EQ(many.back(), made.back());
        many.pop_back();
        made.pop_back();
        ASSERT_EQ(many.size(), made.size());
    }
}

TEST(MailEncoders, Base64MatchesCoreutils)
{
    for (std::size_t size : kSizes) {
        SCOPED_TRACE(size);
        const std::vector<std::uint8_t> data = RandomBytes(size, static_cast<unsigned>(size));
        const std::string path = WriteTempFile("b64.bin", data);
        const std::string expected = RunFilter("base64 -w 76 " + path);
        TMailLines lines = EncodeAll<TBase64>(data);
        // On an empty list back() would index before the first line, so the test stops here.
        ASSERT_FALSE(lines.empty());
        if (lines.back().empty())
            lines.pop_back();  // the line of the last, empty read
        EXPECT_EQ(Join(lines, "\n"), expected);
    }
}

TEST(MailEncoders, UuencodeDecodesWithSharutils)
{
    for (std::size_t size : kSizes) {
        SCOPED_TRACE(size);
        const std::vector<std::uint8_t> data = RandomBytes(size, static_cast<unsigned>(size) + 7);
        // The block as the mail client writes it; uudecode stops at the empty line of a size
        // that is a multiple of 45 and then misses "end" (exit 2), so only the bytes count.
        const std::string block = "begin 600 x.bin\n" + Join(EncodeAll<TUUCode>(data), "\n") + "`\nend\n";
        const std::string path = WriteTempFile("uu.txt", block);
        const std::string decoded = RunFilter("uudecode -o /dev/stdout " + path + " 2>/dev/null");
        EXPECT_EQ(decoded, std::string(data.begin(), data.end()));
    }
}

// Text with every kind of line end, escapes, long lines with and without blanks; no line ends
// in a blank (the decoder drops trailing blanks, as mail hops may).
std::string MakeQpText(unsigned seed)
{
    std::mt19937 generator(seed);
    const std::vector<std::string> ends = {"\n", "\r\n", "\r", "\n\n", "\r\n\r\n"};
    const std::string alphabet = "abcdefghij KLMNOP=.\t\x01\xe9\xff";
    std::string text;
    for (int line = 0; line < 200; ++line) {
        const std::size_t length = generator() % 300;
        for (std::size_t i = 0; i < length; ++i)
            text += alphabet[generator() % alphabet.size()];
        while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
            text.pop_back();
        // The x keeps blanks off the line's end. It also parts a CR from the LF of a following
        // line of length 0, which would otherwise merge into one CR LF.
        text += "x" + ends[generator() % ends.size()];
    }
    // A lone LF as the last byte would be encoded as =0A instead of ending a line, so the text
    // closes with a word.
    return text + "end";
}

TEST(MailEncoders, QuotedPrintableDecodesWithPython)
{
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        const std::string text = MakeQpText(seed);
        const std::string path = WriteTempFile("qp.txt", Join(EncodeAll<TQuotedPrintable>(Bytes(text)), "\n"));
        const std::string decoded =
            RunFilter("/usr/bin/python3 -c 'import quopri,sys; "
                      "sys.stdout.buffer.write(quopri.decodestring(open(sys.argv[1],\"rb\").read()))' " +
                      path);
        // Every line end comes back as LF: CR LF as one, the others one each.
        std::string expected;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                continue;
            expected += text[i] == '\r' ? '\n' : text[i];
        }
        EXPECT_EQ(decoded, expected + "\n");  // the last encoded line's end
    }
}

struct TQpCase {
    const char* name;
    std::string input;
    TMailLines lines;
};

// A paragraph of exactly 65 bytes without a blank still gets a soft break and then an empty last
// line. The 62 b's and " ccc" make 66 bytes, so the cut falls before the blank at offset 62, and
// that blank opens the next line.
TEST(MailEncoders, QuotedPrintableLineRules)
{
    const std::string sixtyFive(65, 'a');
    const std::string blanks = std::string(62, 'b') + " ccc";
    const std::vector<TQpCase> cases = {
        {"empty", "", {""}},
        {"escapes", "a=b\xe9\t", {"a=3Db=E9=09"}},
        {"crlf pairs", "one\r\n\r\ntwo", {"one", "", "two"}},
        {"lf lf keeps the blank line", "one\n\ntwo", {"one", "", "two"}},
        {"lf cr is two", "one\n\rtwo", {"one", "", "two"}},
        {"cr cr is two", "one\r\rtwo", {"one", "", "two"}},
        {"last lone lf", "one\n", {"one=0A"}},
        {"last crlf", "one\r\n", {"one"}},
        {"sixty-five without blank", sixtyFive, {sixtyFive + "=", ""}},
        {"break at the blank", blanks, {std::string(62, 'b') + "=", " ccc"}},
        {"nul and del", std::string("a\0b\x7f", 4), {"a=00b\x7f"}},
        {"trailing blank stays", "a ", {"a "}},
    };
    for (const TQpCase& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(EncodeAll<TQuotedPrintable>(Bytes(row.input)), row.lines);
    }
}

TEST(MailEncoders, QuotedPrintableBreaksAtTheBlankJustPastTheWidth)
{
    // The blank at offset 65 is the first byte of the next piece.
    const std::string text = std::string(65, 'x') + " y";
    TMailLines lines;
    TQuotedPrintable::BreakParagraph(text, 65, lines);
    EXPECT_EQ(lines, (TMailLines{std::string(65, 'x') + "=", " y"}));
}

// EscapeLine adds no soft break itself: "ab" stays "ab" with the flag set. The flag spares just
// the last byte, so the first sign in "x==" becomes =3D.
TEST(MailEncoders, QuotedPrintableEscapeLeavesOnlyTheSoftBreak)
{
    struct TCase {
        std::string line;
        bool softBreak;
        std::string escaped;
    };
    const std::vector<TCase> cases = {
        {"a=b", false, "a=3Db"}, {"a=", true, "a="},         {"x==", true, "x=3D="}, {"=", true, "="},
        {"ab", true, "ab"},      {"\t\xff", true, "=09=FF"}, {"", true, ""},         {"a=", false, "a=3D"},
    };
    for (const TCase& row : cases) {
        SCOPED_TRACE(row.line);
        EXPECT_EQ(TQuotedPrintable::EscapeLine(row.line, row.softBreak), row.escaped);
    }
}

// 24576 bytes are accepted when the stream ends there. A lone LF as the stream's last byte is kept
// as content, so it brings the paragraph to 24577 bytes, just as the extra q does.
TEST(MailEncoders, QuotedPrintableParagraphLimit)
{
    const std::string full(TQuotedPrintable::kParagraphBytes, 'q');
    EXPECT_NO_THROW(EncodeAll<TQuotedPrintable>(Bytes(full)));
    EXPECT_THROW(EncodeAll<TQuotedPrintable>(Bytes(full + "q")), EMIMEError);
    EXPECT_THROW(EncodeAll<TQuotedPrintable>(Bytes(full + "\n")), EMIMEError);
    try {
        EncodeAll<TQuotedPrintable>(Bytes("short\n" + full + "\n"));
        FAIL();
    } catch (const EMIMEError& error) {
        EXPECT_STREQ(error.what(), "Paragraph is too large");
    }
}

TEST(MailEncoders, QuotedPrintableAppends)
{
    TMemoryByteSource memory(Bytes("x"));
    const TByteSource source = memory.Source();
    TMailLines lines = {"before"};
    TQuotedPrintable(source, lines).Encode();
    EXPECT_EQ(lines, (TMailLines{"before", "x"}));
}

// Progress is set before OnProgress runs, so the callback can read it. The 21 pumps are the 20
// full groups and the empty read.
TEST(MailEncoders, ProgressFiresOnMultiplesAndEndsAtHundred)
{
    TMemoryByteSource memory(RandomBytes(57 * 20, 5));
    const TByteSource source = memory.Source();
    TMailLines lines;
    TBase64 encoder(source, lines);
    std::vector<int> seen;
    int starts = 0, ends = 0, pumps = 0;
    encoder.OnStart = [&] { ++starts; };
    encoder.OnEnd = [&] { ++ends; };
    encoder.OnProgress = [&] { seen.push_back(encoder.Progress); };
    encoder.Pump = [&] { ++pumps; };
    encoder.Encode();
    // 20 groups: 5 % each, so 10, 20, ... 100, then the empty read (100) and the closing 100.
    EXPECT_EQ(seen, (std::vector<int>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 100, 100}));
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(pumps, 21);
    EXPECT_EQ(MailPercentNearest(1, 8), 12);  // 12.5 to even
    EXPECT_EQ(MailPercentNearest(3, 8), 38);  // 37.5 to even
    EXPECT_EQ(MailPercentDown(3, 8), 37);
    // 2^62 × 100 does not fit in 64 bits, so a plain product would overflow; the true value lies
    // just under 100 and rounds down to 99.
    EXPECT_EQ(MailPercentDown(std::int64_t{1} << 62, (std::int64_t{1} << 62) + 1), 99);
}

TEST(MailEncoders, ProgressAfterEveryGroupIsThePercentageOfTheBytesRead)
{
    // Sizes where the percentage moves by less than a group and by more, both roundings.
    for (const std::size_t size : {std::size_t{57 * 333 + 7}, std::size_t{45 * 7 + 1}, std::size_t{57 * 200}}) {
        SCOPED_TRACE(size);
        TMemoryByteSource memory(RandomBytes(size, 12));
        const TByteSource source = memory.Source();
        TMailLines lines;
        TBase64 b64(source, lines);
        std::vector<int> seen, expected;
        b64.Pump = [&] { seen.push_back(b64.Progress); };
        b64.Encode();
        for (std::size_t read = 57; expected.size() < seen.size(); read += 57)
            expected.push_back(
                MailPercentNearest(static_cast<std::int64_t>(std::min(read, size)), static_cast<std::int64_t>(size)));
        EXPECT_EQ(seen, expected);
        TUUCode uu(source, lines);
        seen.clear();
        expected.clear();
        uu.Pump = [&] { seen.push_back(uu.Progress); };
        uu.Encode();
        for (std::size_t read = 45; expected.size() < seen.size(); read += 45)
            expected.push_back(
                MailPercentDown(static_cast<std::int64_t>(std::min(read, size)), static_cast<std::int64_t>(size)));
        EXPECT_EQ(seen, expected);
        EXPECT_EQ(seen.size(), size / 45 + 1);
    }
}

// Canceled is set in the third pump and no fourth follows. Progress still ends at 100, so that
// value alone does not mean the lines are complete.
TEST(MailEncoders, CancelFromThePumpStopsAfterTheGroupAndEmptiesOutput)
{
    TMemoryByteSource memory(RandomBytes(45 * 100, 6));
    const TByteSource source = memory.Source();
    TMailLines lines;
    TUUCode encoder(source, lines);
    int pumps = 0;
    encoder.Pump = [&] {
        if (++pumps == 3)
            encoder.Canceled = true;
    };
    encoder.Encode();
    EXPECT_EQ(pumps, 3);
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(encoder.Progress, 100);
}

// The flag is set while the first paragraph is being handled, yet "one" is still written and only
// the later ones are left out. A canceled TUUCode empties its output instead.
TEST(MailEncoders, QuotedPrintableCancelKeepsTheParagraphsDone)
{
    TMemoryByteSource memory(Bytes("one\ntwo\nthree\n"));
    const TByteSource source = memory.Source();
    TMailLines lines;
    TQuotedPrintable encoder(source, lines);
    encoder.Pump = [&] { encoder.Canceled = true; };
    encoder.Encode();
    EXPECT_EQ(lines, (TMailLines{"one"}));
}

// The exception must not skip the closing steps: OnEnd still runs exactly once and Progress
// reaches 100, so a caller can rely on OnEnd after a failed read too.
TEST(MailEncoders, ReadErrorPassesOutAfterTheClosingSteps)
{
    TMemoryByteSource memory(RandomBytes(1000, 7));
    memory.failFromRead = 0;
    const TByteSource source = memory.Source();
    TMailLines lines;
    TBase64 encoder(source, lines);
    int ends = 0;
    encoder.OnEnd = [&] { ++ends; };
    EXPECT_THROW(encoder.Encode(), EReadError);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(encoder.Progress, 100);
    TQuotedPrintable qp(source, lines);
    EXPECT_THROW(qp.Encode(), EReadError);
}

// A source that delivers fewer bytes than expected is no error: the three bytes found form a short
// group, which gives one line and ends the run.
TEST(MailEncoders, ShrunkSourceEndsAtTheBytesFound)
{
    TMemoryByteSource memory(Bytes("abcdef"));
    const TByteSource source = memory.Source();
    memory.visible = 3;  // the file shrank after it was opened
    TMailLines lines;
    TBase64(source, lines).Encode();
    EXPECT_EQ(lines, (TMailLines{"YWJj"}));
}

}  // namespace
