/*
 * Runs the reader over fixture archives, damaged copies of them and in-memory byte sources, and
 * compares the events and prompts it delivers with zipinfo listings or with values taken from the
 * bytes. Read and ReadThroughSources install the handlers, assign the file name, which does the
 * whole reading before it returns, and hand back what was recorded. FromReader and FromZipinfo
 * bring both sides into TListed form for comparing. Damage tests find header offsets with FindAll
 * in a copy of a fixture, patch that copy and write it as a temporary file, so the fixtures stay
 * unchanged. One test drives TZipInput directly to check its backward search.
 */
#include "ZipFileReader.h"
#include "ZipInput_p.h"

#include "ByteCursor.h"
#include "MemoryByteSource.h"

#include "ArchiveFixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Fields of the test's own copies of the fixtures, read as the reader reads them.
std::uint16_t GetU16(const std::uint8_t* p)
{
    std::uint16_t value = 0;
    TByteCursor(p, 2).ReadU16(value);
    return value;
}

std::uint32_t GetU32(const std::uint8_t* p)
{
    std::uint32_t value = 0;
    TByteCursor(p, 4).ReadU32(value);
    return value;
}

// Writes the low byte first, as ZIP headers store numbers. The access through at() throws
// std::out_of_range when a patch offset lies past the end, so a wrong offset fails the test
// instead of writing outside the buffer.
void PutU16(std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t v)
{
    b.at(at) = static_cast<std::uint8_t>(v);
    b.at(at + 1) = static_cast<std::uint8_t>(v >> 8);
}

void PutU32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
{
    PutU16(b, at, static_cast<std::uint16_t>(v));
    PutU16(b, at + 2, static_cast<std::uint16_t>(v >> 16));
}

// Offsets of every occurrence of a 4-byte signature.
std::vector<std::size_t> FindAll(const std::vector<std::uint8_t>& b, std::uint32_t signature)
{
    std::vector<std::size_t> hits;
    // Writing the bound as i + 4 <= size keeps it right for fewer than 4 bytes, where size - 4
    // would wrap around. Hits come out in ascending order, so back() is the last one in the file;
    // a signature that happens to occur inside entry data is a hit as well.
    for (std::size_t i = 0; i + 4 <= b.size(); ++i)
        if (GetU32(b.data() + i) == signature)
            hits.push_back(i);
    return hits;
}

// Common form for both sides of a comparison. The defaulted operator== compares all four fields,
// so two lists are equal only with the same entries in the same order, and operator<< below lets
// gtest print the ones that differ.
struct TListed {
    std::string name;
    std::uint64_t size = 0;
    std::uint64_t compressed = 0;
    std::string stamp;  // yyyymmdd.hhmmss
    bool operator==(const TListed&) const = default;
};

std::ostream& operator<<(std::ostream& os, const TListed& e)
{
    return os << e.name << " " << e.size << " " << e.compressed << " " << e.stamp;
}

// Unpacks the DOS fields: 7 bits of years since 1980, 4 of month and 5 of day, then 5 bits of
// hours, 6 of minutes and 5 of seconds halved. Date 0x5821 gives 44, 1 and 1, time 0x6C20 gives
// 13, 33 and 0, so the text is 20240101.133300. Seconds come out even.
std::string DosStamp(std::uint16_t date, std::uint16_t time)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02d.%02d%02d%02d", 1980 + (date >> 9), (date >> 5) & 15, date & 31,
                  time >> 11, (time >> 5) & 63, (time & 31) * 2);
    return text;
}

std::vector<TListed> FromReader(const std::vector<ZipFile>& entries)
{
    std::vector<TListed> out;
    for (const ZipFile& e : entries)
        out.push_back({e.FileName, e.UncompressedSize, e.CompressedSize, DosStamp(e.FileDate, e.FileTime)});
    return out;
}

// The entry lines of "zipinfo -l -T".
std::vector<TListed> FromZipinfo(const std::string& path)
{
    std::ifstream in(path);
    // The groups are uncompressed size, compressed size, time stamp and name, in that order. A
    // single whitespace character is matched before the name, so a name that starts with a space
    // keeps it, and the last group runs to the end of the line so that names may contain spaces.
    const std::regex line(R"(^\S{10}\s+\S+\s+\S+\s+(\d+)\s+\S+\s+(\d+)\s+\S+\s+(\d{8}\.\d{6})\s(.*)$)");
    std::vector<TListed> out;
    std::string text;
    while (std::getline(in, text)) {
        std::smatch m;
        // Lines of another shape, such as the heading and the totals, fail the match and are
        // passed over. A listing that cannot be opened yields no lines and thus an empty list,
        // which the callers have to rule out before they compare.
        if (std::regex_match(text, m, line))
            out.push_back({m[4], std::stoull(m[1]), std::stoull(m[2]), m[3]});
    }
    return out;
}

