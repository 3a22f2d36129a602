#include "ReopenForm.h"

#include "DialogTestSupport.h"
#include "History.h"
#include "MessageBox.h"
#include "RegIniFile.h"
#include "Settings.h"

#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class ReopenFormTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(support_.config.IsValid());
        ReopenFileName = QStringLiteral("untouched");
        ReopenKind = 42;
        ReopenParam = 42;
    }

    static void WriteHistory(const QStringList& entries)
    {
        TRegIniFile ini(SettingsKey());
        for (int i = 0; i < entries.size(); ++i)
            ini.WriteString(QStringLiteral("History"), HistoryValueName(i + 1), entries[i]);
    }
    QListWidget* List() { return form_.findChild<QListWidget*>(QStringLiteral("ListBox1")); }
    QStringList Lines()
    {
        QStringList lines;
        for (int i = 0; i < List()->count(); ++i)
            lines << List()->item(i)->text();
        return lines;
    }
    // Press, release, double click, release, as the window system delivers a double click.
    void DoubleClick(int row)
    {
        List()->doItemsLayout();
        QWidget* viewport = List()->viewport();
        const QPointF at = List()->visualItemRect(List()->item(row)).center();
        const QPointF global = viewport->mapToGlobal(at);
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                        QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
            const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
            QMouseEvent event(type, at, global, Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(viewport, &event);
        }
    }
    void ExpectUntouched()
    {
        EXPECT_EQ(ReopenFileName, QStringLiteral("untouched"));
        EXPECT_EQ(ReopenKind, 42);
        EXPECT_EQ(ReopenParam, 42);
    }

    TDialogTestSupport support_;
    TReopenForm form_;
};

