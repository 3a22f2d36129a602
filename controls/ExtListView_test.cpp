/*
 * Drives the list as a user would, with real mouse clicks and drags on its header, and checks the
 * outcome through the list's own accessors and the model behind it. The header-click tests share
 * one fixture, a shown window with a five-column list. Rows are added, a column is clicked and the
 * column's texts are compared in row order. Because added rows wait before the model hears of
 * them, a test that reads the model directly first flushes, waits on the event loop or shows the
 * list. The last two tests check the comparison and the number parsing without a window.
 */
#include "ExtListView.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QHeaderView>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// A window holding the list the way the main window does, found by its object name.
struct TListWindow {
    // Owns the list too, since a Qt parent deletes its children; the pointer below is only
    // borrowed and is valid as long as the window lives.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    TExtlistView* list = nullptr;

    TListWindow()
    {
        auto* view = new TExtlistView(window.get());
        view->setObjectName("ExtlistView1");
        // Set by name through the property system, as a form loader would. A name that matched no
        // declared property would only create a dynamic one and leave sorting off, so the first
        // test checks AutoSort() as well.
        view->setProperty("AutoSort", true);
        view->setHeaderLabels({"Filename", "Compressed Size", "Original Size", "Date/Time", "Zipfile"});
        view->resize(600, 300);
        window->resize(600, 300);
        // Shown before a test adds rows, so the header has its geometry and the computed click
        // positions fall on real sections.
        window->show();
        list = window->findChild<TExtlistView*>("ExtlistView1");
    }

