/*
 * Runs the ZIP reader over fixture archives and compares the list rows, date texts and message
 * boxes that come out with fixed expectations. An entry travels from SetFileName through the
 * OnReadFile callback into AddZipMemberRow, so the callback has to be in place before the file
 * name is set. Rows then reads the list back as plain values for comparison. The date tests call
 * the text functions directly with stamps packed by a local lambda. The default locale and the
 * message box hook are process-wide, so the tests that change them put them back.
 */
#include "ZipMemberRows.h"

#include "ExtListView.h"
#include "MessageBox.h"

#include "ArchiveFixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct TRow {
    QString caption;
    QStringList subItems;
    // Compares caption and sub-items together, which lets EXPECT_EQ take whole vectors of rows.
    bool operator==(const TRow&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and prints a differing row as text instead of
// raw bytes.
std::ostream& operator<<(std::ostream& os, const TRow& r)
{
    return os << r.caption.toStdString() << " | " << r.subItems.join(" | ").toStdString();
}

// Copies the caption and the first subItems columns of each row. Sub-items count from 0 after the
// caption: 0 compressed size, 1 uncompressed size, 2 date, 3 folder or archive path.
std::vector<TRow> Rows(const TExtlistView& list, int subItems)
{
    std::vector<TRow> out;
    for (int row = 0; row < list.RowCount(); ++row) {
        TRow r{list.Caption(row), {}};
        for (int k = 0; k < subItems; ++k)
            r.subItems << list.SubItem(row, k);
        out.push_back(r);
    }
    return out;
}

TEST(ZipMemberRows, ArchivePageRowsSplitNameAndFolder)
{
    TExtlistView list;
    TZipFileReader reader;
    reader.OnReadFile = [&list](const ZipFile& e) { AddZipMemberRow(list, e, TZipRowTarget::ArchivePage); };
    reader.SetFileName(FixturePath("r.zip"));
    // This spelling depends on the default locale, which these tests leave as they find it.
    const QString when = "15 Jun 2021 13:45:30";
    const std::vector<TRow> expected = {
        {"readme.txt", {"12", "12", when, " docs/"}},
        {"empty.dat", {"0", "0", when, " docs/"}},
        {"zeros.bin", {"22", "5000", when, " docs/deep/"}},
        {QString(140, 'n') + ".txt", {"5", "5", when, " docs/deep/"}},
        {"a.txt", {"6", "6", "31 Dec 1999 23:59:58", " "}},
    };
    EXPECT_EQ(Rows(list, 4), expected);  // the three folder entries add no row
}

TEST(ZipMemberRows, SearchRowsPassTheMaskAndNameTheArchive)
{
    TExtlistView list;
    TZipFileReader reader;
    // The reader is captured too, because its file name is read while SetFileName is still
    // running.
    reader.OnReadFile = [&](const ZipFile& e) {
        AddZipMemberRow(list, e, TZipRowTarget::ArchiveSearch, "*.txt", QString::fromStdString(reader.FileName()));
    };
    reader.SetFileName(FixturePath("r.zip"));
    // Of the five members, "*.txt" drops empty.dat and zeros.bin. The assertion stops the test
    // before rows that don't exist are indexed.
    ASSERT_EQ(list.RowCount(), 3);
    EXPECT_EQ(list.Caption(0), "readme.txt");
    EXPECT_EQ(list.SubItem(0, 3), QString::fromStdString(FixturePath("r.zip")));
    EXPECT_EQ(list.Caption(2), "a.txt");
}

TEST(ZipMemberRows, InvalidDatesShowEmptyAndTheListingGoesOn)
{
    TExtlistView list;
    TZipFileReader reader;
    reader.OnReadFile = [&list](const ZipFile& e) { AddZipMemberRow(list, e, TZipRowTarget::ArchivePage); };
    reader.SetFileName(FixturePath("bad_dates.zip"));
    // Rows 1 and 2 have unusable stamps but still count, and row 3 shows that entries after them
    // are still listed.
    ASSERT_EQ(list.RowCount(), 4);
    EXPECT_EQ(list.SubItem(0, 2), "8 Jul 2023 09:42:10");
    EXPECT_EQ(list.SubItem(1, 2), "");
    EXPECT_EQ(list.SubItem(2, 2), "");
    EXPECT_EQ(list.Caption(3), "good2.txt");
}

TEST(ZipMemberRows, DosStampsOutsideTheCalendarGiveNoText)
{
    struct TCase {
        std::uint32_t stamp;
        const char* text;
    };
    const auto dos = [](int y, int mo, int d, int h, int mi, int s) {
        return static_cast<std::uint32_t>(((y - 1980) << 25) | (mo << 21) | (d << 16) | (h << 11) | (mi << 5) |
                                          (s / 2));
    };
    // Each bad value still fits its bit field, so it reaches the validity check unchanged: 62
    // seconds is stored as 31 in five bits and reads back as 62. Stamp 0 has month 0 and day 0.
    const TCase cases[] = {{dos(2024, 2, 29, 12, 0, 0), "29 Feb 2024 12:00:00"},
                           {dos(2023, 2, 29, 12, 0, 0), ""},
                           {dos(2023, 1, 0, 12, 0, 0), ""},
                           {dos(2023, 1, 1, 24, 0, 0), ""},
                           {dos(2023, 1, 1, 23, 60, 0), ""},
                           {dos(2023, 1, 1, 23, 59, 62), ""},
                           {0, ""}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DosDateTimeText(c.stamp, true), QString::fromUtf8(c.text));
    }
}

