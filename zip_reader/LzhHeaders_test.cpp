/*
 * Checks the header walk against text listings of the same archives and against shortened or
 * patched copies of them. Walk runs WalkLzhHeaders over bytes in memory and gathers the members,
 * while FromLha and LhaDate bring both sides into the same text form for comparison. The patching
 * tests depend on the exact byte layout of level0.lzh and level1.lzh, so a changed fixture needs
 * its offsets worked out again.
 */
#include "LzhHeaders.h"

#include "ArchiveFixtures.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <regex>
#include <vector>

namespace {

std::vector<TLzhMember> Walk(const std::vector<std::uint8_t>& bytes, TLzhWalkEnd* end = nullptr)
{
    std::vector<TLzhMember> members;
    const TLzhReadAt readAt = [&bytes](std::uint64_t pos, void* out, std::size_t count) {
        // With pos checked first, size - pos cannot wrap; pos + count could.
        if (pos > bytes.size() || count > bytes.size() - pos)
            return false;
        std::memcpy(out, bytes.data() + pos, count);
        return true;
    };
    const TLzhWalkEnd e = WalkLzhHeaders(bytes.size(), readAt, [&](const TLzhMember& m) { members.push_back(m); });
    if (end != nullptr)
        *end = e;
    return members;
}

struct TLhaLine {
    std::string name;
    std::uint64_t size;
    std::string date;  // "Jan  2 2020" as lha prints it
};

// The member lines of "lha l".
std::vector<TLhaLine> FromLha(const std::string& path)
{
    std::ifstream in(path);
    // The groups are size, date and name. The name takes the rest of the line, spaces included,
    // and lines that do not start with a bracketed word are skipped.
    const std::regex line(R"(^\[\w+\]\s+(\d+)\s+\S+\s+(\w{3}\s+\d+\s+\d{4})\s(.*)$)");
    std::vector<TLhaLine> out;
    std::string text;
    while (std::getline(in, text)) {
        std::smatch m;
        if (std::regex_match(text, m, line))
            out.push_back({m[3], std::stoull(m[1]), m[2]});
    }
    return out;
}

// The date half packs years since 1980, month and day into 7, 4 and 5 bits: 0x5022 gives 40, 1 and
// 2, so January 2, 2020. Seconds are stored halved.
std::string LhaDate(const TLzhMember& m)
{
    QDateTime when;
    if (m.HasDosTime) {
        const std::uint32_t t = m.DosDateTime;
        when = QDateTime(QDate(1980 + static_cast<int>(t >> 25), (t >> 21) & 15, (t >> 16) & 31),
                         QTime((t >> 11) & 31, (t >> 5) & 63, (t & 31) * 2));
    } else {
        when = QDateTime::fromSecsSinceEpoch(m.UnixTime);
    }
    const QString month = QLocale::c().monthName(when.date().month(), QLocale::ShortFormat);
    // The widths pad on the left, giving "Jan  2  2020" with two spaces before day and year. Dates
    // are compared as text, so this spacing must equal the listing's.
    return QStringLiteral("%1 %2 %3").arg(month).arg(when.date().day(), 2).arg(when.date().year(), 5).toStdString();
}

class LzhAgainstLha : public testing::TestWithParam<int> {};

TEST_P(LzhAgainstLha, ListsWhatLhaLists)
{
    const std::string base = "level" + std::to_string(GetParam());
    const auto expected = FromLha(FixturePath(base + ".lha"));
    // A listing that cannot be opened or parsed comes back empty and stops the test here.
    ASSERT_EQ(expected.size(), 4u);
    TLzhWalkEnd end{};
    const auto members = Walk(ReadFileBytes(FixturePath(base + ".lzh")), &end);
    EXPECT_EQ(end, TLzhWalkEnd::EndMarker);
    ASSERT_EQ(members.size(), expected.size());
    for (std::size_t i = 0; i < members.size(); ++i) {
        SCOPED_TRACE(members[i].Name);
        EXPECT_EQ(members[i].Name, expected[i].name);
        EXPECT_EQ(members[i].UnpackedSize, expected[i].size);
        EXPECT_EQ(members[i].PackedSize, expected[i].size);  // stored members
        EXPECT_EQ(members[i].Level, GetParam());
        EXPECT_EQ(LhaDate(members[i]), expected[i].date);
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, LzhAgainstLha, testing::Values(0, 1, 2));

// A cut may drop members from the end but must not alter or add any, so each shorter list has to
// be a prefix of the full one.
TEST(LzhWalk, EveryTruncationListsWholeHeadersOnly)
{
    for (int level = 0; level <= 2; ++level) {
        const auto full = ReadFileBytes(FixturePath("level" + std::to_string(level) + ".lzh"));
        const auto all = Walk(full);
        for (std::size_t length = 0; length <= full.size(); ++length) {
            SCOPED_TRACE(std::to_string(level) + " " + std::to_string(length));
            const std::vector<std::uint8_t> cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(length));
            const auto got = Walk(cut);
            ASSERT_LE(got.size(), all.size());
            for (std::size_t i = 0; i < got.size(); ++i)
                EXPECT_EQ(got[i].Name, all[i].Name);
        }
    }
}

TEST(LzhWalk, HeaderSizeZeroAndUnknownLevelsEndTheList)
{
    auto bytes = ReadFileBytes(FixturePath("level1.lzh"));
    const auto all = Walk(bytes);
    ASSERT_EQ(all.size(), 4u);
    // The second header starts after the first one's basic header and its packed data.
    const std::size_t second = bytes[0] + 2u + all[0].PackedSize;
    struct TCase {
        const char* name;
        std::size_t offset;
        std::uint8_t value;
        std::size_t members;
        TLzhWalkEnd end;
    };
    // Each case changes one byte of a fresh copy and leaves the header checksum as it was. Offset
    // 20 of a header is its level. Offset 10 is the top byte of the little-endian packed size, so
    // 0x7F makes it at least 0x7F000000, far past the end; that member is still listed.
    const TCase cases[] = {
        {"size byte 0", second, 0, 1, TLzhWalkEnd::EndMarker},
        {"level 3", second + 20, 3, 1, TLzhWalkEnd::UnknownLevel},
        {"header smaller than its name", second, 10, 1, TLzhWalkEnd::Damaged},
        {"packed size past the end", 10, 0x7F, 1, TLzhWalkEnd::EndOfFile},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto patched = bytes;
        patched[c.offset] = c.value;
        TLzhWalkEnd end{};
        EXPECT_EQ(Walk(patched, &end).size(), c.members);
        EXPECT_EQ(end, c.end);
    }
}

TEST(LzhWalk, NamesAreUtf8OnlyWhenValidElseWindows1252)
{
    const auto bytes = ReadFileBytes(FixturePath("level0.lzh"));
    ASSERT_EQ(Walk(bytes).front().Name, "readme.txt");
    struct TCase {
        const char* name;
        std::string stored;  // over the start of "readme.txt"
        std::string listed;  // the start of the listed name
    };
    // The last three look like UTF-8 but are invalid, so each byte is converted alone: 0xED, 0xA0,
    // 0x80 become U+00ED, U+00A0 and U+20AC.
    const TCase cases[] = {
        {"utf8", "\xC3\xA9", "\xC3\xA9"},
        {"cp1252", "\xE9", "\xC3\xA9"},
        {"overlong", "\xC0\xAF", "\xC3\x80\xC2\xAF"},
        {"surrogate", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", "\xC3\xB4\xC2\x90\xE2\x82\xAC\xE2\x82\xAC"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto patched = bytes;
        // The name starts at offset 22 of a level 0 header. Overwriting keeps its length, so the
        // size fields stay right.
        std::copy(c.stored.begin(), c.stored.end(), patched.begin() + 22);
        const auto members = Walk(patched);
        ASSERT_FALSE(members.empty());
        EXPECT_EQ(members.front().Name.substr(0, c.listed.size()), c.listed);
    }
}

}  // namespace