    // Clicks the middle of a section, because a press near its edge would grab the divider and
    // resize the column instead of sorting. The position is relative to the viewport, so the
    // column has to be within the visible width.
    void ClickHeader(int column)
    {
        QHeaderView* header = list->header();
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        // The event goes to the viewport because a header view is a scroll area and takes its
        // mouse input there.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }

    // Reads one column from top to bottom in the list's current order. View column 0 is the
    // caption and column k is sub-item k - 1, so index 3 reads sub-item 2.
    std::vector<QString> Column(int index)
    {
        std::vector<QString> out;
        for (int row = 0; row < list->RowCount(); ++row)
            out.push_back(index == 0 ? list->Caption(row) : list->SubItem(row, index - 1));
        return out;
    }
};

std::vector<QString> Texts(std::initializer_list<const char*> texts)
{
    std::vector<QString> out;
    for (const char* t : texts)
        out.push_back(QString::fromUtf8(t));
    return out;
}

TEST(ExtlistView, HeaderClicksSortByNumberThenReverseThenAnotherColumn)
{
    TListWindow w;
    ASSERT_NE(w.list, nullptr);
    EXPECT_TRUE(w.list->AutoSort());
    QSignalSpy sorted(w.list, &TExtlistView::AfterSort);
    // The rows are added out of order in the caption and size columns, so an unsorted list cannot
    // pass by chance. 5000000000 is beyond 32 bits but has to be placed among the numbers.
    w.list->AddRow("b.txt", {"10", "100", "21 Jun 2021 10:00:00", "x.zip"});
    w.list->AddRow("a.txt", {"9", "90", "3 Jun 2021 10:00:00", "x.zip"});
    w.list->AddRow("c.txt", {"0", "0", "", "x.zip"});
    w.list->AddRow("d.txt", {"5000000000", "1", "1 Jan 2020 00:00:00", "x.zip"});
    w.list->AddRow("e.txt", {"n/a", "1", "1 Jan 2020 00:00:00", "x.zip"});

    w.ClickHeader(1);
    // Non-zero numbers by value (in 64 bits), then texts: 0 sorts as text.
    EXPECT_EQ(w.Column(1), Texts({"9", "10", "5000000000", "0", "n/a"}));
    EXPECT_EQ(w.list->SortColumn(), 1);
    EXPECT_TRUE(w.list->SortAscending());
    w.ClickHeader(1);
    // The reversal covers the whole order, not just the values within each group, so the texts now
    // come before the numbers.
    EXPECT_EQ(w.Column(1), Texts({"n/a", "0", "5000000000", "10", "9"}));
    EXPECT_FALSE(w.list->SortAscending());
    // A different column starts ascending again although the last sort was descending.
    w.ClickHeader(0);
    EXPECT_EQ(w.Column(0), Texts({"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"}));
    EXPECT_TRUE(w.list->SortAscending());
    // Dates sort as text, character by character.
    w.ClickHeader(3);
    // The empty date comes first, and "21 Jun" precedes "3 Jun" because '2' sorts before '3'.
    EXPECT_EQ(w.Column(3),
              Texts({"", "1 Jan 2020 00:00:00", "1 Jan 2020 00:00:00", "21 Jun 2021 10:00:00", "3 Jun 2021 10:00:00"}));
    // One signal for each of the four clicks; adding rows and reading them back emit none.
    EXPECT_EQ(sorted.count(), 4);
}

TEST(ExtlistView, RowsAddedAfterASortStayWhereTheyWereAdded)
{
    TListWindow w;
    w.list->AddRow("b", {"2"});
    w.list->AddRow("a", {"3"});
    w.ClickHeader(0);
    // This caption would sort ahead of "a", so finding it last proves that adding a row triggers
    // no sort.
    w.list->AddRow("0first", {"1"});
    EXPECT_EQ(w.Column(0), Texts({"a", "b", "0first"}));
    // Clearing keeps the last direction: the next click on the column reverses it.
    w.list->clear();
    w.list->AddRow("x", {});
    w.list->AddRow("y", {});
    w.ClickHeader(0);
    EXPECT_EQ(w.Column(0), Texts({"y", "x"}));
}

// Ties have to keep their order in both directions. Descending therefore cannot be the ascending
// result read backwards: that would give short, third, second, first, while the test expects
// short, first, second, third.
TEST(ExtlistView, EqualKeysKeepTheirOrderAndMissingSubItemsSortAsEmpty)
{
    TListWindow w;
    w.list->AddRow("first", {"7"});
    w.list->AddRow("second", {"7"});
    // This row has no sub-item 0. Its key is the empty text, which is not a number and so follows
    // the 7s when ascending.
    w.list->AddRow("short", {});
    w.list->AddRow("third", {"7"});
    w.ClickHeader(1);
    EXPECT_EQ(w.Column(0), Texts({"first", "second", "third", "short"}));
    w.ClickHeader(1);
    EXPECT_EQ(w.Column(0), Texts({"short", "first", "second", "third"}));
}

TEST(ExtlistView, WithoutAutoSortAClickOnlyCallsTheHook)
{
    TListWindow w;
    w.list->SetAutoSort(false);
    std::vector<int> clicks;
    w.list->SetColumnClickHook([&clicks](TExtlistView*, int column) { clicks.push_back(column); });
    w.list->AddRow("b", {});
    w.list->AddRow("a", {});
    w.ClickHeader(0);
    EXPECT_EQ(w.Column(0), Texts({"b", "a"}));
    EXPECT_EQ(clicks, std::vector<int>{0});
    // The ignored click leaves no trace in the sort state, so a later sort of column 0 would not
    // count as a repeat click.
    EXPECT_EQ(w.list->SortColumn(), -1);
    EXPECT_FALSE(w.list->isSortingEnabled());
}

// Selection and current row must follow the rows, not their indexes. Rows b, a, d, c become a, b,
// c, d after the first click, and d, c, b, a after the second.
TEST(ExtlistView, SortKeepsSelectionAndCurrentRow)
{
    TListWindow w;
    w.list->AddRow("b", {});
    // The index AddRow returns holds only until the next sort: "a" is row 1 here, row 0 after one
    // click and row 3 after two. After sorting, the rows are therefore identified by caption.
    const int a = w.list->AddRow("a", {});
    w.list->AddRow("d", {});
    const int c = w.list->AddRow("c", {});
    w.list->SetCurrentRow(a);
    w.list->SetRowSelected(a, true);
    w.list->SetRowSelected(c, true);
    w.ClickHeader(0);
    ASSERT_EQ(w.list->CurrentRow(), 0);
    EXPECT_EQ(w.list->Caption(w.list->CurrentRow()), "a");
    std::vector<QString> selected;
    for (int row = 0; row < w.list->RowCount(); ++row)
        if (w.list->IsRowSelected(row))
            selected.push_back(w.list->Caption(row));
    EXPECT_EQ(selected, Texts({"a", "c"}));
    w.ClickHeader(0);
    EXPECT_EQ(w.list->Caption(w.list->CurrentRow()), "a");
    EXPECT_EQ(w.list->CurrentRow(), 3);
    // Row 1 is now "c", the other selected row.
    EXPECT_TRUE(w.list->IsRowSelected(1));
}

TEST(ExtlistView, TheViewShowsTheRowsCellsAndHeader)
{
    TListWindow w;
    w.list->AddRow("name", {"1", "2"});
    // Five sub-items need six columns and the header has five. The last one is out of the view's
    // reach but stays stored and readable through SubItem.
    w.list->AddRow("other", {"3", "4", "5", "6", "beyond the columns"});
    // The checks below ask the model, which knows nothing of waiting rows until they are flushed.
    w.list->FlushRows();
    const QAbstractItemModel* model = w.list->model();
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->columnCount(), 5);
    EXPECT_EQ(model->index(0, 0).data().toString(), "name");
    EXPECT_EQ(model->index(0, 2).data().toString(), "2");
    EXPECT_EQ(model->index(0, 3).data().toString(), "");
    EXPECT_EQ(model->index(1, 4).data().toString(), "6");
    EXPECT_EQ(w.list->SubItem(1, 4), "beyond the columns");
    // Indexes outside the row, negative ones and rows past the end give an empty text rather than
    // failing.
    EXPECT_EQ(w.list->SubItem(1, 5), "");
    EXPECT_EQ(w.list->SubItem(1, -1), "");
    EXPECT_EQ(w.list->Caption(2), "");
    EXPECT_EQ(w.list->HeaderText(1), "Compressed Size");
    EXPECT_EQ(model->headerData(4, Qt::Horizontal).toString(), "Zipfile");
    // Texts beyond Latin-1 read back as they were, whatever the row's layout.
    for (const int cells : {1, 2, 3, 4}) {
        SCOPED_TRACE(cells);
        QStringList subItems;
        // The caption alone fits Latin-1, so one cell tests the narrow layout and two or more
        // force UTF-16. The unpaired surrogate would not survive a detour through UTF-8, and the
        // trailing number makes neighbouring cells differ, so a mix-up shows.
        for (int k = 1; k < cells; ++k)
            subItems << QString::fromUtf8("\u00e4\u4e2d") + QString(QChar(0xD800)) + QString::number(k);
        const int wide = w.list->AddRow(QString::fromUtf8("\u00ff"), subItems);
        EXPECT_EQ(w.list->Caption(wide), QString::fromUtf8("\u00ff"));
        for (int k = 1; k < cells; ++k)
            EXPECT_EQ(w.list->SubItem(wide, k - 1), subItems[k - 1]);
        // One past the last sub-item: with three cells the sub-items are 0 and 1, and index 2 has
        // to read as empty.
        EXPECT_EQ(w.list->SubItem(wide, cells - 1), "");
    }
    // A cell longer than one code unit can count still reads back whole.
    const QString longCell(70000, u'x');
    const int row = w.list->AddRow(longCell, {"after"});
    EXPECT_EQ(w.list->Caption(row), longCell);
    EXPECT_EQ(w.list->SubItem(row, 0), "after");
}

