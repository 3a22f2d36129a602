/*
 * Checks the LZH lister against fixture archives and compares the rows it leaves in a list view.
 * The cases cover the columns in mode 0, the mask and archive name in mode 1, and files that
 * cannot be opened. The last one damages a copy of a fixture in memory and lists it from a
 * temporary file.
 */
#include "LzhLister.h"

#include "ExtListView.h"

#include "ArchiveFixtures.h"

#include <gtest/gtest.h>

#include <QString>

#include <string>
#include <vector>

namespace {

// The parameter picks the fixture: 0 gives level0.lzh.
class ListLzhArchiveLevels : public testing::TestWithParam<int> {};

TEST_P(ListLzhArchiveLevels, ListsEveryMemberWithItsColumns)
{
    const std::string base = "level" + std::to_string(GetParam());
    TExtlistView list;
    EXPECT_TRUE(ListLzhArchive(0, QString::fromStdString(FixturePath(base + ".lzh")), &list, "*.*"));
    ASSERT_EQ(list.RowCount(), 4);
    EXPECT_EQ(list.Caption(1), "docs/guide.txt");
    EXPECT_EQ(list.SubItem(1, 0), "320");
    EXPECT_EQ(list.SubItem(1, 1), "320");
    EXPECT_EQ(list.SubItem(1, 2), "31 Dec 2019 23:59:58");
    EXPECT_EQ(list.SubItem(1, 3), "");  // the fifth column stays empty on an archive page
}

INSTANTIATE_TEST_SUITE_P(Levels, ListLzhArchiveLevels, testing::Values(0, 1, 2));

TEST(ListLzhArchive, SearchModeFiltersAndNamesTheArchive)
{
    TExtlistView list;
    const QString path = QString::fromStdString(FixturePath("level1.lzh"));
    EXPECT_TRUE(ListLzhArchive(1, path, &list, "*.txt"));
    // Two of the four members pass; guide.txt does so despite its folder, as the mask sees only
    // the file name.
    ASSERT_EQ(list.RowCount(), 2);
    EXPECT_EQ(list.Caption(0), "readme.txt");
    EXPECT_EQ(list.SubItem(0, 3), path);
    EXPECT_EQ(list.Caption(1), "docs/guide.txt");
}

TEST(ListLzhArchive, UnopenableFilesReportCannotOpen)
{
    TExtlistView list;
    QString error;
    EXPECT_FALSE(ListLzhArchive(0, "/nonexistent/a.lzh", &list, "*.*", &error));
    EXPECT_EQ(error, "Cannot open file /nonexistent/a.lzh");
    EXPECT_FALSE(ListLzhArchive(0, QString::fromStdString(FixturePath("")), &list, "*.*", &error));
    EXPECT_EQ(list.RowCount(), 0);
}

TEST(ListLzhArchive, InvalidDosDateShowsEmptyAndGoesOn)
{
    auto bytes = ReadFileBytes(FixturePath("level0.lzh"));
    // A zero date means month 0 and day 0, which QDate rejects, so the stamp text is empty.
    bytes[17] = bytes[18] = 0;  // the first member's DOS date
    bytes[1] = 0;               // its checksum is not read
    TExtlistView list;
    EXPECT_TRUE(ListLzhArchive(0, QString::fromStdString(WriteTempFile("bad_date.lzh", bytes)), &list, "*.*"));
    ASSERT_EQ(list.RowCount(), 4);
    EXPECT_EQ(list.SubItem(0, 2), "");
    // The second member keeps its stamp, so one bad date does not affect later rows.
    EXPECT_EQ(list.SubItem(1, 2), "31 Dec 2019 23:59:58");
}

}  // namespace