struct TReading {
    std::vector<ZipFile> events;
    std::vector<TZipDiskPrompt> prompts;
};

// Reads a file with a handler that records events and answers prompts from a script.
TReading Read(TZipFileReader& reader, const std::string& path, std::vector<bool> answers = {})
{
    TReading r;
    reader.OnReadFile = [&r](const ZipFile& e) { r.events.push_back(e); };
    // The handlers stay in the reader after Read returns but refer to this call's record, so a
    // further reading needs handlers of its own. Calling Read again replaces both before it
    // assigns the path.
    reader.OnDiskPrompt = [&r, answers](const TZipDiskPrompt& p) {
        r.prompts.push_back(p);
        // The prompt is recorded first, so size() already counts it and size() - 1 is its place in
        // the script. With {true, false} the first prompt gets OK and the second Cancel. Prompts
        // beyond the script get Cancel, which also keeps a reader that goes on asking from
        // looping; an empty script cancels the first one.
        return r.prompts.size() <= answers.size() && answers[r.prompts.size() - 1];
    };
    reader.SetFileName(path);
    return r;
}

struct TToolCase {
    const char* archive;
    const char* listing;
};

class ZipAgainstZipinfo : public testing::TestWithParam<TToolCase> {};

TEST_P(ZipAgainstZipinfo, ListsWhatZipinfoLists)
{
    const TToolCase c = GetParam();
    const auto expected = FromZipinfo(FixturePath(c.listing));
    // Without this check a missing or unparsable listing would agree with a reader that lists
    // nothing.
    ASSERT_FALSE(expected.empty()) << c.listing;
    TZipFileReader reader;
    const TReading r = Read(reader, FixturePath(c.archive));
    EXPECT_EQ(FromReader(r.events), expected);
    EXPECT_EQ(FromReader(reader.Entries()), expected);
    EXPECT_EQ(reader.FileCount(), expected.size());
    EXPECT_TRUE(r.prompts.empty());
}

INSTANTIATE_TEST_SUITE_P(
    RealTools, ZipAgainstZipinfo,
    testing::Values(TToolCase{"r.zip", "r.zipinfo"}, TToolCase{"d.zip", "d.zipinfo"},
                    TToolCase{"stream.zip", "stream.zipinfo"}, TToolCase{"stdin_stream.zip", "stdin_stream.zipinfo"},
                    TToolCase{"stub_A.zip", "stub_A.zipinfo"}, TToolCase{"stub_noA.zip", "stub_noA.zipinfo"},
                    // The last segment of a split set holds the whole directory here.
                    TToolCase{"split.zip", "merged.zipinfo"}, TToolCase{"merged.zip", "merged.zipinfo"},
                    TToolCase{"linux_names.zip", "linux_names.zipinfo"},
                    TToolCase{"zip64_local.zip", "zip64_local.zipinfo"},
                    TToolCase{"zip64_central.zip", "zip64_central.zipinfo"},
                    TToolCase{"zip64_end.zip", "zip64_end.zipinfo"}),
    [](const testing::TestParamInfo<TToolCase>& info) {
        // gtest allows only letters, digits and underscores in a parameter name, so r.zip becomes
        // r_zip. The names must also differ, so an archive can stand in the table only once.
        std::string name = info.param.archive;
        for (char& ch : name)
            if (ch == '.')
                ch = '_';
        return name;
    });

TEST(ZipFileReader, OrdinaryArchiveIsReadAlongItsLocalHeaders)
{
    TZipFileReader reader;
    Read(reader, FixturePath("r.zip"));
    // Only a walk along the local headers leaves the whole file size here.
    EXPECT_EQ(reader.FileSize(), ReadFileBytes(FixturePath("r.zip")).size());
    const auto& first = reader.Entries().front();
    EXPECT_EQ(first.FileName, "empty/");
    EXPECT_EQ(first.NameLength, 6);
}