TEST(ExtlistView, ACopiedRowKeepsItsCaptionAndTheFirstSubItems)
{
    TExtlistView store;
    // The three rows have exactly four, more than four and fewer than four sub-items, so a copy
    // limited to four has to keep, cut and leave short.
    store.AddRow("a", {"1", "2", "3", "4"});
    store.AddRow("b", {"1", "2", "3", "4", "5"});
    store.AddRow("c", {"1"});
    TExtlistView copy;
    for (int row = 0; row < store.RowCount(); ++row)
        copy.AddRowOf(store, row, 4);
    // The store's rows are 0 to 2, so row 3 does not exist: the call returns -1 and adds nothing,
    // as the row count below confirms.
    EXPECT_EQ(copy.AddRowOf(store, 3, 4), -1);
    ASSERT_EQ(copy.RowCount(), 3);
    EXPECT_EQ(copy.Caption(0), "a");
    EXPECT_EQ(copy.SubItem(0, 3), "4");
    EXPECT_EQ(copy.SubItem(1, 3), "4");
    EXPECT_EQ(copy.SubItem(1, 4), "");
    EXPECT_EQ(copy.SubItem(2, 0), "1");
    EXPECT_EQ(copy.SubItem(2, 1), "");
    // The store keeps its rows as they were.
    EXPECT_EQ(store.SubItem(1, 4), "5");
}