TEST(HistoryLine, PadsTheKindAndTheParameterOfItsView)
{
    struct TCase {
        std::uint16_t kind, recordLength, breakByte;
        const char* name;
        const char* line;
    } cases[] = {
        {1, 0, 0, "/home/a.txt", "01 /home/a.txt"},
        {6, 80, 0, "/d/orders.dat", "06 /d/orders.dat <0080>"},
        {6, 12000, 0, "/d/wide.dat", "06 /d/wide.dat <12000>"},
        {7, 0, 9, "/log.txt", "07 /log.txt <009>"},
        {5, 3, 4, "/bin/x", "05 /bin/x"},
        {2, 0, 0, " ", "02  "},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(HistoryLine(c.kind, c.recordLength, c.breakByte, QString::fromUtf8(c.name)),
                  QString::fromUtf8(c.line));
}

TEST_F(ReopenFormTest, ListsEachEntryOnItsLineAndEmptyLinesForTheRest)
{
    WriteHistory({MakeHistoryEntry(1, 0, 0, QStringLiteral("/home/a.txt")),
                  MakeHistoryEntry(8, 0, 0, QStringLiteral("/home/archive.zip")),
                  MakeHistoryEntry(6, 80, 0, QStringLiteral("/d/orders.dat")),
                  MakeHistoryEntry(7, 0, 9, QStringLiteral("/log.txt"))});
    form_.show();
    EXPECT_EQ(form_.windowTitle(), QStringLiteral("Orbelane Viewed File History"));
    // Ten entries read (FilesToRemember); the archive page is not offered and takes no line,
    // the six unused entries show as empty lines.
    const QStringList expected = {
        "01 /home/a.txt", "06 /d/orders.dat <0080>", "07 /log.txt <009>", "", "", "", "", "", ""};
    EXPECT_EQ(Lines(), expected);
}

TEST_F(ReopenFormTest, ShowsAsManyEntriesAsTheSettingsRemember)
{
    TRegIniFile(SettingsKey()).WriteInteger(QStringLiteral("Config"), QStringLiteral("FilesToRemember"), 3);
    WriteHistory({MakeHistoryEntry(1, 0, 0, QStringLiteral("/1")), MakeHistoryEntry(1, 0, 0, QStringLiteral("/2")),
                  MakeHistoryEntry(1, 0, 0, QStringLiteral("/3")), MakeHistoryEntry(1, 0, 0, QStringLiteral("/4"))});
    form_.show();
    EXPECT_EQ(Lines(), (QStringList{"01 /1", "01 /2", "01 /3"}));
}

TEST_F(ReopenFormTest, AHugeStoredCountListsTheEntriesTheHistoryKeeps)
{
    TRegIniFile(SettingsKey())
        .WriteString(QStringLiteral("Config"), QStringLiteral("FilesToRemember"), QStringLiteral("2147483647"));
    WriteHistory({MakeHistoryEntry(1, 0, 0, QStringLiteral("/1")), QStringLiteral("|x||0|||0||||/not written by us")});
    form_.show();
    ASSERT_EQ(List()->count(), 65534);  // 65535 entries kept; the unreadable one is not offered
    EXPECT_EQ(List()->item(0)->text(), QStringLiteral("01 /1"));
    EXPECT_EQ(List()->item(1)->text(), QString());
}

TEST_F(ReopenFormTest, ChoosingReturnsTheEntrysOwnValues)
{
    // Names with blanks and angle brackets, and a record length above four digits, come back
    // whole: the choice takes the parsed entry, not characters of the line.
    const QString odd = QStringLiteral("/tmp/my file <0080>.txt");
    WriteHistory({MakeHistoryEntry(6, 12000, 0, odd), MakeHistoryEntry(7, 0, 9, QStringLiteral("/log file.txt")),
                  MakeHistoryEntry(1, 0, 0, QStringLiteral("/plain")), MakeHistoryEntry(5, 7, 7, odd)});
    struct TCase {
        int row;
        bool doubleClick;
        QString name;
        std::uint16_t kind, param;
    } cases[] = {
        {0, false, odd, 6, 12000},
        {1, true, QStringLiteral("/log file.txt"), 7, 9},
        {2, false, QStringLiteral("/plain"), 1, 0},
        {3, true, odd, 5, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.row);
        form_.show();
        if (c.doubleClick) {
            DoubleClick(c.row);
        } else {
            List()->setCurrentRow(c.row);
            form_.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
        }
        EXPECT_FALSE(form_.isVisible());
        EXPECT_EQ(form_.result(), QDialog::Accepted);
        EXPECT_EQ(ReopenFileName, c.name);
        EXPECT_EQ(ReopenKind, c.kind);
        EXPECT_EQ(ReopenParam, c.param);
    }
    EXPECT_TRUE(support_.messages.isEmpty());
}

TEST_F(ReopenFormTest, AnEmptyLineDoesNothingAndTheDialogStaysOpen)
{
    WriteHistory({MakeHistoryEntry(1, 0, 0, QStringLiteral("/a"))});
    form_.show();
    List()->setCurrentRow(4);
    form_.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
    EXPECT_TRUE(form_.isVisible());
    DoubleClick(5);
    EXPECT_TRUE(form_.isVisible());
    EXPECT_TRUE(support_.messages.isEmpty());
    ExpectUntouched();
}

TEST_F(ReopenFormTest, ReopenWithoutASelectionAsksForOne)
{
    WriteHistory({MakeHistoryEntry(1, 0, 0, QStringLiteral("/a"))});
    form_.show();
    form_.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
    EXPECT_EQ(support_.messages, QStringList{QStringLiteral("Please select a file to reopen...")});
    EXPECT_TRUE(form_.isVisible());
    ExpectUntouched();
}

TEST_F(ReopenFormTest, CancelAndEscapeClearTheChoiceTheCloseBoxLeavesIt)
{
    form_.show();
    form_.findChild<QPushButton*>(QStringLiteral("BitBtn2"))->click();
    EXPECT_FALSE(form_.isVisible());
    EXPECT_EQ(ReopenFileName, QString());
    EXPECT_EQ(ReopenKind, vkNone);
    EXPECT_EQ(ReopenParam, 0);

    ReopenFileName = QStringLiteral("untouched");
    ReopenKind = ReopenParam = 42;
    form_.show();
    QTest::keyClick(&form_, Qt::Key_Escape);
    EXPECT_FALSE(form_.isVisible());
    EXPECT_EQ(ReopenKind, vkNone);

    ReopenFileName = QStringLiteral("untouched");
    ReopenKind = ReopenParam = 42;
    form_.show();
    form_.close();
    EXPECT_FALSE(form_.isVisible());
    ExpectUntouched();
}

}  // namespace