TEST(ZipFileReader, DirectoryReadingSumsItsRecordsIntoFileSize)
{
    // (file size - end record offset - 8) plus, for each directory entry, its record after
    // the signature and its compressed size.
    const auto bytes = ReadFileBytes(FixturePath("stub_A.zip"));
    const auto ends = FindAll(bytes, 0x06054B50);
    std::uint64_t expected = bytes.size() - ends.back() - 8;
    for (const std::size_t at : FindAll(bytes, 0x02014B50)) {
        // h points behind the 4-byte signature, so the offsets are those of the central header
        // less 4: name, extra field and comment lengths at 24, 26 and 28, compressed size at 16.
        // The 42 is the fixed header of 46 bytes without its signature. An entry with a 5-byte
        // name, 24 bytes of extra field, no comment and 100 bytes of data adds 42 + 5 + 24 + 100 =
        // 171.
        const std::uint8_t* h = bytes.data() + at + 4;
        expected += 42u + GetU16(h + 24) + GetU16(h + 26) + GetU16(h + 28) + GetU32(h + 16);
    }
    TZipFileReader reader;
    Read(reader, FixturePath("stub_A.zip"));
    EXPECT_EQ(reader.FileSize(), expected);
}

TEST(ZipFileReader, NamesFollowTheirFlagAndKeepTheirFirst255Bytes)
{
    TZipFileReader reader;
    const TReading r = Read(reader, FixturePath("special_names.zip"));
    ASSERT_EQ(r.events.size(), 4u);
    EXPECT_EQ(r.events[0].FileName, "caf\xC3\xA9.txt");  // flagged UTF-8
    EXPECT_EQ(r.events[1].FileName, "caf\xC3\xA9.dat");  // code page 437 0x82
    // NameLength keeps the stored length while FileName is cut: "sub/" and 251 letters make 255
    // bytes. The entry after it shows that the reader still steps over all 300 bytes, since
    // stopping after 255 would leave it 45 bytes short of the next field.
    EXPECT_EQ(r.events[2].NameLength, 300);
    EXPECT_EQ(r.events[2].FileName, "sub/" + std::string(251, 'x'));
    EXPECT_EQ(r.events[3].FileName, "sub/after.txt");
    EXPECT_EQ(r.events[3].UncompressedSize, 19u);
}

TEST(ZipFileReader, UnflaggedNamesOfLinuxZipAreReadAsUtf8)
{
    TZipFileReader reader;
    const TReading r = Read(reader, FixturePath("linux_names.zip"));
    ASSERT_EQ(r.events.size(), 2u);
    // Bit 11 of the flags, 0x0800, declares a name as UTF-8. This line makes sure that the fixture
    // really lacks it, as the names below would otherwise prove nothing about unflagged ones.
    EXPECT_EQ(r.events[0].Flags & 0x0800, 0);  // zip sets no UTF-8 flag
    EXPECT_EQ(r.events[0].FileName, "plain.txt");
    EXPECT_EQ(r.events[1].FileName, "\xC3\xBCn\xC3\xAF.dat");  // not the CP437 "├╝n├».dat"
}

TEST(ZipFileReader, Utf8CutByTheLimitLosesOnlyTheSplitCharacter)
{
    // The name is 254 + 2 = 256 bytes, so a limit of 255 leaves the lead byte 0xC3 alone at the
    // end. With cut set that remnant is dropped; with cut false, as for the bad bytes below, a
    // stray byte turns into U+FFFD, which is EF BF BD in UTF-8.
    const std::string name = std::string(254, 'a') + "\xC3\xA9";
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(name.data());
    EXPECT_EQ(zip_reader::DecodeEntryName(bytes, 255, true, true), std::string(254, 'a'));
    EXPECT_EQ(zip_reader::DecodeEntryName(bytes, 256, true, false), name);
    // Without the flag too: the cut leaves UTF-8, not code page 437.
    EXPECT_EQ(zip_reader::DecodeEntryName(bytes, 255, false, true), std::string(254, 'a'));
    EXPECT_EQ(zip_reader::DecodeEntryName(bytes, 256, false, false), name);
    const std::uint8_t bad[] = {'a', 0xFF, 'b', 0xC3};
    // The expected text is split into two literals because a hex escape takes in as many hex
    // digits as follow, and the b would be read as part of \xBD.
    EXPECT_EQ(zip_reader::DecodeEntryName(bad, 4, true, false), "a\xEF\xBF\xBD"
                                                                "b\xEF\xBF\xBD");
}

TEST(ZipFileReader, FirstDisketteOfASpannedSetAsksForTheLastOne)
{
    TZipFileReader reader;
    TReading r = Read(reader, FixturePath("split.z01"));
    ASSERT_EQ(r.prompts.size(), 1u);
    EXPECT_EQ(r.prompts[0].Kind, TZipDiskPromptKind::LastDiskette);
    EXPECT_TRUE(r.events.empty());
    EXPECT_EQ(reader.FileSize(), 0u);
    // OK opens the same path again, which still holds the first diskette.
    r = Read(reader, FixturePath("split.z01"), {true, false});
    EXPECT_EQ(r.prompts.size(), 2u);
    EXPECT_TRUE(r.events.empty());
}