// What a column shows whole: its header (with room for the sort arrow) and its cells.
int WholeWidth(const TExtlistView& list, const QString& text)
{
    // This is the advance of the text alone, in the list's font and without cell margins, so the
    // fit test requires columns strictly wider than it.
    return list.fontMetrics().horizontalAdvance(text);
}

// Long texts at both ends and short ones between them, so that together they want more than the
// test windows' width and a fit has to choose which columns to cut. The rows differ only in the
// number in the name.
void FillArchiveRows(TExtlistView& list, int rows)
{
    for (int i = 0; i < rows; ++i)
        list.AddRow(QStringLiteral("member-with-a-long-name-%1.dat").arg(i),
                    {QStringLiteral("123456"), QStringLiteral("9876543"), QStringLiteral("04/01/2027 14:05"),
                     QStringLiteral(" some/deep/folder/inside/the/archive/that/goes/on/and/on/")});
}

TEST(ExtlistView, AFilledListFitsItsColumnsToHeadersAndFirstRowsWithinItsWidth)
{
    struct TRow {
        const char* name;
        // Chooses between two paths to the same fit: rows that reach a shown list through the
        // batch timer, and rows that wait until the list is shown.
        bool filledWhileHidden;
        int width;
    };
    // At 480 pixels one common width would cut the date and the compressed size too.
    for (const TRow& row : {TRow{"filled while shown", false, 600}, TRow{"filled before it is shown", true, 600},
                            TRow{"narrower than a common width lets the date be", false, 480}}) {
        SCOPED_TRACE(row.name);
        QWidget window;
        window.resize(row.width, 300);
        auto* list = new TExtlistView(&window);
        list->setHeaderLabels({"File Name", "Compressed Size", "Orig size", "Date-Time", "Path"});
        list->resize(row.width, 300);
        if (!row.filledWhileHidden)
            window.show();
        FillArchiveRows(*list, 3);
        if (row.filledWhileHidden)
            window.show();
        // Runs the event loop until the rows have reached the model, because the columns are
        // fitted only then.
        QTRY_COMPARE(list->model()->rowCount(), 3);
        // The short columns show their header and cells whole.
        const std::pair<int, const char*> whole[] = {
            {1, "Compressed Size"}, {1, "123456"}, {2, "Orig size"}, {2, "9876543"}, {3, "04/01/2027 14:05"}};
        // Headers and cells are both checked because a column needs the wider of the two:
        // "Compressed Size" decides column 1, while the cell text is the longer one in the date
        // column.
        for (const auto& [column, text] : whole)
            EXPECT_GT(list->columnWidth(column), WholeWidth(*list, QString::fromLatin1(text))) << text;
        // Within the list's width: the long name and path give way, to one width.
        int total = 0;
        for (int column = 0; column < 5; ++column)
            total += list->columnWidth(column);
        EXPECT_LE(total, list->viewport()->width());
        EXPECT_LT(list->columnWidth(0), WholeWidth(*list, "member-with-a-long-name-0.dat"));
        // Fitting must not fix the sections in place; the user still has to be able to drag them.
        EXPECT_EQ(list->header()->sectionResizeMode(0), QHeaderView::Interactive);
    }
}

TEST(ExtlistView, ColumnsTheUserSizedStayAsTheUserLeftThem)
{
    QWidget window;
    window.resize(600, 300);
    auto* list = new TExtlistView(&window);
    list->setHeaderLabels({"File Name", "Comp size", "Orig size", "Date-Time", "Path"});
    list->resize(600, 300);
    window.show();
    FillArchiveRows(*list, 2);
    // Brings the rows to the view at once, which triggers the first fit, so the widths can be read
    // without waiting for the timer.
    list->FlushRows();
    const int fitted = list->columnWidth(3);
    // A wider list lets the cut columns grow again.
    const int name = list->columnWidth(0);
    list->resize(800, 300);
    EXPECT_GT(list->columnWidth(0), name);
    // The date was already whole at 600 pixels, so the extra width goes to the cut columns and
    // this one keeps its size.
    EXPECT_EQ(list->columnWidth(3), fitted);

    // The user drags the date's right divider 40 pixels to the left.
    QHeaderView* header = list->header();
    // The last pixel of the section, where the header takes a press as a grab of the divider. A
    // section at 300 with size 120 gives 419.
    const int divider = header->sectionViewportPosition(3) + header->sectionSize(3) - 1;
    const int y = header->height() / 2;
    QTest::mousePress(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(divider, y));
    QTest::mouseMove(header->viewport(), QPoint(divider - 20, y));
    QTest::mouseMove(header->viewport(), QPoint(divider - 40, y));
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(divider - 40, y));
    const int dragged = list->columnWidth(3);
    EXPECT_LT(dragged, fitted);
    // A resize and further rows are both tried here, because either could start a new fit and undo
    // the user's width.
    list->resize(700, 300);
    FillArchiveRows(*list, 2);
    list->FlushRows();
    EXPECT_EQ(list->columnWidth(3), dragged);

    // Emptied and filled again, the list fits anew.
    list->clear();
    FillArchiveRows(*list, 2);
    list->FlushRows();
    // Equal to the width measured at 600 pixels although the list is now 700 wide, since a column
    // shown whole does not depend on the room left over.
    EXPECT_EQ(list->columnWidth(3), fitted);
}

