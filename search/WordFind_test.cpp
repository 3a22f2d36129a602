/*
 * Tests a bytewise text search that goes through content in fixed blocks and reports a hit as a
 * 1-based offset, with 0 for no hit. A zero byte hides the rest of its block, and a hit may cross
 * a block edge only when all its bytes are visible. Some tests feed a scanner straight from
 * memory, others write files to a temporary directory and search those. The expected results come
 * from hand-made tables, from grep and from a slow search written out below. A scanner carries
 * state from block to block, so blocks go in by order, with a reset before unrelated content.
 */
#include "WordFind.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

// Feeds the content in blocks at the fixed offsets, as a file read would.
std::uint64_t FindInBytes(const std::string& content, std::string_view text, bool caseSensitive)
{
    TWordFindScanner scanner(text, caseSensitive);
    // The last block may be short, and empty content makes no call to Feed at all, which leaves
    // the result 0. A hit is counted from the start of the content, not of its block: text that
    // opens the second block gives the block size plus 1.
    for (std::size_t at = 0; at < content.size(); at += kWordFindBlockSize) {
        const std::size_t length = std::min(kWordFindBlockSize, content.size() - at);
        const auto hit = scanner.Feed(std::span(reinterpret_cast<const std::uint8_t*>(content.data()) + at, length));
        if (hit != 0)
            return hit;
    }
    return 0;
}

// No text searched for in these tests contains a dot, so the filler can neither add a hit nor
// complete a partial one.
std::string Filler(std::size_t size)
{
    return std::string(size, '.');
}

// The content with text written over it at offset (0-based).
std::string Placed(std::string content, std::size_t offset, std::string_view text)
{
    // The size stays the same only while the text fits behind the offset; a text running past the
    // end would lengthen the content, and an offset beyond the end throws.
    content.replace(offset, text.size(), text);
    return content;
}

std::string Placed(std::size_t size, std::size_t offset, std::string_view text)
{
    return Placed(Filler(size), offset, text);
}

std::filesystem::path TestDir()
{
    const char* tmp = std::getenv("ORBELANE_TEST_TMP");
    std::filesystem::path dir = std::filesystem::path(tmp ? tmp : "/tmp") / "wordfind";
    std::filesystem::create_directories(dir);
    return dir;
}

void WriteFile(const std::filesystem::path& path, const std::string& content)
{
    // Truncating matters because the directory outlives a run: the tail of a longer old file would
    // otherwise stay searchable. The stream closes on return, so the data is written out before a
    // search opens the file.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

// grep's first byte offset of the text (0-based), or -1 when grep finds none.
long long GrepOffset(const std::filesystem::path& path, const std::string& text, bool caseSensitive)
{
    // The C locale makes grep compare bytes, and -a keeps it from treating the file as binary.
    // Text and path sit in single quotes, so neither may contain one.
    const std::string command = std::string("LC_ALL=C grep -obaF -m1 ") + (caseSensitive ? "" : "-i ") + "-e '" + text +
                                "' '" + path.string() + "'";
    FILE* pipe = popen(command.c_str(), "r");
    // A pipe that cannot be opened gives -2, apart from the -1 for no match, so the caller's check
    // for at least -1 stops the test.
    if (!pipe)
        return -2;
    char line[256] = {};
    const bool got = std::fgets(line, sizeof line, pipe) != nullptr;
    pclose(pipe);
    // Only the first output line is read, since -o prints one for each match. It has the form
    // offset:match, and the conversion stops at the colon.
    return got ? std::atoll(line) : -1;
}

}  // namespace