TEST(ZipFileReader, DirectoryOnAnotherDisketteIsAskedForByNumber)
{
    const auto bytes = ReadFileBytes(FixturePath("spancd.zip"));
    const auto ends = FindAll(bytes, 0x06054B50);
    ASSERT_FALSE(ends.empty());
    // The end record holds the number of its own disk at offset 4 and that of the disk where the
    // directory starts at offset 6. Both count from 0 while the prompt counts from 1, hence the +
    // 1 in the expectation below.
    const std::uint16_t thisDisk = GetU16(bytes.data() + ends.back() + 4);
    const std::uint16_t directoryDisk = GetU16(bytes.data() + ends.back() + 6);
    ASSERT_NE(thisDisk, directoryDisk);
    TZipFileReader reader;
    const TReading r = Read(reader, FixturePath("spancd.zip"));
    ASSERT_EQ(r.prompts.size(), 1u);
    EXPECT_EQ(r.prompts[0].Kind, TZipDiskPromptKind::Diskette);
    EXPECT_EQ(r.prompts[0].Number, directoryDisk + 1u);
    EXPECT_TRUE(r.events.empty());
}

TEST(ZipFileReader, DirectoryBreakingOffAsksForTheNextDiskette)
{
    // Cut the last directory entry of a stub archive in two: the directory runs out.
    auto bytes = ReadFileBytes(FixturePath("stub_A.zip"));
    const auto centrals = FindAll(bytes, 0x02014B50);
    ASSERT_EQ(centrals.size(), 8u);
    // Keeps 20 bytes of the eighth directory entry. Everything before the cut stays in place, so
    // the directory offset in the end record appended below still holds.
    bytes.resize(centrals.back() + 20);
    const std::string path = WriteTempFile("cut_directory.zip", bytes);
    TZipFileReader reader;
    // The end record is gone with the cut; give the file one back that points at the directory.
    const auto full = ReadFileBytes(FixturePath("stub_A.zip"));
    const auto ends = FindAll(full, 0x06054B50);
    bytes.insert(bytes.end(), full.begin() + static_cast<std::ptrdiff_t>(ends.back()), full.end());
    // Its directory now ends early: make the last entry's name run past the file.
    PutU16(bytes, centrals.back() + 28, 0xFFFF);
    WriteTempFile("cut_directory.zip", bytes);
    const TReading r = Read(reader, path, {true});
    EXPECT_EQ(r.events.size(), 7u);
    ASSERT_GE(r.prompts.size(), 1u);
    EXPECT_EQ(r.prompts[0].Kind, TZipDiskPromptKind::Diskette);
    EXPECT_EQ(r.prompts[0].Number, 1u);
    // After OK the same file is read again from its start, where no directory header is.
    EXPECT_EQ(r.prompts.size(), 1u);
    EXPECT_EQ(reader.FileCount(), 7u);
}

TEST(ZipFileReader, MissingOrIrregularFilesChangeNothing)
{
    TZipFileReader reader;
    EXPECT_THROW(reader.FileCount(), zip_reader::EInvalidOperation);
    EXPECT_THROW(reader.FileSize(), zip_reader::EInvalidOperation);
    Read(reader, FixturePath("r.zip"));
    ASSERT_EQ(reader.FileCount(), 8u);
    for (const std::string& path : {FixturePath("no_such.zip"), FixturePath("tree"), TestTempPath("fifo.zip")}) {
        SCOPED_TRACE(path);
        if (path.ends_with("fifo.zip")) {
            // A FIFO left by an earlier run would make mkfifo fail with EEXIST. An ordinary
            // blocking open of a FIFO for reading waits for a writer, and none comes here, so a
            // reader that tried it would hang the test.
            std::remove(path.c_str());
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        }
        const TReading r = Read(reader, path);
        EXPECT_TRUE(r.events.empty());
        EXPECT_EQ(reader.FileName(), FixturePath("r.zip"));
        EXPECT_EQ(reader.FileCount(), 8u);
    }
}

