/*
 * Checks how history entries are parsed and written, how the stored list shifts when a file is
 * added, and how program-wide settings and command-line names are read. The entry and command-line
 * tests work on texts alone. The others run on a fixture that opens the store anew through
 * SettingsKey() for its helpers, so they compare what AddToHistory left in the store and not a
 * cached copy. Most tests walk a table of cases and name the current one with SCOPED_TRACE, so a
 * failure tells which row broke.
 */
#include "History.h"

#include "RegIniFile.h"
#include "ScopedConfigHome.h"
#include "Settings.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct TParseCase {
    const char* name;
    QString entry;
    std::uint16_t kind, recordLength, breakByte;
    QString fileName;
};

struct TBadCase {
    const char* name;
    QString entry;
    // The whole text of what(), including the quoted piece that failed to convert.
    const char* message;
};

class HistoryTest : public testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test writes settings
    // unless config_ is valid.
    void SetUp() override { ASSERT_TRUE(config_.IsValid()); }

    TRegIniFile Ini() const { return TRegIniFile(SettingsKey()); }
    // Puts entries[i] into File(i+1). An empty text leaves its value absent instead of storing an
    // empty one, and values already present are not removed, so a caller that reuses the store
    // must erase the section first.
    void SetEntries(const std::vector<QString>& entries)
    {
        TRegIniFile ini = Ini();
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (!entries[i].isEmpty())
                ini.WriteString(QStringLiteral("History"), HistoryValueName(static_cast<int>(i) + 1), entries[i]);
    }
    // A value that is absent reads as an empty text, so expected lists use QString() for an entry
    // that was never written.
    std::vector<QString> Entries(int count) const
    {
        std::vector<QString> entries;
        const TRegIniFile ini = Ini();
        for (int i = 1; i <= count; ++i)
            entries.push_back(ini.ReadString(QStringLiteral("History"), HistoryValueName(i), QString()));
        return entries;
    }

    TScopedConfigHome config_;
};

}  // namespace

TEST(HistoryEntry, Parses)
{
    // Five bars after the break byte are the four of the separator and one that begins the name.
    // In the last row the numbers wrap to 16 bits: 65537 - 65536 gives 1, -1 gives 65535, and 0x10
    // is read as hexadecimal 16.
    const TParseCase cases[] = {
        {"break byte", QStringLiteral("|7||0|||9||||C:\\LOG.TXT"), 7, 0, 9, QStringLiteral("C:\\LOG.TXT")},
        {"record length", QStringLiteral("|6||132|||0||||/data/orders.dat"), 6, 132, 0,
         QStringLiteral("/data/orders.dat")},
        {"capture page", QStringLiteral("|2||0|||0|||| "), 2, 0, 0, QStringLiteral(" ")},
        {"empty name", QStringLiteral("|1||0|||0||||"), 1, 0, 0, QString()},
        {"bars in the name", QStringLiteral("|1||0|||0|||||a||b|||c||||d"), 1, 0, 0, QStringLiteral("|a||b|||c||||d")},
        {"newline in the name", QStringLiteral("|5||0|||0||||/tmp/two\nlines"), 5, 0, 0,
         QStringLiteral("/tmp/two\nlines")},
        {"any first character", QStringLiteral("x5||1|||2||||n"), 5, 1, 2, QStringLiteral("n")},
        {"kept in 16 bits", QStringLiteral("|65537||-1|||0x10||||n"), 1, 65535, 16, QStringLiteral("n")},
    };
    for (const TParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The outputs start with values unlike the zeros and the empty name that many rows expect,
        // so a field the parser forgot to set fails the comparison.
        std::uint16_t recordLength = 1, breakByte = 1;
        QString fileName = QStringLiteral("unset");
        EXPECT_EQ(ParseHistoryEntry(c.entry, recordLength, breakByte, fileName), c.kind);
        EXPECT_EQ(recordLength, c.recordLength);
        EXPECT_EQ(breakByte, c.breakByte);
        EXPECT_EQ(fileName, c.fileName);
    }
}