TEST(WordFind, Blocks)
{
    const std::size_t b = kWordFindBlockSize;
    struct TCase {
        const char* name;
        std::string content;
        std::string text;
        bool caseSensitive;
        std::uint64_t expected;
    };
    // Placed at b - 150, these 300 bytes lie half before the boundary and half after it.
    const std::string longText(300, 'q');
    // Expected values are the placed offset plus 1, so offset 42 gives 43. In the two rows about
    // joins, "nee" is the last visible text before a zero byte and "dle" opens a later block; a
    // scanner that glued visible pieces together would report a hit there.
    const TCase cases[] = {
        {"at the start", Placed(100, 0, "needle"), "needle", true, 1},
        {"inside the first block", Placed(100, 42, "needle"), "needle", true, 43},
        {"ends the first block", Placed(2 * b, b - 6, "needle"), "needle", true, b - 5},
        {"three bytes before the boundary", Placed(2 * b, b - 3, "needle"), "needle", true, b - 2},
        {"one byte before the boundary", Placed(2 * b, b - 1, "needle"), "needle", true, b},
        {"starts the second block", Placed(2 * b, b, "needle"), "needle", true, b + 1},
        {"straddles the second boundary", Placed(3 * b, 2 * b - 2, "needle"), "needle", true, 2 * b - 1},
        {"straddling hit before one in the block", Placed(Placed(2 * b, b - 2, "needle"), b + 100, "needle"), "needle",
         true, b - 1},
        {"longer than a block, across two boundaries", Placed(4 * b, b - 10, std::string(b + 20, 'q')),
         std::string(b + 20, 'q'), true, b - 9},
        {"long text over a boundary", Placed(2 * b, b - 150, longText), longText, true, b - 149},
        {"first of many", Placed(Placed(b, 10, "ab"), 20, "ab"), "ab", true, 11},
        {"one-byte text", Placed(b + 1, b, "x"), "x", true, b + 1},
        {"not there", Filler(3 * b), "needle", true, 0},
        {"small letters find capitals", Placed(100, 5, "NEEDLE"), "needle", false, 6},
        {"capitals find small letters", Placed(100, 5, "needle"), "NeEdLe", false, 6},
        {"case kept when sensitive", Placed(100, 5, "NEEDLE"), "needle", true, 0},
        {"accents compare unchanged", Placed(100, 5, "caf\xC3\xA9"), "CAF\xC3\x89", false, 0},
        {"accents found as bytes", Placed(100, 5, "caf\xC3\xA9"), "CAF\xC3\xA9", false, 6},
        {"empty text", Placed(100, 5, "needle"), "", true, 0},
        {"empty file", "", "needle", true, 0},
        {"after a zero byte in the block", Placed(Placed(b, 10, std::string(1, '\0')), 20, "needle"), "needle", true,
         0},
        {"before a zero byte in the block", Placed(Placed(b, 30, std::string(1, '\0')), 20, "needle"), "needle", true,
         21},
        {"the block after a zero byte", Placed(Placed(2 * b, 10, std::string(1, '\0')), b + 5, "needle"), "needle",
         true, b + 6},
        {"no join over a zero byte", Placed(Placed(Placed(2 * b, 100, "nee"), 103, std::string(1, '\0')), b, "dle"),
         "needle", true, 0},
        {"no join over a zero at a block's start",
         Placed(Placed(Placed(3 * b, b - 3, "nee"), b, std::string(1, '\0')), 2 * b, "dle"), "needle", true, 0},
    };
    for (const TCase& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(FindInBytes(row.content, row.text, row.caseSensitive), row.expected);
    }
}

TEST(WordFind, OneFileNeverJoinsTheNext)
{
    TWordFindScanner scanner("needle", true);
    // Exactly one full block ending in "nee", so that the scanner is left with half a match at the
    // block edge.
    const std::string first = Filler(kWordFindBlockSize - 3) + "nee";
    EXPECT_EQ(scanner.Feed(std::span(reinterpret_cast<const std::uint8_t*>(first.data()), first.size())), 0u);
    // Without this the carried "nee" and the coming "dle" would make a hit across two files.
    scanner.Reset();
    const std::string second = "dle and more";
    EXPECT_EQ(scanner.Feed(std::span(reinterpret_cast<const std::uint8_t*>(second.data()), second.size())), 0u);
}