// Rows added while messages are pumped reach the view in batches, not one signal a row, and
// all of them are there once the rows are read back or the batch's timer has run.
TEST(ExtlistView, RowsAddedInABurstReachTheViewInBatches)
{
    TListWindow w;
    QSignalSpy inserted(w.list->model(), &QAbstractItemModel::rowsInserted);
    constexpr int kRows = 1000;
    for (int i = 0; i < kRows; ++i) {
        w.list->AddRow(QString::number(i), {});
        // Lets timers and paints run after each row, as a listing that pumps messages does. A
        // flush tied to either event on every pass would raise the signal count towards one per
        // row.
        QCoreApplication::processEvents();
    }
    EXPECT_LT(inserted.count(), kRows / 10);
    QTRY_COMPARE(w.list->model()->rowCount(), kRows);
    // Taken once the model has all the rows, so no batch is pending and the next signal can only
    // come from the row added below.
    const int batches = static_cast<int>(inserted.count());
    w.list->AddRow("late", {});
    EXPECT_EQ(w.list->RowCount(), kRows + 1);
    EXPECT_EQ(w.list->Caption(kRows), "late");
    // No events have been processed since the row was added, so it was reading the rows back that
    // brought it to the model, with exactly one more signal.
    EXPECT_EQ(w.list->model()->rowCount(), kRows + 1);
    EXPECT_EQ(inserted.count(), batches + 1);
    // A hidden list hears of its rows when it is shown.
    TExtlistView hidden;
    hidden.AddRow("x", {});
    // No event loop has run since the row was added, so the timer cannot have fired, and asking
    // the model directly flushes nothing.
    EXPECT_EQ(hidden.model()->rowCount(), 0);
    hidden.show();
    EXPECT_EQ(hidden.model()->rowCount(), 1);
}

// The sort's collation keys give the order NumericOrTextCompare gives, in the C locale and in
// locales whose collation is not the code units' order.
TEST(ExtlistView, HeaderSortOrdersAsNumericOrTextCompareInEveryLocale)
{
    // Texts on which collations tend to differ: case, accents composed and combining, ignorable
    // characters, dotted and dotless i, unpaired surrogates and the edges of the number rule.
    // U+1F600 starts with unit D83D and so precedes U+E000 by code units, but follows it by code
    // point.
    const std::vector<QString> texts = {"",
                                        "0",
                                        "00",
                                        "-1",
                                        "1",
                                        "9",
                                        "10",
                                        "5a",
                                        "abc",
                                        "ABC",
                                        "Abc",
                                        "abc ",
                                        "a b",
                                        "a-b",
                                        "ab",
                                        "a\tb",
                                        "z",
                                        "Z",
                                        "\u00e4bc",
                                        "\u00e9",
                                        "e\u0301",
                                        "e",
                                        "E",
                                        "\u00df",
                                        "ss",
                                        "SS",
                                        "\u00e5",
                                        "\u00f6",
                                        "o",
                                        "\u200b",
                                        "\u200bz",
                                        "\ue000",
                                        "\ufffd",
                                        " 12",
                                        "12 ",
                                        "+3",
                                        "-0",
                                        "9223372036854775807",
                                        "9223372036854775808",
                                        "-9223372036854775808",
                                        "a1",
                                        "a01",
                                        "a10",
                                        QString::fromUcs4(U"\U0001F600"),
                                        QString(QChar(0xD800)) + "x",
                                        "x" + QString(QChar(0xDC00)),
                                        "\u0130",
                                        "i",
                                        "\u0131",
                                        "abc",
                                        "a"};
    // A default-constructed locale takes the current default, which is put back at the end so that
    // later tests do not run in the last locale tried.
    const QLocale saved;
    for (const char* name : {"C", "en_US", "de_DE", "sv_SE", "tr_TR"}) {
        SCOPED_TRACE(name);
        QLocale::setDefault(QLocale(QString::fromLatin1(name)));
        // A new list for each locale, so the first click on column 1 is ascending again and no
        // earlier order carries over.
        TListWindow w;
        for (int i = 0; i < static_cast<int>(texts.size()); ++i)
            w.list->AddRow(QString::number(i), {texts[static_cast<std::size_t>(i)]});
        std::vector<QString> expected = texts;
        // Computed under the same default locale as the list's own sort. It must be a stable sort,
        // as the list keeps ties in order.
        std::stable_sort(expected.begin(), expected.end(),
                         [](const QString& a, const QString& b) { return NumericOrTextCompare(a, b) < 0; });
        w.ClickHeader(1);
        EXPECT_EQ(w.Column(1), expected);
        // Starts from the ascending result, as the list's second click does, and swaps the
        // comparison's sign instead of reversing the sequence.
        std::stable_sort(expected.begin(), expected.end(),
                         [](const QString& a, const QString& b) { return NumericOrTextCompare(a, b) > 0; });
        w.ClickHeader(1);
        EXPECT_EQ(w.Column(1), expected);
    }
    QLocale::setDefault(saved);
}