TEST(HistoryEntry, MalformedEntriesRaiseTheConversionError)
{
    // A missing separator leaves an empty number text, not the rest of the entry: "|1||0|||0"
    // complains about '' although a 0 stands where the break byte belongs.
    const TBadCase cases[] = {
        {"empty", QString(), "'' is not a valid integer value"},
        {"plain name", QStringLiteral("/tmp/a.txt"), "'' is not a valid integer value"},
        {"kind no number", QStringLiteral("|x||0|||0||||n"), "'x' is not a valid integer value"},
        {"record length missing", QStringLiteral("|1|||0||||n"), "'' is not a valid integer value"},
        {"break byte missing", QStringLiteral("|1||0|||||n"), "'' is not a valid integer value"},
        {"no name separator", QStringLiteral("|1||0|||0"), "'' is not a valid integer value"},
        {"blank in number", QStringLiteral("|1||8 0|||0||||n"), "'8 0' is not a valid integer value"},
    };
    for (const TBadCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::uint16_t recordLength = 0, breakByte = 0;
        QString fileName;
        try {
            ParseHistoryEntry(c.entry, recordLength, breakByte, fileName);
            // Reached only when the parser returned normally; an exception of another type leaves
            // the loop and GoogleTest reports it as a failure.
            ADD_FAILURE() << "no error";
        } catch (const EConvertError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

TEST(HistoryEntry, WritesAndReadsBackAnyName)
{
    EXPECT_EQ(MakeHistoryEntry(6, 132, 0, QStringLiteral("C:\\DATA\\ORDERS.DAT")),
              QStringLiteral("|6||132|||0||||C:\\DATA\\ORDERS.DAT"));
    // The second name contains the separator itself, which must not be split again, and the blanks
    // must survive untrimmed.
    const QString names[] = {
        QStringLiteral("/tmp/a|b.txt"),     QStringLiteral("/tmp/||||"),
        QStringLiteral("/tmp/with blank "), QString::fromUtf8("/home/\xC3\xA9l\xC3\xA8ve/\xD0\xB4\xD0\xB0.txt"),
        QStringLiteral("/tmp/new\nline"),   QStringLiteral(" "),
    };
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        std::uint16_t recordLength = 0, breakByte = 0;
        QString back;
        EXPECT_EQ(ParseHistoryEntry(MakeHistoryEntry(7, 3, 126, name), recordLength, breakByte, back), 7);
        EXPECT_EQ(recordLength, 3);
        EXPECT_EQ(breakByte, 126);
        EXPECT_EQ(back, name);
    }
}

TEST(HistoryEntry, ZeroPaddedNumbers)
{
    EXPECT_EQ(NumberToZeroPaddedText(7, 4), QStringLiteral("0007"));
    EXPECT_EQ(NumberToZeroPaddedText(13, 3), QStringLiteral("013"));
    EXPECT_EQ(NumberToZeroPaddedText(12345, 3), QStringLiteral("12345"));
    // Width 0 asks for no padding, yet the digit of zero itself stays.
    EXPECT_EQ(NumberToZeroPaddedText(0, 0), QStringLiteral("0"));
}

TEST_F(HistoryTest, FirstAdditionWritesOnlyFile1)
{
    AddToHistory(QStringLiteral("C:\\A.TXT"), 1, 0, 0);
    // Compares the value names, because an empty File2 written by the shift would look the same as
    // a missing one when read through Entries.
    EXPECT_EQ(Ini().ReadSection(QStringLiteral("History")), QStringList{QStringLiteral("File1")});
    EXPECT_EQ(Entries(1)[0], QStringLiteral("|1||0|||0||||C:\\A.TXT"));
}

TEST_F(HistoryTest, ShiftingKeepsFilesToRememberEntries)
{
    struct TCase {
        const char* name;
        const char* filesToRemember;  // nullptr: not stored
        std::vector<QString> before;
        std::vector<QString> after;  // File1.. after adding "new"
    };
    // Uses the same kind and numbers as the AddToHistory call below, so e("new") is exactly the
    // text that call must store.
    auto e = [](const char* name) { return MakeHistoryEntry(1, 0, 0, QString::fromUtf8(name)); };
    std::vector<QString> ten, tenAfter;
    for (int i = 1; i <= 10; ++i)
        ten.push_back(e(QStringLiteral("f%1").arg(i).toUtf8().constData()));
    tenAfter.push_back(e("new"));
    // Leaves out f10: "new" followed by f1 to f9 makes the ten entries that are kept.
    tenAfter.insert(tenAfter.end(), ten.begin(), ten.end() - 1);
    tenAfter.push_back(QString());  // File11 is never written
    std::vector<QString> tenWithEleven = ten;
    tenWithEleven.push_back(QString());

    // With 3 remembered, entries 1 and 2 move to File2 and File3, the old 3 is overwritten, and 4
    // and 5 lie beyond the limit and stay untouched. In the row with a gap, the empty File3 is not
    // copied onto File4, so "4" survives while "2" fills the gap.
    const TCase cases[] = {
        {"ten of ten drop the tenth", nullptr, ten, tenAfter},
        {"one overwrites File1", "1", {e("a"), e("b")}, {e("new"), e("b")}},
        {"zero counts as one", "0", {e("a"), e("b")}, {e("new"), e("b")}},
        {"negative counts as one", "-5", {e("a")}, {e("new"), QString()}},
        {"no number is the default", "many", {e("a")}, {e("new"), e("a")}},
        {"empty entry is not copied", nullptr, {e("1"), e("2"), QString(), e("4")}, {e("new"), e("1"), e("2"), e("4")}},
        {"three of five", "3", {e("1"), e("2"), e("3"), e("4"), e("5")}, {e("new"), e("1"), e("2"), e("4"), e("5")}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TRegIniFile ini = Ini();
        // All rows share one store, so entries and the limit of the row before must go first;
        // otherwise a nullptr row would run with an old limit instead of the default.
        ini.EraseSection(QStringLiteral("History"));
        ini.DeleteKey(QStringLiteral("Config"), QStringLiteral("FilesToRemember"));
        if (c.filesToRemember)
            ini.WriteString(QStringLiteral("Config"), QStringLiteral("FilesToRemember"),
                            QString::fromUtf8(c.filesToRemember));
        SetEntries(c.before);
        AddToHistory(QStringLiteral("new"), 1, 0, 0);
        // Reads as many entries as the row lists, so a trailing QString() is what proves that
        // nothing was written there.
        EXPECT_EQ(Entries(static_cast<int>(c.after.size())), c.after);
    }
}

TEST_F(HistoryTest, SameFileTwiceGivesTwoEntries)
{
    AddToHistory(QStringLiteral("/tmp/a.txt"), 5, 0, 0);
    AddToHistory(QStringLiteral("/tmp/a.txt"), 5, 0, 0);
    // The third, empty entry shows that the second addition moved the first one down once and made
    // no further copy.
    EXPECT_EQ(Entries(3), (std::vector<QString>{QStringLiteral("|5||0|||0||||/tmp/a.txt"),
                                                QStringLiteral("|5||0|||0||||/tmp/a.txt"), QString()}));
}

TEST_F(HistoryTest, ProgramWideValuesAndTheirDefaults)
{
    // Values unlike the defaults show that loading from an empty store assigns the defaults
    // instead of leaving the globals alone. The globals outlive the fixture, so another test must
    // not count on their initial values.
    ViewFontName = QStringLiteral("stale");
    ViewFontSize = 99;
    AllowMapi = AllowInternet = true;
    TRegIniFile ini = Ini();
    LoadProgramWideSettings(ini);
    EXPECT_EQ(ViewFontName, QStringLiteral("Courier New"));
    EXPECT_EQ(ViewFontSize, 10);
    EXPECT_FALSE(AllowMapi);
    EXPECT_FALSE(AllowInternet);
    EXPECT_EQ(FilesToRemember(ini), 10);

    ini.WriteString(QStringLiteral("Config"), QStringLiteral("ViewFontName"), QStringLiteral("Liberation Mono"));
    // Numbers may be stored in hexadecimal: 0xC is read as 12.
    ini.WriteString(QStringLiteral("Config"), QStringLiteral("ViewFontSize"), QStringLiteral("0xC"));
    ini.WriteString(QStringLiteral("Config"), QStringLiteral("AllowMapi"), QStringLiteral("1"));
    ini.WriteString(QStringLiteral("Config"), QStringLiteral("AllowInternet"), QStringLiteral("yes"));
    ini.WriteString(QStringLiteral("Config"), QStringLiteral("FilesToRemember"), QStringLiteral("100000"));
    LoadProgramWideSettings(ini);
    EXPECT_EQ(ViewFontName, QStringLiteral("Liberation Mono"));
    EXPECT_EQ(ViewFontSize, 12);
    EXPECT_TRUE(AllowMapi);
    EXPECT_FALSE(AllowInternet);  // no number: the default
    // The stored 100000 is cut to the upper limit.
    EXPECT_EQ(FilesToRemember(ini), 65535);
}

TEST(CommandLine, FileNamesBecomeAbsolute)
{
    // Five arguments give four names, as the empty one is dropped. "./sub/../b|c.txt" is shortened
    // as text, so the folder sub need not exist.
    const QStringList names =
        AbsoluteFileNames({QStringLiteral("a.txt"), QStringLiteral("./sub/../b|c.txt"), QStringLiteral("/etc/hosts"),
                           QString(), QString::fromUtf8("\xC3\xBC.txt")},
                          QStringLiteral("/home/user/docs"));
    EXPECT_EQ(names, (QStringList{QStringLiteral("/home/user/docs/a.txt"), QStringLiteral("/home/user/docs/b|c.txt"),
                                  QStringLiteral("/etc/hosts"), QString::fromUtf8("/home/user/docs/\xC3\xBC.txt")}));
}