// Stamp texts are kept, or written without the locale's help, for the locale they were made
// in: every locale gives what it gives itself, also after another default locale was used.
TEST(ZipMemberRows, StampTextsAreTheLocalesOwn)
{
    const auto dos = [](const QDate& d, const QTime& t) {
        // 2099 gives 119, which shifted by 25 reaches the sign bit of int; C++20 defines that
        // shift, and the cast keeps the same 32 bits.
        return static_cast<std::uint32_t>(((d.year() - 1980) << 25) | (d.month() << 21) | (d.day() << 16) |
                                          (t.hour() << 11) | (t.minute() << 5) | (t.second() / 2));
    };
    const QDate dates[] = {QDate(1980, 1, 1), QDate(2024, 5, 6), QDate(2099, 12, 31)};
    // Seconds are even because the stamp stores them halved: 9 would come back as 8.
    const QTime times[] = {QTime(0, 0, 0), QTime(1, 2, 4), QTime(9, 9, 8), QTime(12, 30, 58), QTime(23, 59, 58)};
    const QLocale saved;
    // "C" comes first and last, so text kept from another locale would show up on the return.
    for (const char* name : {"C", "de_DE", "en_US", "fi_FI", "ar_EG", "ja_JP", "C"}) {
        SCOPED_TRACE(name);
        QLocale::setDefault(QLocale(QString::fromLatin1(name)));
        const QLocale locale;
        for (const QDate& date : dates) {
            for (const QTime& time : times) {
                SCOPED_TRACE(time.toString().toStdString());
                const QString expected =
                    locale.toString(date, QLocale::ShortFormat) + u' ' + locale.toString(time, QLocale::ShortFormat);
                EXPECT_EQ(DosDateTimeText(dos(date, time), false), expected);
                EXPECT_EQ(DateTimeText(QDateTime(date, time), false), expected);
            }
        }
    }
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    EXPECT_EQ(DosDateTimeText(dos(QDate(2024, 5, 6), QTime(7, 8, 10)), true),
              QLocale().toString(QDate(2024, 5, 6), QLocale::ShortFormat) + QStringLiteral(" 07:08:10"));
    QLocale::setDefault(saved);
}

TEST(ZipMemberRows, DiskPromptsBecomeOkCancelBoxes)
{
    std::vector<TMessageBoxRequest> shown;
    SetMessageBoxHook([&shown](const TMessageBoxRequest& r) {
        shown.push_back(r);
        return TMsgResult::Cancel;
    });
    TZipFileReader reader;
    reader.OnDiskPrompt = [](const TZipDiskPrompt& p) { return ZipDiskPromptByMessageBox(nullptr, p); };
    reader.SetFileName(FixturePath("split.z01"));
    reader.SetFileName(FixturePath("spancd.zip"));
    // Removed before the assertion, which may leave the test early, since the hook refers to the
    // local vector.
    SetMessageBoxHook({});
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].title, "Multi Volume Backup Detected");
    EXPECT_EQ(shown[0].text, "Please insert last diskette of Set");
    EXPECT_EQ(shown[0].buttons, TMsgButtons::OkCancel);
    EXPECT_EQ(shown[1].title, "Multi Volume Backup Detected");
    EXPECT_TRUE(shown[1].text.startsWith("Please insert diskette #"));
    // Cancel makes the prompt return false, and the reader ends with no entries.
    EXPECT_EQ(reader.FileCount(), 0u);
}

}  // namespace