// Checks what a sort needs from its comparison, over all pairs and triples of the 17 texts. An
// inconsistent answer would make the outcome of std::stable_sort undefined.
TEST(NumericOrTextCompare, IsATotalOrder)
{
    const std::vector<QString> texts = {"",
                                        "0",
                                        "00",
                                        "-1",
                                        "1",
                                        "9",
                                        "10",
                                        "5a",
                                        "abc",
                                        "ABC",
                                        "9223372036854775807",
                                        "9223372036854775808",
                                        "-9223372036854775808",
                                        " 12",
                                        "12 ",
                                        "+3",
                                        "z"};
    for (const QString& a : texts) {
        EXPECT_EQ(NumericOrTextCompare(a, a), 0) << a.toStdString();
        for (const QString& b : texts) {
            const int ab = NumericOrTextCompare(a, b);
            // Swapping the arguments has to swap the sign, so "less" one way is "greater" the
            // other.
            EXPECT_EQ(ab<0, NumericOrTextCompare(b, a)> 0) << a.toStdString() << " / " << b.toStdString();
            // Different texts must not tie, even when they look alike as numbers: "0" and "00"
            // both sort as text and are told apart there.
            if (a != b) {
                EXPECT_NE(ab, 0);
            }
            for (const QString& c : texts)
                if (ab < 0 && NumericOrTextCompare(b, c) < 0) {
                    // Transitivity across the two groups: "9" before "10" and "10" before "abc"
                    // require "9" before "abc".
                    EXPECT_LT(NumericOrTextCompare(a, c), 0);
                }
        }
    }
}

TEST(TextToInt64, ReadsWholeDecimalNumbers)
{
    struct TCase {
        const char* text;
        bool ok;
        std::int64_t value;
    };
    // Blanks are accepted in front but not behind, and a sign needs a digit. The 64-bit limits are
    // tried at both ends: the lowest value has a magnitude one above the highest, so the digits of
    // 9223372036854775808 are valid only with a minus.
    const TCase cases[] = {{"0", true, 0},
                           {"42", true, 42},
                           {"-7", true, -7},
                           {"+7", true, 7},
                           {"  12", true, 12},
                           {"12 ", false, 0},
                           {"", false, 0},
                           {"-", false, 0},
                           {"1e3", false, 0},
                           {"9223372036854775807", true, INT64_MAX},
                           {"-9223372036854775808", true, INT64_MIN},
                           {"9223372036854775808", false, 0},
                           {"12/21/26", false, 0}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.text);
        std::int64_t value = 0;
        EXPECT_EQ(TextToInt64(QString::fromUtf8(c.text), value), c.ok);
        // The value is compared only after a success; in the failing cases the number in the table
        // is a placeholder.
        if (c.ok) {
            EXPECT_EQ(value, c.value);
        }
    }
}

}  // namespace
