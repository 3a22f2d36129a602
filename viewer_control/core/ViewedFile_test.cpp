/*
 * Tests the viewer in text and hex mode against real files, in-memory sources and a recording
 * host. A table of small files is run through the line order that matters most: forward, backward
 * from a known end, and at random with a host that asks for lines itself. Single tests then pin
 * down opening, caching, remembered line starts, the busy cursor, files that shrink and reads that
 * fail. Where a test counts reads or busy signals, the order of its calls is part of the test,
 * since each request changes what the viewer remembers.
 */
#include "HexLine.h"
#include "ViewedFile.h"
#include "ViewedFile_testsupport.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using TBytes = std::vector<std::uint8_t>;

// Takes a std::string so that bytes after a NUL survive, provided the caller passes the length, as
// the NUL cases do.
TBytes Bytes(const std::string& s)
{
    return TBytes(s.begin(), s.end());
}

TBytes Repeat(const std::string& unit, std::size_t count)
{
    TBytes out;
    for (std::size_t i = 0; i < count; ++i)
        out.insert(out.end(), unit.begin(), unit.end());
    return out;
}

TBytes Concat(std::initializer_list<TBytes> parts)
{
    TBytes out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

std::string Fixture(const std::string& leaf)
{
    return std::string(ORBELANE_SOURCE_DIR) + "/tests/fixtures/fileviewer/" + leaf;
}

// The cases every line test runs over: small files made in code or by the fixture script.
struct TCase {
    // Also the source of the test's name, so two names must still differ once everything but
    // letters and digits has become an underscore.
    const char* name;
    TBytes bytes;
    std::uint8_t theByte;
    // 0 leaves the count unchecked; the lines are then compared with the reference splitter alone.
    int lines;  // text lines once the end is known
};

// A break that is the file's last byte opens no further line: "ab\rcd\r" has 2 lines. In
// "ab\r\ncd\r\n" the last CR is followed by its LF, so it is not the last byte and an empty third
// line follows.
std::vector<TCase> Cases()
{
    return {
        {"empty file", {}, 13, 1},
        {"one page, no break", TBytes(4096, 'a'), 13, 1},
        {"one page and a byte", TBytes(4097, 'a'), 13, 1},
        {"CR LF lines", Bytes("ab\r\ncd\r\n"), 13, 3},
        {"CR lines, trailing CR", Bytes("ab\rcd\r"), 13, 2},
        {"comma breaks", Bytes("a,b,c"), 44, 3},
        {"trailing comma", Bytes("a,b,"), 44, 2},
        {"NUL breaks", Bytes(std::string("ab\0cd\0", 6)), 0, 2},
        {"lone LF stays in the line", Bytes("a\nb\rc"), 13, 2},
        {"NUL inside a line", Bytes(std::string("a\0b\rc", 5)), 13, 2},
        {"LF lines", Bytes("one\ntwo\n\nfour\n"), 10, 4},
        {"only breaks", Bytes("\r\r\r"), 13, 3},
        {"CR LF pairs only", Bytes("\r\n\r\n"), 13, 3},
        {"CR CR LF", Bytes("a\r\r\nb"), 13, 3},
        {"CR LF across a page edge", ReadFileBytes(Fixture("crlf_page_edge.txt")), 13, 3},
        {"CR at a page end, LF next page", Concat({TBytes(4095, 'x'), Bytes("\r\nnext\r\n")}), 13, 3},
        {"line of 5000 bytes", ReadFileBytes(Fixture("long_line_5000.txt")), 13, 2},
        {"line of 4095 and 4094 bytes",
         Concat({TBytes(4095, 'p'), Bytes(","), TBytes(4094, 'q'), Bytes(","), Bytes("r")}), 44, 3},
        {"many short lines", Repeat("line\n", 3000), 10, 3000},
        {"many CR LF lines", Repeat("a\r\n", 2000), 13, 2001},
        {"mixed fixture", ReadFileBytes(Fixture("mixed_breaks.txt")), 13, 0},
    };
}

class ViewedFileLines : public testing::TestWithParam<TCase> {};

TEST_P(ViewedFileLines, ForwardBackwardAndRandomAgreeWithTheReference)
{
    const TCase& c = GetParam();
    const auto ref = ReferenceTextLines(c.bytes, c.theByte);
    // Checks the reference splitter itself first, so a mistake there is not taken for one in the
    // viewer.
    if (c.lines > 0) {
        ASSERT_EQ(static_cast<int>(ref.size()), c.lines);
    }
    const auto last = static_cast<TLineIndex>(ref.size()) - 1;
    const std::string path = WriteTempFile("lines.bin", c.bytes);

    // Forward from the start, then past the end.
    {
        TRecordingHost host;
        TViewedFile file(&host);
        file.StoreTheByte(c.theByte);
        ASSERT_EQ(file.Open(path), 0);
        // Until the end has been seen the count of a non-empty file is unknown and stands at
        // MaxLongInt; an empty file is known to have one line.
        EXPECT_EQ(file.ModeLineCount(), c.bytes.empty() ? 1 : MaxLongInt);
        for (TLineIndex i = 0; i <= last; ++i)
            ASSERT_EQ(LineText(file, i), ref[static_cast<std::size_t>(i)]) << "line " << i;
        // This request runs into the end of the file, which is what makes the last line known for
        // the checks below.
        EXPECT_EQ(LineText(file, last + 1), "");
        EXPECT_EQ(file.ClampLine(last + 5), last);
        EXPECT_EQ(file.LastLine(), last);
        if (!c.bytes.empty()) {
            EXPECT_EQ(host.lineCount, last + 1);
        }
        EXPECT_FALSE(host.busy);
    }
    // The end first (as Ctrl+End finds it), then backward.
    {
        TRecordingHost host;
        TViewedFile file(&host);
        file.StoreTheByte(c.theByte);
        ASSERT_EQ(file.Open(path), 0);
        EXPECT_EQ(file.ClampLine(MaxLongInt), last);
        for (TLineIndex i = last; i >= 0; --i)
            ASSERT_EQ(LineText(file, i), ref[static_cast<std::size_t>(i)]) << "line " << i;
    }
    // Random order, the caret moving about too, and the host asking for lines of its own
    // whenever the count changes.
    {
        TRecordingHost host;
        TViewedFile file(&host);
        host.reenter = &file;
        file.StoreTheByte(c.theByte);
        // Two slots is the least the viewer accepts, so the longer files lose pages and have to
        // read them again.
        file.SetBufferPageCount(2);
        ASSERT_EQ(file.Open(path), 0);
        // A fixed seed keeps the order the same from run to run.
        std::mt19937 rng(42);
        for (int k = 0; k < 300; ++k) {
            // Reaches up to two lines past the end, which must come back empty.
            const auto line = static_cast<TLineIndex>(rng() % static_cast<unsigned>(last + 3));
            if (k % 7 == 0)
                host.caretLine = line;
            const std::string want = line <= last ? ref[static_cast<std::size_t>(line)] : std::string();
            ASSERT_EQ(LineText(file, line), want) << "line " << line;
        }
    }
}

TEST_P(ViewedFileLines, HexModeLinesAndCount)
{
    const TCase& c = GetParam();
    const std::string path = WriteTempFile("hex.bin", c.bytes);
    TRecordingHost host;
    TViewedFile file(&host);
    // True means the mode changed; setting it before Open checks that opening keeps it.
    ASSERT_TRUE(file.SetInHexMode(true));
    ASSERT_EQ(file.Open(path), 0);
    const auto n = static_cast<std::int64_t>(c.bytes.size());
    // Rounds up to whole lines: 4096 bytes give 4095 / 16 + 1 = 256 and 4097 give 257. The empty
    // file still counts as one line.
    const TLineIndex count = n == 0 ? 1 : static_cast<TLineIndex>((n - 1) / 16 + 1);
    EXPECT_EQ(file.ModeLineCount(), count);
    EXPECT_EQ(file.ClampLine(MaxLongInt), count - 1);
    // The empty file's single line has no bytes to format, so the loop leaves it out.
    for (TLineIndex line = 0; line < count && n > 0; ++line) {
        char want[kHexLineLength + 1];
        const std::int64_t ofs = std::int64_t{line} * 16;
        HexFormatLine(ofs, c.bytes.data() + ofs, static_cast<int>(std::min<std::int64_t>(16, n - ofs)), true, true,
                      want);
        ASSERT_EQ(LineText(file, line), want) << "line " << line;
    }
    EXPECT_EQ(LineText(file, count), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, ViewedFileLines, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<TCase>& info) {
                             std::string name;
                             // The cast matters: isalnum is undefined for negative values, which a
                             // plain char may hold.
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST(ViewedFile, Defaults)
{
    TViewedFile file;
    EXPECT_EQ(file.BufferPageCount(), 16);
    EXPECT_TRUE(file.FilterChars());
    EXPECT_FALSE(file.InHexMode());
    EXPECT_EQ(file.TheByte(), 13);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.FileSize(), 0);
    // A closed viewer has 0 lines, unlike an open empty file, which has 1.
    EXPECT_EQ(file.ModeLineCount(), 0);
    EXPECT_EQ(file.ClampLine(5), 0);
    EXPECT_EQ(LineText(file, 0), "");
    // Closed, a switch to hex mode leaves the count at 0.
    EXPECT_TRUE(file.SetInHexMode(true));
    EXPECT_EQ(file.ModeLineCount(), 0);
}

TEST(ViewedFile, BufferPageCountIsClamped)
{
    const struct {
        int value, expected;
    } rows[] = {{1, 2}, {0, 2}, {-7, 2}, {2, 2}, {100, 100}, {512, 512}, {513, 512}, {1000, 512}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value);
        TViewedFile file;
        file.SetBufferPageCount(row.value);
        EXPECT_EQ(file.BufferPageCount(), row.expected);
        // The setting and the cache must agree, so both are read back.
        EXPECT_EQ(file.Cache().SlotCount(), row.expected);
    }
}

TEST(ViewedFile, OpenErrorsGiveTheirCodesAndLeaveItClosed)
{
    const fs::path dir = fs::path(TestTempDir());
    const std::string fifo = (dir / "fifo").string();
    ::unlink(fifo.c_str());
    // mkfifo fails if the name exists, hence the unlink just before it for a fifo left by an
    // earlier run.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Code 2 is a missing file in an existing folder and 3 a path whose folder part does not work,
    // which includes a plain file used as a folder. Things that exist but are not regular files
    // give 5.
    const struct {
        const char* name;
        std::string path;
        int code;
    } rows[] = {
        {"missing file", (dir / "missing.txt").string(), 2},
        {"missing folder", (dir / "no/such.txt").string(), 3},
        {"file as folder", WriteTempFile("plain.txt", Bytes("x")) + "/x", 3},
        {"directory", dir.string(), 5},
        {"fifo never blocks", fifo, 5},
        {"device", "/dev/zero", 5},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TViewedFile file;
        EXPECT_EQ(file.Open(row.path), row.code);
        EXPECT_FALSE(file.IsOpen());
        EXPECT_EQ(file.ModeLineCount(), 0);
    }
    // A disk that fails (EIO, the number of "access denied") keeps a code of its own, which
    // the viewer reports as "Viewer triggered I/O error 1117".
    const std::string plain = WriteTempFile("plain.txt", Bytes("x"));
    InjectOpenError(EIO);
    TViewedFile file;
    EXPECT_EQ(file.Open(plain), kIoDeviceErrorCode);
    EXPECT_FALSE(file.IsOpen());
    // The injected error stays in force until reset; the same object must then open normally,
    // showing that the failure left nothing behind.
    InjectOpenError(0);
    EXPECT_EQ(file.Open(plain), 0);
}

TEST(ViewedFile, NameIsOpenedAsGiven)
{
    const std::string path = WriteTempFile("MixedCase.Txt", Bytes("hello"));
    TViewedFile file;
    EXPECT_EQ(file.Open(path), 0);
    std::string upper = path;
    for (auto& ch : upper)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    // The whole path is put in upper case, folders included, so the expected code is 3 for a
    // missing folder rather than 2 for a missing file.
    EXPECT_EQ(file.Open(upper), upper == path ? 0 : 3);
}

TEST(ViewedFile, FileOfOnePageNeverLoadsTheNext)
{
    const std::string path = WriteTempFile("page.bin", TBytes(4096, 'z'));
    TViewedFile file;
    ASSERT_EQ(file.Open(path), 0);
    EXPECT_TRUE(file.EnsurePageAt(0));
    EXPECT_EQ(file.Cache().Slot(0).BytesRead, 4096);
    EXPECT_EQ(file.Cache().Slot(0).PageNumber, 0);
    // Offset 4096 is one past the last byte, so the request must fail without touching the source;
    // the read count of 1 below proves it.
    EXPECT_FALSE(file.EnsurePageAt(4096));
    EXPECT_EQ(file.Cache().ReadCount(), 1u);
}

TEST(ViewedFile, EachPageIsReadOnceWhileTheCacheHoldsIt)
{
    const TBytes bytes = Repeat("0123456789abcde\n", 3 * 256);  // three pages
    const std::string path = WriteTempFile("three.bin", bytes);
    TViewedFile file;
    file.StoreTheByte(10);
    ASSERT_EQ(file.Open(path), 0);
    // 768 lines of 16 bytes fill exactly 12288 bytes, three pages that fit easily in the default
    // 16 slots.
    for (TLineIndex i = 0; i < 768; ++i)
        ASSERT_EQ(LineText(file, i), "0123456789abcde\n");
    EXPECT_EQ(file.Cache().ReadCount(), 3u);
    // Going back must be served wholly from the cache, so the count stays at 3.
    for (TLineIndex i = 767; i >= 0; i -= 3)
        LineText(file, i);
    EXPECT_EQ(file.Cache().ReadCount(), 3u);
}

TEST(ViewedFile, RememberedStartsPickTheNearestAndBusyOnlyForLongScans)
{
    // Each line takes 10 bytes, so line n starts at offset 10 * n in the checks below.
    TBytes bytes = Repeat("123456789\r", 1000);
    const std::string path = WriteTempFile("thousand.bin", bytes);
    TRecordingHost host;
    TViewedFile file(&host);
    ASSERT_EQ(file.Open(path), 0);
    host.caretLine = 500;
    EXPECT_EQ(LineText(file, 500), "123456789");
    EXPECT_EQ(file.CaretLinePos().Line, 500);
    EXPECT_EQ(file.CaretLinePos().Offset, 5000);
    EXPECT_EQ(LineText(file, 900), "123456789");
    EXPECT_EQ(file.HighLinePos().Line, 900);
    EXPECT_EQ(LineText(file, 510), "123456789");
    EXPECT_EQ(file.CurLinePos().Line, 510);
    const int busyBefore = host.busyOn;
    // 505: the current line wins the tie with the caret's line; a short scan, no hourglass.
    EXPECT_EQ(LineText(file, 505), "123456789");
    EXPECT_EQ(file.CurLinePos().Offset, 5050);
    EXPECT_EQ(host.busyOn, busyBefore);
    // Puts the current line back to 510; from 505 the next distance would be 195 instead of 190.
    LineText(file, 510);
    // 700: 190 lines from 510 against 200 from 500 and 900, so the hourglass shows.
    EXPECT_EQ(LineText(file, 700), "123456789");
    EXPECT_EQ(file.CurLinePos().Offset, 7000);
    EXPECT_EQ(host.busyOn, busyBefore + 1);
    EXPECT_FALSE(host.busy);
    // One page of lines further: no hourglass.
    LineText(file, 720);
    EXPECT_EQ(host.busyOn, busyBefore + 1);
}

TEST(ViewedFile, ACallersHourglassIsLeftToTheCaller)
{
    const std::string path = WriteTempFile("callerbusy.bin", Repeat("x\r", 500));
    TRecordingHost host;
    TViewedFile file(&host);
    ASSERT_EQ(file.Open(path), 0);
    // Set by the host itself, so the viewer may neither count a switch of its own nor turn it off
    // when the scan ends.
    host.busy = true;  // a text search runs
    EXPECT_EQ(LineText(file, 400), "x");
    EXPECT_EQ(host.busyOn, 0);
    EXPECT_TRUE(host.busy);
    host.busy = false;
    EXPECT_EQ(LineText(file, 250), "x");
    EXPECT_EQ(host.busyOn, 1);
    EXPECT_FALSE(host.busy);
}

TEST(ViewedFile, ClampLineOfMaxLongIntRightAfterOpenFindsTheLastLine)
{
    const std::string path = WriteTempFile("max.bin", Bytes("a\rb\rc"));
    TRecordingHost host;
    host.caretLine = -1;
    TViewedFile file(&host);
    ASSERT_EQ(file.Open(path), 0);
    EXPECT_EQ(file.ClampLine(MaxLongInt), 2);
    EXPECT_EQ(host.lineCount, 3);
    EXPECT_EQ(file.ClampLine(MaxLongInt), 2);
    // Only the upper end is clamped; a negative line passes through unchanged.
    EXPECT_EQ(file.ClampLine(-1), -1);
}

TEST(ViewedFile, AskingBeyondTheEndFindsIt)
{
    const std::string path = WriteTempFile("three.txt", Bytes("x\ry\rz"));
    TRecordingHost host;
    TViewedFile file(&host);
    ASSERT_EQ(file.Open(path), 0);
    EXPECT_EQ(LineText(file, 10), "");
    EXPECT_EQ(host.lineCount, 3);
    EXPECT_EQ(file.ModeLineCount(), 3);
}

TEST(ViewedFile, ModeSwitchKeepsBothLastLines)
{
    const TBytes bytes = Repeat("text line\r\n", 1000);
    const std::string path = WriteTempFile("modes.bin", bytes);
    TRecordingHost host;
    TViewedFile file(&host);
    ASSERT_EQ(file.Open(path), 0);
    EXPECT_EQ(file.ClampLine(MaxLongInt), 1000);
    const auto reads = file.Cache().ReadCount();
    EXPECT_TRUE(file.SetInHexMode(true));
    // 11000 bytes make 687 full hex lines and one of 8 bytes, 688 in all.
    EXPECT_EQ(file.ModeLineCount(), 11000 / 16 + 1);
    EXPECT_FALSE(file.SetInHexMode(true));
    EXPECT_TRUE(file.SetInHexMode(false));
    EXPECT_EQ(file.ModeLineCount(), 1001);
    EXPECT_EQ(file.ClampLine(MaxLongInt), 1000);
    // Both last lines are remembered and the three pages are cached, so switching back and forth
    // reads nothing.
    EXPECT_EQ(file.Cache().ReadCount(), reads);
}

TEST(ViewedFile, FilterCharsAndExpandTabsRebuildTheHexLine)
{
    const std::string path = WriteTempFile("filter.bin", TBytes{'A', 9, 31, 127, 128, 0xE9});
    TRecordingHost host;
    TViewedFile file(&host);
    file.SetInHexMode(true);
    ASSERT_EQ(file.Open(path), 0);
    // The character column starts at position 59. With filtering on, the tab, 31, 128 and 0xE9
    // become dots, while 127 is shown as it is.
    EXPECT_EQ(LineText(file, 0).substr(59, 6), "A..\x7f..");
    EXPECT_TRUE(file.SetFilterChars(false));
    // Changing the filter discards the buffered line; otherwise the next request would return the
    // old text.
    EXPECT_EQ(file.BufLine(), -1);
    EXPECT_EQ(LineText(file, 0).substr(59, 6), "A.\x1f\x7f\x80\xe9");
    // The viewer is not told of this change. It notices by comparing the setting stored with the
    // buffered line when the same line is asked for again.
    host.expandTabs = false;
    EXPECT_EQ(LineText(file, 0).substr(59, 6), "A\t\x1f\x7f\x80\xe9");
    EXPECT_FALSE(file.SetFilterChars(false));
}

TEST(ViewedFile, PropertyChangesOnAnOpenFile)
{
    const TBytes bytes = Repeat("a,b\r", 3000);
    const std::string path = WriteTempFile("props.bin", bytes);
    TRecordingHost host;
    TViewedFile file(&host);
    ASSERT_EQ(file.Open(path), 0);
    EXPECT_EQ(LineText(file, 2000), "a,b");
    // Fewer slots while open: the view goes on, the current page kept.
    file.SetBufferPageCount(2);
    EXPECT_EQ(LineText(file, 2001), "a,b");
    file.SetBufferPageCount(512);
    EXPECT_EQ(LineText(file, 5), "a,b");
    // A new break byte takes effect when the file is opened again.
    file.StoreTheByte(44);
    ASSERT_EQ(file.Open(path), 0);
    // Opening again forgets the old count, since it was made with another break byte.
    EXPECT_EQ(file.ModeLineCount(), MaxLongInt);
    EXPECT_EQ(LineText(file, 0), "a,");
    // The CR is ordinary text now, and the comma that ends a line is shown as part of it.
    EXPECT_EQ(LineText(file, 1), "b\ra,");
}

TEST(ViewedFile, FilesBeyondTheCacheShowTheirFirst65535Pages)
{
    std::int64_t highest = -1;
    TViewedFile file;
    // More than 65535 pages of 4096 bytes, which is 268431360, the size the viewer is expected to
    // cut the file to.
    const std::int64_t big = std::int64_t{300} * 1024 * 1024;
    file.SetInHexMode(true);
    file.OpenSource(
        [&](std::int64_t offset, void* buffer, std::size_t count, int&) -> std::int64_t {
            // Records the furthest offset read, to prove that nothing past page 65534 is asked
            // for.
            highest = std::max(highest, offset);
            std::memset(buffer, 'q', count);
            return static_cast<std::int64_t>(count);
        },
        big);
    EXPECT_EQ(file.FileSize(), 268431360);
    EXPECT_EQ(file.ModeLineCount(), 268431360 / 16);
    const std::string last = LineText(file, 268431360 / 16 - 1);
    // The last line starts at 268431360 - 16 = 268431344, which is 0FFFEFF0 in hex.
    EXPECT_EQ(last.substr(0, 8), "0FFFEFF0");
    EXPECT_EQ(LineText(file, 268431360 / 16), "");
    EXPECT_EQ(highest, std::int64_t{65534} * 4096);
    // Text mode: the scan to the end stops at the last addressable byte.
    file.SetInHexMode(false);
    EXPECT_EQ(file.ClampLine(MaxLongInt), 0);
    EXPECT_EQ(highest, std::int64_t{65534} * 4096);
}

TEST(ViewedFile, ShrinkingFileEndsWhereTheReadComesUpShort)
{
    TMemoryByteSource src;
    // Lines of 16 bytes make text line n and hex line n start at the same offset, so the same
    // numbers serve both modes.
    src.bytes = Repeat("0123456789abcd\r\n", 1024);  // 16 KB, four pages, 1024 lines
    src.visible = src.bytes.size();
    TRecordingHost host;
    TViewedFile file(&host);
    file.OpenSource(src.Reader(), static_cast<std::int64_t>(src.bytes.size()));
    // Loads page 0 before the cut, so the viewer still believes in the old size when the scan
    // starts.
    EXPECT_EQ(LineText(file, 0), "0123456789abcd");
    // Another program cuts the file inside page 1.
    src.visible = 4096 + 100;
    EXPECT_EQ(file.ClampLine(MaxLongInt), (4096 + 100) / 16);
    EXPECT_EQ(file.FileSize(), 4196);
    EXPECT_EQ(host.lineCount, 4196 / 16 + 1);
    EXPECT_EQ(LineText(file, 1000), "");
    EXPECT_EQ(LineText(file, 262), "0123");
    EXPECT_EQ(LineText(file, 100), "0123456789abcd");
    // Hex mode knows the new size as well.
    file.SetInHexMode(true);
    EXPECT_EQ(file.ModeLineCount(), (4196 - 1) / 16 + 1);
    // 262 * 16 = 4192, which is 1060 in hex.
    EXPECT_EQ(LineText(file, 262).substr(0, 8), "00001060");
    // Cut to nothing while a hex line is wanted from an unread page.
    src.visible = src.bytes.size();
    TViewedFile hex(&host);
    hex.SetInHexMode(true);
    hex.OpenSource(src.Reader(), static_cast<std::int64_t>(src.bytes.size()));
    src.visible = 0;
    EXPECT_EQ(LineText(hex, 100), "");
    EXPECT_EQ(hex.FileSize(), 0);
    // A file cut to nothing counts as an empty open file with one line, not as a closed one.
    EXPECT_EQ(hex.ModeLineCount(), 1);
    EXPECT_EQ(host.lineCount, 1);
}

TEST(ViewedFile, ShrinkingRealFileWhileOpen)
{
    const TBytes bytes = Repeat("line of text\n", 2000);
    const std::string path = WriteTempFile("shrink.txt", bytes);
    TRecordingHost host;
    TViewedFile file(&host);
    file.StoreTheByte(10);
    ASSERT_EQ(file.Open(path), 0);
    EXPECT_EQ(LineText(file, 1), "line of text\n");
    // Cuts right after the 500th LF. That break is now the last byte, so no empty line follows and
    // the last line is 499.
    ASSERT_EQ(::truncate(path.c_str(), 13 * 500), 0);
    EXPECT_EQ(file.ClampLine(MaxLongInt), 499);
    EXPECT_EQ(LineText(file, 499), "line of text\n");
    EXPECT_EQ(LineText(file, 500), "");
    for (TLineIndex i = 499; i >= 0; i -= 7)
        ASSERT_EQ(LineText(file, i), "line of text\n");
}

TEST(ViewedFile, FailedReadsReportTheirCodeAndRestoreTheCursor)
{
    const struct {
        const char* name;
        // An EIO during a read becomes 30, unlike one during opening, which has a code of its own;
        // other errors keep their number.
        int osError, code;
    } rows[] = {{"device error", EIO, 30}, {"other error", EOVERFLOW, EOVERFLOW}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TMemoryByteSource src;
        src.bytes = Repeat("x\r", 10000);
        src.visible = src.bytes.size();
        src.failError = row.osError;
        src.failFromRead = 2;
        TRecordingHost host;
        TViewedFile file(&host);
        file.OpenSource(src.Reader(), static_cast<std::int64_t>(src.bytes.size()));
        EXPECT_EQ(LineText(file, 9000), "");
        EXPECT_EQ(file.TakeIoError(), row.code);
        // Taking the code cleared it.
        EXPECT_EQ(file.TakeIoError(), 0);
        EXPECT_GT(host.busyOn, 0);
        EXPECT_FALSE(host.busy);
        // A failed scan must not be mistaken for the end of the file, so the last line stays
        // unknown and ClampLine returns its argument as it is.
        EXPECT_EQ(file.LastLine(), -1);
        EXPECT_EQ(file.ClampLine(MaxLongInt), MaxLongInt);
        EXPECT_EQ(file.TakeIoError(), row.code);
        // The failed slot holds no page: once reads work again the lines are right.
        src.failFromRead = -1;
        EXPECT_EQ(LineText(file, 9000), "x");
        EXPECT_EQ(file.ClampLine(MaxLongInt), 9999);
        EXPECT_EQ(file.TakeIoError(), 0);
        file.SetInHexMode(true);
        src.failFromRead = src.reads;
        file.SetBufferPageCount(2);
        EXPECT_EQ(LineText(file, 1), "");
        EXPECT_EQ(file.TakeIoError(), row.code);
    }
}

// hex search

struct TSearchRow {
    const char* name;
    std::string pattern;
    // Bit 2 searches backward, 4 matches case and 8 takes the whole file. The 1 and 128 in some
    // rows are bits HexSearch does not test.
    std::uint8_t options;
    // Has no effect in rows with bit 8, where the search starts at an end of the file.
    TLineIndex caretLine;
    bool found;
    std::int64_t first;
};

TEST(ViewedFileHexSearch, OptionsStartAndPageEdges)
{
    TBytes bytes(3 * 4096, '.');
    auto put = [&](std::size_t at, const std::string& s) {
        std::copy(s.begin(), s.end(), bytes.begin() + static_cast<long>(at));
    };
    put(10, "AB");
    put(20, "Ab");
    put(30, "ab");
    put(50, "ab");           // line 3
    put(4094, "EDGE");       // across the first page edge
    put(8190, "\xe9t\xe9");  // across the second
    const std::string longPattern = std::string(255, 'L');
    put(5000, longPattern);
    const std::string path = WriteTempFile("search.bin", bytes);

    const TSearchRow rows[] = {
        {"ignores case by default", "ab", 129, 0, true, 20},
        {"whole file from the start", "ab", 8 | 1, 5, true, 10},
        {"match case", "ab", 4 | 8, 0, true, 30},
        {"from the line after the caret", "ab", 128, 3, false, 0},
        {"from the line after the caret, earlier line", "ab", 128, 2, true, 50},
        {"backward from the caret line", "ab", 2, 3, true, 30},
        {"backward from line 0 finds nothing", "ab", 2, 0, false, 0},
        {"backward whole file", "ab", 2 | 8, 0, true, 50},
        {"across a page edge", "edge", 8, 0, true, 4094},
        {"across a page edge backward", "edge", 2 | 8, 0, true, 4094},
        {"Windows-1252 letters fold", "\xc9T\xc9", 8, 0, true, 8190},
        {"Windows-1252 letters, case kept", "\xc9T\xc9", 8 | 4, 0, false, 0},
        {"longest pattern", longPattern, 8, 0, true, 5000},
        {"longer pattern is cut to 255", longPattern + "zzz", 8, 0, true, 5000},
        {"longest pattern backward", longPattern, 2 | 8, 0, true, 5000},
        {"pattern ends at a NUL", std::string("EDGE\0zz", 7), 8, 0, true, 4094},
        {"empty pattern", "", 8, 0, false, 0},
        {"no match", "nothere", 8, 0, false, 0},
        {"one byte at the end", ".", 2 | 8, 0, true, 3 * 4096 - 1},
        {"one byte on a later page", "L", 8 | 4, 0, true, 5000},
        {"one byte backward on an earlier page", "A", 2 | 4, 400, true, 20},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh viewer for each row, so no page or error from one search can affect the next.
        TRecordingHost host;
        TViewedFile file(&host);
        file.SetInHexMode(true);
        ASSERT_EQ(file.Open(path), 0);
        std::int64_t first = -1, last = -1;
        const bool found = file.HexSearch(row.pattern, row.options, row.caretLine, first, last);
        EXPECT_EQ(found, row.found);
        if (found && row.found) {
            EXPECT_EQ(first, row.first);
            // The last offset is inclusive and follows the length really searched: the pattern
            // with a NUL counts 4 bytes, giving 4094 + 4 - 1 = 4097.
            EXPECT_EQ(last,
                      row.first +
                          static_cast<std::int64_t>(std::min<std::size_t>(
                              row.pattern.find('\0') == std::string::npos ? row.pattern.size() : row.pattern.find('\0'),
                              255)) -
                          1);
        }
        EXPECT_FALSE(host.busy);
    }
}

TEST(ViewedFileHexSearch, LongSearchShowsTheHourglass)
{
    const std::string path = WriteTempFile("busy.bin", TBytes(5000, 'a'));
    TRecordingHost host;
    TViewedFile file(&host);
    file.SetInHexMode(true);
    ASSERT_EQ(file.Open(path), 0);
    std::int64_t first = 0, last = 0;
    // The search could cover 4999 bytes, over the limit of 1000, so the busy cursor goes on even
    // though nothing is found.
    EXPECT_FALSE(file.HexSearch("b", 8, 0, first, last));
    EXPECT_EQ(host.busyOn, 1);
    EXPECT_FALSE(host.busy);
    // The match is at the very first byte tried, 32, yet the cursor is switched on again: the
    // choice is made beforehand from the distance the scan might cover.
    EXPECT_TRUE(file.HexSearch("a", 128, 1, first, last));
    EXPECT_EQ(first, 32);
    EXPECT_EQ(host.busyOn, 2);
}

}  // namespace