TEST(WordFind, FilesAgreeWithGrep)
{
    // Files without zero bytes, the text at offsets around the block edges, in both cases.
    const std::filesystem::path dir = TestDir();
    std::mt19937 random(13);
    std::uniform_int_distribution<int> letter('a', 'z');
    const std::string text = "FindMe";
    const std::size_t b = kWordFindBlockSize;
    // From b - 6, where the text just ends the first block, through the straddling offsets to b,
    // where it starts the second. The last offset, 20 * b - 6, ends the file.
    const std::vector<std::size_t> offsets = {0, 1,     b - 6,     b - 5,      b - 3,     b - 1,
                                              b, b + 1, 3 * b - 2, 17 * b - 4, 20 * b - 6};
    int index = 0;
    for (const std::size_t offset : offsets) {
        for (const bool present : {true, false}) {
            std::string content(20 * b, ' ');
            for (char& ch : content)
                ch = static_cast<char>(letter(random));
            if (present)
                content.replace(offset, text.size(), text);
            // A decoy in capitals two blocks earlier separates the two modes: for offset 3 * b - 2
            // the sensitive search must give 3 * b - 1, the insensitive one b - 1 unless the
            // random letters happen to match sooner. Grep settles that case too.
            if (present && offset > 2 * b)
                content.replace(offset - 2 * b, text.size(), "FINDME");
            const auto path = dir / ("case" + std::to_string(index++) + ".txt");
            WriteFile(path, content);
            for (const bool caseSensitive : {true, false}) {
                SCOPED_TRACE(path.string() + (caseSensitive ? " sensitive" : " insensitive"));
                const long long grep = GrepOffset(path, text, caseSensitive);
                ASSERT_GE(grep, -1);
                TWordFindScanner scanner(text, caseSensitive);
                std::uint64_t position = 0;
                const TWordFindResult result = WordFindInFile(path.string(), scanner, position);
                if (grep < 0) {
                    EXPECT_EQ(result, TWordFindResult::NotFound);
                } else {
                    EXPECT_EQ(result, TWordFindResult::Found);
                    EXPECT_EQ(position, static_cast<std::uint64_t>(grep) + 1);
                }
            }
        }
    }
}

TEST(WordFind, FilesThatAreNoHits)
{
    const std::filesystem::path dir = TestDir();
    TWordFindScanner scanner("x", true);
    std::uint64_t position = 0;
    EXPECT_EQ(WordFindInFile((dir / "missing").string(), scanner, position), TWordFindResult::Unreadable);
    EXPECT_EQ(WordFindInFile(dir.string(), scanner, position), TWordFindResult::Unreadable);
    const auto fifo = dir / "fifo";
    // A fifo left by an earlier run would make mkfifo fail.
    std::filesystem::remove(fifo);
    ASSERT_EQ(std::system(("mkfifo '" + fifo.string() + "'").c_str()), 0);
    // An ordinary blocking open for reading waits until a writer appears, and none ever does here,
    // so the call has to return without such a wait.
    EXPECT_EQ(WordFindInFile(fifo.string(), scanner, position), TWordFindResult::Unreadable);
}

TEST(WordFind, StopBetweenBlocks)
{
    const auto path = TestDir() / "large.txt";
    // The hit lies in the last of 40 blocks, which leaves room to stop before it is reached.
    WriteFile(path, Placed(40 * kWordFindBlockSize, 39 * kWordFindBlockSize, "needle"));
    TWordFindScanner scanner("needle", true);
    std::uint64_t position = 0;
    int calls = 0;
    // The callback first answers true on its third call; the count of 3 also shows that it is not
    // asked again afterwards.
    EXPECT_EQ(WordFindInFile(path.string(), scanner, position, [&] { return ++calls == 3; }), TWordFindResult::Stopped);
    EXPECT_EQ(calls, 3);
    // The scanner comes straight from the stopped search without a reset here. An old block count
    // left in it would shift the position checked below.
    EXPECT_EQ(WordFindInFile(path.string(), scanner, position, [] { return false; }), TWordFindResult::Found);
    EXPECT_EQ(position, 39 * kWordFindBlockSize + 1);
}

