/*
 * Checks the help topics against a hand-kept table and exercises the history of "Next" steps on
 * its own. The table drives three of the topic tests: its row order is the expected index, and its
 * numbers select the pages whose titles, links and wording are examined. A topic that is added,
 * renamed or moved therefore needs the same change in the table. The history test shares nothing
 * with the others and uses made-up topic numbers.
 */
#include "HelpTopics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

// The two titles are separate because index and page may differ: topic 2 is "Closing the Program"
// in the index but "How to End Orbelane 95/NT" on its page. The link is the page's whole last
// line, not just a number.
struct TTopicRow {
    std::uint16_t number;
    const char* indexTitle;
    const char* pageTitle;
    const char* link;
};

// The index order, the titles and the link lines, word for word.
const TTopicRow kRows[] = {
    {0, "Orbelane 95/NT Overview", "Orbelane 95/NT Overview", "000"},
    {3, "Installing Orbelane", "Installing Orbelane 95/NT", "004 Uninstalling Orbelane"},
    {4, "Uninstalling Orbelane", "Uninstalling Orbelane 95/NT", "000"},
    {10, "Configuring Orbelane", "Configuring Orbelane 95/NT", "000"},
    {1, "Starting the Program", "Starting Orbelane 95/NT", "002 Ending Orbelane 95/NT"},
    {2, "Closing the Program", "How to End Orbelane 95/NT", "000"},
    {300, "Orbelane Navigation", "Orbelane Navigation", "000"},
    {100, "Types of Files Supported", "Types of Supported Files", "000"},
    {108, "Viewing Modes", "Viewing Modes", "000"},
    {150, "Opening a Files", "Opening a File", "000"},
    {160, "Opening Files From the Command Line", "Opening Files from the Command Line", "000"},
    {170, "Dropping Files From Other Apps", "Dropping Files from other Applications", "000"},
    {180, "Re-opening a Previously Viewed File", "Re-Opening Previously Viewed Files", "000"},
    {350, "Screen Capture", "Screen Capture", "000"},
    {400, "Printing", "Printing", "000"},
    {410, "Using the clipboard", "Using the Clipboard", "000"},
    {360, "Sending Files using Email", "Sending Files Using Email", "000"},
    {6, "Saving Images as bitmaps", "Saving Images", "000"},
    {420, "Search a Viewed File for Text", "Searching for Text in a Viewed File", "000"},
    {430, "Disk File Search", "File Search", "000"},
    {440, "Disk Text Search", "Text Search", "000"},
    {460, "Disk Image Search", "Image Search", "000"},
    {470, "Disk ZIP Contents Search", "ZIP Contents Search", "000"},
    {450, "Viewing The Registry File Associations", "Registry File Association", "000"},
    {550, "Troubleshooting", "TroubleShooting", "000"},
    {600, "Using Orbelane Help", "Using the Orbelane Help", "000"},
    {997, "Version History", "Version History", "000"},
};

TEST(HelpTopics, IndexListsTheTopicsInOrder)
{
    // Width 3 with fill '0' pads the number, so topic 3 gives "003 Installing Orbelane". Comparing
    // whole lists also catches an extra, missing or misplaced topic.
    QStringList expected;
    for (const TTopicRow& row : kRows)
        expected << QStringLiteral("%1 %2").arg(row.number, 3, 10, QLatin1Char('0')).arg(row.indexTitle);
    EXPECT_EQ(HelpIndexLines(), expected);
}

TEST(HelpTopics, EveryPageHasItsTitleTextAndLink)
{
    for (const TTopicRow& row : kRows) {
        SCOPED_TRACE(row.number);
        const QStringList page = HelpTopicPage(row.number);
        // Title, at least one text line and link make three. This is an ASSERT because first() and
        // last() need a non-empty list; a failure ends the whole test, leaving later rows
        // unchecked.
        ASSERT_GE(page.size(), 3);
        EXPECT_EQ(page.first(), QString::fromUtf8(row.pageTitle));
        EXPECT_EQ(page.last(), QString::fromUtf8(row.link));
        // Created anew for each page, so a text line may recur on another page but not within one.
        std::set<QString> seen;
        // Skips the title and the link; on a three-line page only index 1 is visited.
        for (qsizetype i = 1; i + 1 < page.size(); ++i) {
            const QString& line = page[i];
            EXPECT_FALSE(line.trimmed().isEmpty());
            EXPECT_TRUE(seen.insert(line).second) << line.toStdString();
            for (const char* placeholder : {"TODO", "TBD", "XXX", "lorem", "[", "<file>"})
                EXPECT_FALSE(line.contains(QString::fromLatin1(placeholder))) << line.toStdString();
            // The program runs on Linux: no Windows drive paths or registry keys in the texts.
            EXPECT_FALSE(line.contains(QStringLiteral("C:\\"))) << line.toStdString();
            EXPECT_FALSE(line.contains(QStringLiteral("HKEY_"))) << line.toStdString();
        }
    }
}

TEST(HelpTopics, TopicsDescribeUsingTheProgramNotBuildingIt)
{
    // Building and installing belong in the README; a user of the program reads none of it here.
    for (const TTopicRow& row : kRows) {
        SCOPED_TRACE(row.number);
        for (const QString& line : HelpTopicPage(row.number)) {
            // These are substring matches that ignore case, so "cmake" also rejects "CMake". Title
            // and link lines are searched too.
            for (const char* word : {"scripts/", "build/", "build-", "apt-get", "cmake", "ninja", "source folder",
                                     "Debian 12 packages", "builds the program", "is built", "build folder"})
                EXPECT_FALSE(line.contains(QString::fromLatin1(word), Qt::CaseInsensitive)) << line.toStdString();
        }
    }
    // How to start it: the command or the program itself.
    const QStringList starting = HelpTopicPage(1);
    // The phrase must stand within one line in exactly this case; split over two lines it would
    // not be found.
    EXPECT_TRUE(std::any_of(starting.begin(), starting.end(),
                            [](const QString& line) { return line.contains(QStringLiteral("the command orbelane")); }));
}

TEST(HelpTopics, AnUnknownTopicHasNoPage)
{
    // 5 falls in the gap between topics 4 and 6, and 998 lies just past the highest number, 997.
    EXPECT_TRUE(HelpTopicPage(5).isEmpty());
    EXPECT_TRUE(HelpTopicPage(998).isEmpty());
}

TEST(TopicHistory, KeepsTheTwentyFiveNewestAndWalksBack)
{
    TTopicHistory history;
    history.Clear();
    EXPECT_FALSE(history.NotEmpty());
    // Starts at 1 because 0 marks an empty entry. Thirty pushes into 25 entries lose topics 1 to
    // 5, leaving 30 at entry 0 and 6 at entry 24.
    for (std::uint16_t topic = 1; topic <= 30; ++topic)
        history.Push(topic);
    EXPECT_TRUE(history.NotEmpty());
    for (int i = 0; i < TTopicHistory::kSize; ++i)
        EXPECT_EQ(history.Entry(i), 30 - i);
    // Entry 0 is read before each Pop, giving 30 down to 6. Each Pop brings in a 0 at the end, so
    // after 25 of them only zeros remain.
    for (int i = 0; i < TTopicHistory::kSize; ++i) {
        EXPECT_EQ(history.Entry(0), 30 - i);
        history.Pop();
    }
    EXPECT_FALSE(history.NotEmpty());
    EXPECT_EQ(history.Entry(0), 0);
}

}  // namespace