TEST(ZipFileReader, FilesThatAreNoArchiveListNothing)
{
    // The fixed seed makes the noise the same in each run, so a failure can be repeated.
    std::mt19937 random(3);
    std::vector<std::uint8_t> noise(300000);
    for (auto& b : noise)
        b = static_cast<std::uint8_t>(random());
    for (const auto& [name, bytes] :
         std::vector<std::pair<std::string, std::vector<std::uint8_t>>>{{"empty.zip", {}},
                                                                        {"three.zip", {'P', 'K', 3}},
                                                                        {"noise.zip", noise},
                                                                        {"marker_only.zip", {'P', 'K', 5, 6}}}) {
        SCOPED_TRACE(name);
        TZipFileReader reader;
        const TReading r = Read(reader, WriteTempFile(name, bytes));
        EXPECT_TRUE(r.events.empty());
        EXPECT_EQ(reader.FileCount(), 0u);
    }
}

TEST(ZipFileReader, EveryTruncationReportsAPrefixOfTheList)
{
    const auto full = ReadFileBytes(FixturePath("r.zip"));
    TZipFileReader reference;
    Read(reference, FixturePath("r.zip"));
    const auto all = FromReader(reference.Entries());
    // Takes each length from 0 up to and including the full size, so cuts fall inside headers,
    // names and data alike, and the last round reads the whole archive.
    for (std::size_t length = 0; length <= full.size(); ++length) {
        SCOPED_TRACE(length);
        const std::vector<std::uint8_t> cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(length));
        TZipFileReader reader;
        const TReading r = Read(reader, WriteTempFile("truncated.zip", cut));
        const auto got = FromReader(r.events);
        // This has to be an ASSERT: std::equal with three iterators reads as many elements of the
        // reference as there are in got, so a longer list would run past its end.
        ASSERT_LE(got.size(), all.size());
        EXPECT_TRUE(std::equal(got.begin(), got.end(), all.begin()));
    }
}

// One row of damage. The patches capture nothing, so the generic lambdas convert to this plain
// function pointer. The offset lists are taken before the patch runs and thus describe the
// undamaged archive, even if the patch shortens the bytes.
struct TDamage {
    const char* name;
    const char* archive;
    // Changes the archive's bytes; the offsets are those of its headers.
    void (*patch)(std::vector<std::uint8_t>& b, const std::vector<std::size_t>& locals,
                  const std::vector<std::size_t>& centrals, std::size_t end);
    std::size_t expectedCount;
    std::size_t prompts;
};

// Offsets used by the rows: compressed size at 18 and name length at 26 of a local header;
// compressed size at 20 and comment length at 32 of a directory entry; directory disk at 6, entry
// counts at 8 and 10, directory size at 12 and directory offset at 16 of the end record. Where the
// list stops at a damaged header, the index equals the expected count: damage at c[5] leaves
// entries 0 to 4, which is 5.
const TDamage kDamage[] = {
    // A local header with an impossible ("negative") size: the directory lists the archive.
    {"local_negative_size", "r.zip", [](auto& b, auto& l, auto&, auto) { PutU32(b, l[2] + 18, 0xFFFFFFF0); }, 8, 0},
    {"local_name_past_end", "r.zip", [](auto& b, auto& l, auto&, auto) { PutU16(b, l[0] + 26, 0xFFFF); }, 8, 0},
    // Local headers broken and no end record: what the walk read before the damage.
    {"local_damage_without_directory", "r.zip",
     [](auto& b, auto& l, auto& c, auto) {
         PutU32(b, l[3] + 18, 0x7FFFFFFF);
         // Cuts off the directory and the end record, so the reader has nothing to fall back on
         // and only the three entries before l[3] remain.
         b.resize(c[0]);
     },
     3, 0},
    {"local_garbage_between_entries", "r.zip", [](auto& b, auto& l, auto&, auto) { PutU32(b, l[4], 0x12345678); }, 8,
     0},
    // A directory entry that says it is ZIP64 without the extra field: the list stops there.
    {"central_zip64_without_extra", "stub_A.zip",
     [](auto& b, auto&, auto& c, auto) { PutU32(b, c[5] + 20, 0xFFFFFFFF); }, 5, 0},
    {"central_negative_size_is_listed_unsigned", "stub_A.zip",
     [](auto& b, auto&, auto& c, auto) { PutU32(b, c[1] + 20, 0x80000000); }, 8, 0},
    // The entry counts are not trusted; only the directory's own headers count.
    {"end_counts_zero", "stub_A.zip",
     [](auto& b, auto&, auto&, auto e) {
         PutU16(b, e + 8, 0);
         PutU16(b, e + 10, 0);
     },
     8, 0},
    {"end_counts_huge", "stub_A.zip",
     [](auto& b, auto&, auto&, auto e) {
         PutU16(b, e + 8, 0xFFFF);
         PutU16(b, e + 10, 0xFFFF);
     },
     8, 0},
    {"end_offset_and_size_wrong", "stub_A.zip",
     [](auto& b, auto&, auto&, auto e) {
         // Damages size and offset together, and nothing is listed. The next row damages the
         // offset alone and still expects all 8 entries.
         PutU32(b, e + 12, 0xFFFFFFF0);
         PutU32(b, e + 16, 0xFFFFFFF0);
     },
     0, 0},
    {"end_offset_past_end_record", "stub_A.zip", [](auto& b, auto&, auto&, auto e) { PutU32(b, e + 16, 0x7FFFFFFF); },
     8, 0},
    // Disk numbers: the directory's disk is asked for; Cancel ends the reading.
    {"end_directory_on_disk_2", "stub_A.zip", [](auto& b, auto&, auto&, auto e) { PutU16(b, e + 6, 1); }, 0, 1},
    {"end_directory_on_disk_ffff", "stub_A.zip", [](auto& b, auto&, auto&, auto e) { PutU16(b, e + 6, 0xFFFF); }, 0, 0},
    {"central_bad_signature_midway", "stub_A.zip", [](auto& b, auto&, auto& c, auto) { PutU32(b, c[3], 0x02014B51); },
     3, 0},
    {"central_comment_past_end", "stub_A.zip", [](auto& b, auto&, auto& c, auto) { PutU16(b, c[6] + 32, 0xFFFF); }, 6,
     1},
};