TEST(WordFind, AgreesWithAPlainSearchOverVisibleBytes)
{
    // A byte is searched when no zero byte comes before it in its block; a hit must lie wholly on
    // such bytes. Contents of few letters and rare zeros make many near misses at the block edges.
    std::mt19937 random(29);
    const std::size_t b = kWordFindBlockSize;
    // Folds ASCII letters only, 'b' (0x62) to 'B' (0x42), and leaves other bytes as they are.
    const auto fold = [](char ch) { return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 0x20) : ch; };
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        const std::size_t size = std::uniform_int_distribution<std::size_t>(0, 3 * b + 100)(random);
        std::string content(size, 'a');
        for (char& ch : content) {
            const int pick = std::uniform_int_distribution<int>(0, 999)(random);
            // One value in a thousand gives a zero byte; the others pick a letter by remainder, so
            // 5 gives 'b'.
            ch = pick == 0 ? '\0' : "abAB"[pick % 4];
        }
        // Every tenth round allows texts of up to 5000 bytes, the others at most 8, short enough
        // to turn up by chance.
        const std::size_t length = std::uniform_int_distribution<std::size_t>(1, round % 10 == 0 ? 5000 : 8)(random);
        std::string text(length, 'a');
        for (char& ch : text)
            ch = "abAB"[std::uniform_int_distribution<int>(0, 3)(random)];
        // Even rounds plant the text, which may overwrite zero bytes. The size check comes first
        // because size - length is unsigned and would wrap for a text longer than the content.
        if (size >= length && round % 2 == 0) {
            const std::size_t at = std::uniform_int_distribution<std::size_t>(0, size - length)(random);
            content.replace(at, length, text);
        }
        const bool caseSensitive = round % 3 != 0;

        std::vector<bool> visible(size);
        for (std::size_t block = 0; block < size; block += b) {
            // Starts anew for each block, so a zero byte hides nothing beyond its own block.
            bool seenZero = false;
            for (std::size_t i = block; i < std::min(size, block + b); ++i) {
                seenZero = seenZero || content[i] == '\0';
                visible[i] = !seenZero;
            }
        }
        std::uint64_t expected = 0;
        // Adding the length to the offset, rather than subtracting it from the size, keeps the
        // bound right when the text is longer than the content.
        for (std::size_t at = 0; at + length <= size && expected == 0; ++at) {
            bool match = true;
            for (std::size_t i = 0; i < length && match; ++i) {
                const char x = caseSensitive ? content[at + i] : fold(content[at + i]);
                const char y = caseSensitive ? text[i] : fold(text[i]);
                match = visible[at + i] && x == y;
            }
            if (match)
                expected = at + 1;
        }
        EXPECT_EQ(FindInBytes(content, text, caseSensitive), expected);
    }
}

TEST(WordFind, InADirectoryTheOpenFileGivesItsSizeAndTheHitAtEveryLength)
{
    const std::filesystem::path dir = TestDir();
    const int directoryFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(directoryFd, 0);
    // The lengths around one read (16 blocks) and one block: the text ends the file, so the last
    // read is the one that finds it, short or full.
    constexpr std::size_t kRead = 16 * kWordFindBlockSize;
    // At kRead + 1 the text starts at kRead - 5, with five bytes in the first read and one in the
    // second. At 3 * kRead + 5 it is the reverse: one byte ends the third read and five make up
    // the fourth.
    for (const std::size_t size : {std::size_t{6}, kWordFindBlockSize, kRead - 1, kRead, kRead + 1, 3 * kRead + 5}) {
        SCOPED_TRACE(size);
        WriteFile(dir / "sized.txt", Placed(size, size - 6, "needle"));
        TWordFindScanner scanner("needle", true);
        std::uint64_t position = 0;
        TWordFindFileInfo info;
        EXPECT_EQ(WordFindInFileAt(directoryFd, "sized.txt", scanner, position, {}, &info), TWordFindResult::Found);
        // The text starts at size - 6, and the position is 1-based: a file of 6 bytes gives 1.
        EXPECT_EQ(position, size - 5);
        EXPECT_EQ(info.size, static_cast<std::int64_t>(size));
        struct stat expected {};
        ASSERT_EQ(stat((dir / "sized.txt").c_str(), &expected), 0);
        EXPECT_EQ(info.lastWrite, expected.st_mtime);
        // Without the text the whole file is read to its end.
        TWordFindScanner other("absent", true);
        EXPECT_EQ(WordFindInFileAt(directoryFd, "sized.txt", other, position, {}, &info), TWordFindResult::NotFound);
    }
    TWordFindScanner scanner("x", true);
    std::uint64_t position = 0;
    // No file has size -1, so finding it unchanged shows that the failed call stored no size.
    TWordFindFileInfo info{-1, -1};
    EXPECT_EQ(WordFindInFileAt(directoryFd, "missing", scanner, position, {}, &info), TWordFindResult::Unreadable);
    EXPECT_EQ(info.size, -1);
    close(directoryFd);
}