class ZipDamage : public testing::TestWithParam<TDamage> {};

TEST_P(ZipDamage, StopsCleanlyWithWhatItRead)
{
    const TDamage d = GetParam();
    auto bytes = ReadFileBytes(FixturePath(d.archive));
    const auto locals = FindAll(bytes, 0x04034B50);
    const auto centrals = FindAll(bytes, 0x02014B50);
    const auto ends = FindAll(bytes, 0x06054B50);
    // The rows index directory entries up to c[6], so the count is checked before a patch runs.
    ASSERT_EQ(centrals.size(), 8u);
    d.patch(bytes, locals, centrals, ends.back());
    TZipFileReader reference;
    Read(reference, FixturePath(d.archive));
    TZipFileReader reader;
    const TReading r = Read(reader, WriteTempFile(std::string(d.name) + ".zip", bytes));
    EXPECT_EQ(r.events.size(), d.expectedCount);
    EXPECT_EQ(r.prompts.size(), d.prompts);
    // Whatever was listed has sound sizes: never all ones, never beyond a 64-bit guess.
    for (std::size_t i = 0; i < r.events.size() && i < reference.Entries().size(); ++i) {
        EXPECT_EQ(r.events[i].FileName, reference.Entries()[i].FileName);
        // 0xFFFFFFFF in a 32-bit size field is the ZIP64 mark for a size stored elsewhere, so it
        // must not reach an event as a size.
        EXPECT_NE(r.events[i].UncompressedSize, 0xFFFFFFFFu);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ZipDamage, testing::ValuesIn(kDamage),
                         [](const testing::TestParamInfo<TDamage>& info) { return std::string(info.param.name); });

TEST(ZipFileReader, DirectoryOnAnotherDisketteIsReadAfterOk)
{
    auto bytes = ReadFileBytes(FixturePath("stub_A.zip"));
    // Disk number 1 at offset 6 makes the reader ask. The file opened after OK still carries that
    // number, but only one prompt is expected: the reader must go on with the directory and not
    // ask for the same diskette again.
    PutU16(bytes, FindAll(bytes, 0x06054B50).back() + 6, 1);
    TZipFileReader reader;
    // OK: the "diskette" now in the drive is the same file, whose directory is where it says.
    const TReading r = Read(reader, WriteTempFile("disk2.zip", bytes), {true});
    EXPECT_EQ(r.prompts.size(), 1u);
    EXPECT_EQ(r.events.size(), 8u);
}

TEST(ZipFileReader, HandlerExceptionEndsTheReadingQuietly)
{
    TZipFileReader reader;
    int seen = 0;
    reader.OnReadFile = [&seen](const ZipFile&) {
        if (++seen == 3)
            throw std::runtime_error("Invalid argument to date encode");
    };
    EXPECT_NO_THROW(reader.SetFileName(FixturePath("r.zip")));
    EXPECT_EQ(seen, 3);
    // The third entry counts although its handler threw, so an entry has to be in the list before
    // its event is raised.
    EXPECT_EQ(reader.FileCount(), 3u);
}

TEST(ZipFileReader, AssignmentDuringAReadingIsRefused)
{
    TZipFileReader reader;
    std::vector<std::string> names;
    reader.OnReadFile = [&](const ZipFile& e) {
        names.push_back(e.FileName);
        // Runs within each of the 8 events. If one of these nested assignments took effect, names
        // from d.zip would join the list and the file name would change.
        reader.SetFileName(FixturePath("d.zip"));
    };
    reader.SetFileName(FixturePath("r.zip"));
    EXPECT_EQ(names.size(), 8u);
    EXPECT_EQ(reader.FileName(), FixturePath("r.zip"));
    EXPECT_EQ(reader.FileCount(), 8u);
}

TEST(ZipFileReader, AHandlerReplacedDuringAReadingServesTheNextOne)
{
    TZipFileReader reader;
    int first = 0;
    int second = 0;
    reader.OnReadFile = [&](const ZipFile&) {
        ++first;
        // Replaces the function object that is being called. The reader must therefore call a
        // handler it holds apart from the member; going through the member would give first 1 and
        // second 7.
        reader.OnReadFile = [&second](const ZipFile&) { ++second; };
    };
    reader.SetFileName(FixturePath("r.zip"));
    EXPECT_EQ(first, 8);
    EXPECT_EQ(second, 0);
    reader.SetFileName(FixturePath("r.zip"));
    EXPECT_EQ(second, 8);
}

TEST(ZipFileReader, AssigningTheSameNameReadsAgain)
{
    TZipFileReader reader;
    Read(reader, FixturePath("d.zip"));
    const TReading r = Read(reader, FixturePath("d.zip"));
    EXPECT_EQ(r.events.size(), reader.FileCount());
    EXPECT_EQ(r.events.size(), FromZipinfo(FixturePath("d.zipinfo")).size());
}

TEST(ZipInput, BlockSearchFindsWhatAByteSearchFinds)
{
    std::mt19937 random(11);
    const std::size_t size = 2 * 1024 * 1024 + 77;
    std::vector<std::uint8_t> bytes(size);
    // The filler runs from 'A' to 'T', so the bytes 5 and 6 occur only where the test plants them
    // and no other offset can match.
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>('A' + random() % 20);  // no 'P' of its own
    // Must equal the block size in FindLastEndRecord, or the places below miss its block edges.
    // With size 2097229 the first block searched covers the starts 1048649 to 2097224, the second
    // 73 to 1048648, and the third 0 to 72. So size - 5 - block is the top start of the second
    // block, one more is the bottom of the first, and size - 5 - 2 * block is 72, the top of the
    // third.
    const std::size_t block = 1024 * 1024;
    const std::vector<std::size_t> places = {0,
                                             1,
                                             size - 5,
                                             size - 4,
                                             size - 6,
                                             size - 5 - block,
                                             size - 5 - block + 1,
                                             size - 5 - block - 1,
                                             size - 5 - block - 2,
                                             size - 5 - 2 * block,
                                             12345};
    for (const std::size_t at : places) {
        SCOPED_TRACE(at);
        auto copy = bytes;
        copy[at] = 'P', copy[at + 1] = 'K', copy[at + 2] = 5, copy[at + 3] = 6;
        std::size_t expected = SIZE_MAX;
        // Starts at size - 5 and goes down to 0, the same candidates as the tested search. A
        // signature planted at size - 4 is therefore not found by either, and expected stays
        // SIZE_MAX.
        for (std::size_t p = size - 5 + 1; p-- > 0;)
            if (GetU32(copy.data() + p) == 0x06054B50) {
                expected = p;
                break;
            }
        zip_reader::TZipInput input;
        ASSERT_EQ(input.Open(WriteTempFile("search.bin", copy)), 0);
        std::uint64_t found = 0;
        const bool ok = input.FindLastEndRecord(found);
        EXPECT_EQ(ok, expected != SIZE_MAX);
        if (ok) {
            EXPECT_EQ(found, expected);
        }
    }
}

// A reading of a fixture through memory sources, one per opening, whose reads fail from the
// failFrom-th one on, counted over all of them (-1: never). Prompts are answered from answers
// and their reads note how many reads came before each.
struct TSourceReading {
    std::vector<TListed> events;
    std::vector<int> readsBeforePrompt;
    int reads = 0;
};

TSourceReading ReadThroughSources(TZipFileReader& reader, const std::string& name, int failFrom,
                                  const std::vector<bool>& answers)
{
    const std::vector<std::uint8_t> bytes = ReadFileBytes(FixturePath(name));
    // Held by pointer so that a source keeps its address when a further opening makes the vector
    // grow.
    std::vector<std::unique_ptr<TMemoryByteSource>> sources;
    TSourceReading r;
    const auto readsSoFar = [&sources] {
        int reads = 0;
        for (const auto& source : sources)
            reads += source->reads;
        return reads;
    };
    reader.SetByteSourceOpener([&](const std::string& asked) -> TByteSource {
        EXPECT_EQ(asked, name);
        const int before = readsSoFar();
        sources.push_back(std::make_unique<TMemoryByteSource>(bytes));
        if (failFrom >= 0)
            sources.back()->failFromRead = std::max(0, failFrom - before);
        return sources.back()->Source();
    });
    reader.OnReadFile = [&r](const ZipFile& e) { r.events.push_back(FromReader({e}).front()); };
    reader.OnDiskPrompt = [&](const TZipDiskPrompt&) {
        r.readsBeforePrompt.push_back(readsSoFar());
        return r.readsBeforePrompt.size() <= answers.size() && answers[r.readsBeforePrompt.size() - 1];
    };
    reader.SetFileName(name);
    // The opener refers to locals of this function, so it is taken out of the reader before they
    // go.
    reader.SetByteSourceOpener({});
    r.reads = readsSoFar();
    for (const auto& source : sources)
        EXPECT_FALSE(source->askedNegative);
    return r;
}

TEST(ZipFileReader, ReadsThroughAByteSourceAsThroughTheFile)
{
    for (const char* name : {"r.zip", "stream.zip", "stub_noA.zip", "zip64_end.zip", "spancd.zip", "split.z01"}) {
        SCOPED_TRACE(name);
        TZipFileReader fromFile;
        const TReading expected = Read(fromFile, FixturePath(name), {true, false});
        TZipFileReader fromSource;
        const TSourceReading got = ReadThroughSources(fromSource, name, -1, {true, false});
        EXPECT_EQ(got.events, FromReader(expected.events));
        EXPECT_EQ(got.readsBeforePrompt.size(), expected.prompts.size());
        EXPECT_EQ(fromSource.FileName(), name);
        EXPECT_EQ(fromSource.FileSize(), fromFile.FileSize());
    }
}

TEST(ZipFileReader, AFailingReadEndsTheReadingWithTheEntriesSoFar)
{
    const std::vector<bool> answers = {true, true, false};
    for (const char* name : {"r.zip", "stub_noA.zip", "zip64_central.zip", "spancd.zip", "many_stub.zip"}) {
        TZipFileReader healthy;
        const TSourceReading all = ReadThroughSources(healthy, name, -1, answers);
        // The upper bound is included: with failFrom equal to all.reads no read fails, and the
        // result must match the healthy reading in full.
        for (int failFrom = 0; failFrom <= all.reads; ++failFrom) {
            SCOPED_TRACE(std::string(name) + " fails from read " + std::to_string(failFrom));
            TZipFileReader reader;
            const TSourceReading r = ReadThroughSources(reader, name, failFrom, answers);
            ASSERT_LE(r.events.size(), all.events.size());
            EXPECT_TRUE(std::equal(r.events.begin(), r.events.end(), all.events.begin()));
            EXPECT_EQ(FromReader(reader.Entries()), r.events);
            // No diskette mends a failing read: only the prompts asked before it come.
            const auto asked = std::count_if(all.readsBeforePrompt.begin(), all.readsBeforePrompt.end(),
                                             [failFrom](int reads) { return reads <= failFrom; });
            EXPECT_EQ(r.readsBeforePrompt.size(), static_cast<std::size_t>(asked));
        }
        EXPECT_FALSE(all.events.empty() && all.readsBeforePrompt.empty());
    }
}

TEST(ZipFileReader, AnOpenerWithoutASourceChangesNothing)
{
    TZipFileReader reader;
    Read(reader, FixturePath("r.zip"));
    ASSERT_EQ(reader.FileCount(), 8u);
    // An empty source stands for an opening that failed, so the earlier name and list must
    // survive, as with a missing file.
    reader.SetByteSourceOpener([](const std::string&) { return TByteSource{}; });
    const TReading r = Read(reader, "anything.zip");
    EXPECT_TRUE(r.events.empty());
    EXPECT_EQ(reader.FileName(), FixturePath("r.zip"));
    EXPECT_EQ(reader.FileCount(), 8u);
}

}  // namespace
