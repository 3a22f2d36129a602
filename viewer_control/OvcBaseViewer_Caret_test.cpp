// The caret, the selection, the markers, every key of the "Default" table and the mouse.
#include "MemoryViewer_test.h"
#include "ViewerTestForm_test.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Line 0 has words, line 1 TABs, the others "line N of text".
std::vector<std::string> KeyTestLines()
{
    std::vector<std::string> lines{"alpha beta  gamma", "\tx\ty"};
    for (int i = 2; i < 100; ++i)
        lines.push_back("line " + std::to_string(i) + " of text");
    return lines;
}

// One key press with the state before and after it. Rows without a selection leave selStart and
// selEnd as {}, and the test then expects both ends of the selection to sit at the caret.
struct TKeyRow {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    TViewerPos start;
    TViewerPos caret;
    TViewerPos selStart;  // equal to selEnd: no selection
    TViewerPos selEnd;
};

constexpr auto None = Qt::NoModifier;
constexpr auto Shift = Qt::ShiftModifier;
constexpr auto Ctrl = Qt::ControlModifier;
const Qt::KeyboardModifiers ShiftCtrl = Qt::ShiftModifier | Qt::ControlModifier;

void Place(TMemoryViewer& v, TViewerPos pos)
{
    v.SetTopLine(0);
    v.SetCaretPosition(pos.Line, pos.Column, false);
}

// Turns a line and a screen column, with TABs counted at their expanded width, into client pixels.
// The text begins 16 pixels from the left edge. The result depends on the scroll position at the
// time of the call, so a point computed before scrolling names another cell afterwards.
QPoint CellCentre(TMemoryViewer& v, TLineIndex line, int screenCol)
{
    return QPoint(16 + (screenCol - v.GetLeftCol()) * v.GetCharWidth() + v.GetCharWidth() / 2,
                  (line - v.GetTopLine()) * v.GetRowHeight() + v.GetRowHeight() / 2);
}

// Mouse input through the window, as the desktop delivers it.
void Press(TMemoryViewer& v, QPoint clientPos, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    // QTest's window overload expects coordinates of the top-level window, hence the mapping from
    // the client widget. The window must already have been created, since windowHandle() is null
    // before that.
    QWidget* client = v.ClientWidget();
    QTest::mousePress(client->window()->windowHandle(), Qt::LeftButton, mods,
                      client->mapTo(client->window(), clientPos));
}
void MoveTo(TMemoryViewer& v, QPoint clientPos)
{
    QWidget* client = v.ClientWidget();
    QTest::mouseMove(client->window()->windowHandle(), client->mapTo(client->window(), clientPos));
}
void Release(TMemoryViewer& v, QPoint clientPos)
{
    QWidget* client = v.ClientWidget();
    QTest::mouseRelease(client->window()->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                        client->mapTo(client->window(), clientPos));
}
void Click(TMemoryViewer& v, QPoint clientPos, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    Press(v, clientPos, mods);
    Release(v, clientPos);
}
// Sends the double-click event straight to the client widget, without the presses and releases
// around it, so the result does not depend on the system's double-click interval.
void DoubleClick(TMemoryViewer& v, QPoint clientPos)
{
    QMouseEvent e(QEvent::MouseButtonDblClick, clientPos, v.ClientWidget()->mapToGlobal(clientPos), Qt::LeftButton,
                  Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(v.ClientWidget(), &e);
}

}  // namespace

TEST(BaseViewerKeys, EveryCommandOfTheDefaultTable)
{
    const TKeyRow rows[] = {
        {"Down", Qt::Key_Down, None, {0, 3}, {1, 0}, {}, {}},  // screen column 3 lies in the TAB
        {"Down keeps column", Qt::Key_Down, None, {3, 4}, {4, 4}, {}, {}},
        {"Down on the last line", Qt::Key_Down, None, {99, 2}, {99, 2}, {}, {}},
        {"Up", Qt::Key_Up, None, {5, 3}, {4, 3}, {}, {}},
        {"Up on line 0", Qt::Key_Up, None, {0, 3}, {0, 3}, {}, {}},
        {"Left", Qt::Key_Left, None, {5, 3}, {5, 2}, {}, {}},
        {"Left at column 0", Qt::Key_Left, None, {5, 0}, {4, 14}, {}, {}},
        {"Left at the start", Qt::Key_Left, None, {0, 0}, {0, 0}, {}, {}},
        {"Right", Qt::Key_Right, None, {5, 3}, {5, 4}, {}, {}},
        {"Right at a line end with TABs", Qt::Key_Right, None, {1, 4}, {2, 0}, {}, {}},
        {"Right at the end", Qt::Key_Right, None, {99, 15}, {99, 15}, {}, {}},
        {"Home", Qt::Key_Home, None, {5, 4}, {5, 0}, {}, {}},
        {"End", Qt::Key_End, None, {5, 4}, {5, 14}, {}, {}},
        {"Ctrl+Home", Qt::Key_Home, Ctrl, {1, 2}, {0, 0}, {}, {}},
        {"Ctrl+End", Qt::Key_End, Ctrl, {5, 4}, {99, 15}, {}, {}},
        {"PgDn", Qt::Key_PageDown, None, {0, 0}, {19, 0}, {}, {}},
        {"PgUp", Qt::Key_PageUp, None, {30, 2}, {11, 2}, {}, {}},
        {"Ctrl+PgUp", Qt::Key_PageUp, Ctrl, {10, 2}, {0, 2}, {}, {}},
        {"Ctrl+PgDn", Qt::Key_PageDown, Ctrl, {10, 2}, {19, 2}, {}, {}},
        {"Ctrl+Right", Qt::Key_Right, Ctrl, {0, 0}, {0, 6}, {}, {}},
        {"Ctrl+Right over two blanks", Qt::Key_Right, Ctrl, {0, 6}, {0, 12}, {}, {}},
        {"Ctrl+Right at a line end", Qt::Key_Right, Ctrl, {0, 17}, {1, 0}, {}, {}},
        {"Ctrl+Left", Qt::Key_Left, Ctrl, {0, 12}, {0, 6}, {}, {}},
        {"Ctrl+Left at column 0", Qt::Key_Left, Ctrl, {1, 0}, {0, 17}, {}, {}},
        {"Shift+Down", Qt::Key_Down, Shift, {3, 2}, {4, 2}, {3, 2}, {4, 2}},
        {"Shift+Up", Qt::Key_Up, Shift, {3, 2}, {2, 2}, {2, 2}, {3, 2}},
        {"Shift+Left", Qt::Key_Left, Shift, {3, 2}, {3, 1}, {3, 1}, {3, 2}},
        {"Shift+Right", Qt::Key_Right, Shift, {3, 2}, {3, 3}, {3, 2}, {3, 3}},
        {"Shift+Home", Qt::Key_Home, Shift, {3, 2}, {3, 0}, {3, 0}, {3, 2}},
        {"Shift+End", Qt::Key_End, Shift, {3, 2}, {3, 14}, {3, 2}, {3, 14}},
        {"Shift+PgDn", Qt::Key_PageDown, Shift, {0, 0}, {19, 0}, {0, 0}, {19, 0}},
        {"Shift+PgUp", Qt::Key_PageUp, Shift, {30, 0}, {11, 0}, {11, 0}, {30, 0}},
        {"Shift+Ctrl+Home", Qt::Key_Home, ShiftCtrl, {3, 2}, {0, 0}, {0, 0}, {3, 2}},
        {"Shift+Ctrl+End", Qt::Key_End, ShiftCtrl, {3, 2}, {99, 15}, {3, 2}, {99, 15}},
        {"Shift+Ctrl+PgUp", Qt::Key_PageUp, ShiftCtrl, {10, 2}, {0, 2}, {0, 2}, {10, 2}},
        {"Shift+Ctrl+PgDn", Qt::Key_PageDown, ShiftCtrl, {10, 2}, {19, 2}, {10, 2}, {19, 2}},
        {"Shift+Ctrl+Left", Qt::Key_Left, ShiftCtrl, {0, 12}, {0, 6}, {0, 6}, {0, 12}},
        {"Shift+Ctrl+Right", Qt::Key_Right, ShiftCtrl, {0, 0}, {0, 6}, {0, 0}, {0, 6}},
    };
    TViewerTestForm form;
    TMemoryViewer& v = form.Viewer();
    form.Load(KeyTestLines());
    for (const TKeyRow& row : rows) {
        // All rows share the same expectations, so the row's name in the trace is what tells which
        // one failed.
        SCOPED_TRACE(row.name);
        Place(v, row.start);
        QTest::keyClick(&v, row.key, row.mods);
        EXPECT_EQ(v.CaretPos, row.caret);
        // Equal ends in the row mean no selection; an empty selection is expected to follow the
        // caret, not to stay at {0, 0}.
        EXPECT_EQ(v.SelStart, row.selStart == row.selEnd ? row.caret : row.selStart);
        EXPECT_EQ(v.SelEnd, row.selStart == row.selEnd ? row.caret : row.selEnd);
    }
}

// View and caret move by the same 19 lines until the text runs out. From top 19 and caret 24,
// three more pages give 76 and 81; the next would give 95 and 100, which are limited to 80 (100
// lines less 20 rows) and 99. The last press then changes nothing.
TEST(BaseViewerKeys, PageDownMovesTheViewWithTheCaretAndStopsAtTheEnd)
{
    TViewerTestForm form;
    TMemoryViewer& v = form.Viewer();
    form.Load(KeyTestLines());
    Place(v, {5, 0});
    QTest::keyClick(&v, Qt::Key_PageDown);
    EXPECT_EQ(v.CaretPos.Line, 24);
    EXPECT_EQ(v.GetTopLine(), 19);  // the caret keeps its row 5
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(&v, Qt::Key_PageDown);
    EXPECT_EQ(v.GetTopLine(), 80);  // MaxTop
    EXPECT_EQ(v.CaretPos.Line, 99);
}

TEST(BaseViewerKeys, TopAndBottomOfPageWithTheCaretOutOfView)
{
    TViewerTestForm form;
    TMemoryViewer& v = form.Viewer();
    form.Load(KeyTestLines());
    Place(v, {50, 0});
    v.SetTopLine(0);
    QTest::keyClick(&v, Qt::Key_PageUp, Ctrl);
    EXPECT_EQ(v.GetTopLine(), 50);
    EXPECT_EQ(v.CaretPos, (TViewerPos{50, 0}));
    v.SetTopLine(0);
    QTest::keyClick(&v, Qt::Key_PageDown, Ctrl);
    // This time the caret's line becomes the last full row: 50 - 20 + 1 = 31.
    EXPECT_EQ(v.GetTopLine(), 31);
    EXPECT_EQ(v.CaretPos, (TViewerPos{50, 0}));
}

// The column is cut to 10 on the short middle line and stays 10 on the long line after it; the 30
// of the start is not remembered.
TEST(BaseViewerKeys, VerticalMovesKeepTheScreenColumnAsFarAsLinesReach)
{
    TViewerTestForm form;
    TMemoryViewer& v = form.Viewer();
    form.Load({std::string(40, 'a'), std::string(10, 'b'), std::string(40, 'c')});
    v.SetCaretPosition(0, 30, false);
    QTest::keyClick(&v, Qt::Key_Down);
    EXPECT_EQ(v.CaretPos, (TViewerPos{1, 10}));
    QTest::keyClick(&v, Qt::Key_Down);
    EXPECT_EQ(v.CaretPos, (TViewerPos{2, 10}));
}

TEST(BaseViewerKeys, CtrlHomeAfterATabLandsAtTheStart)
{
    TViewerTestForm form;
    TMemoryViewer& v = form.Viewer();
    form.Load({"\tabc", "x"});
    v.SetCaretPosition(0, 2, false);
    // The TAB fills screen columns 0 to 7 and 'a' takes column 8, so text column 2 is screen
    // column 9. The test means something only while the two differ, hence the ASSERT.
    ASSERT_EQ(v.CaretScreenCol, 9);
    QTest::keyClick(&v, Qt::Key_Home, Ctrl);
    EXPECT_EQ(v.CaretPos, (TViewerPos{0, 0}));
    EXPECT_EQ(v.CaretScreenCol, 0);
}

// The commands are given directly, without a key. Two steps down and one up leave the top line at
// 1, and the caret stays at {0, 0} although that line is now out of view.
TEST(BaseViewerKeys, ScrollCommandsMoveOnlyTheView)
{
    TViewerTestForm form;
    TMemoryViewer& v = form.Viewer();
    form.Load(KeyTestLines());
    EXPECT_TRUE(v.ProcessCommand(ccScrollDown));
    EXPECT_TRUE(v.ProcessCommand(ccScrollDown));
    EXPECT_TRUE(v.ProcessCommand(ccScrollUp));
    EXPECT_EQ(v.GetTopLine(), 1);
    EXPECT_EQ(v.CaretPos, (TViewerPos{0, 0}));
}

TEST(BaseViewerKeys, CopyKeysPutTheSelectionOnTheClipboard)
{
    TViewerTestForm form;
    TMemoryViewer& v = form.Viewer();
    form.Load(KeyTestLines());
    v.SetSelection(0, 0, 0, 5, true);
    // Empties the clipboard so that text from an earlier test cannot satisfy the check. The second
    // half needs no clearing because it copies a different word.
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(&v, Qt::Key_C, Ctrl);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("alpha"));
    // The end column is exclusive: 6 to 10 covers the four letters of "beta".
    v.SetSelection(0, 6, 0, 10, true);
    QTest::keyClick(&v, Qt::Key_Insert, Ctrl);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("beta"));
}

// Shift+Ctrl with a digit sets a marker at the caret and Ctrl with the digit moves the caret back
// to it. A marker that is not set has line -1.
TEST(BaseViewerKeys, MarkersSetAndReturnAndNewContentUnsetsThem)
{
    TViewerTestForm form;
    TMemoryViewer& v = form.Viewer();
    form.Load(KeyTestLines());
    for (int n = 0; n <= 9; ++n) {
        SCOPED_TRACE(n);
        v.SetCaretPosition(10 + n, static_cast<TColIndex>(n), false);
        // Qt's digit key codes are consecutive, so adding n to Key_0 gives the key for marker n.
        QTest::keyClick(&v, static_cast<Qt::Key>(Qt::Key_0 + n), ShiftCtrl);
        EXPECT_EQ(v.GetMarker(n), (TViewerPos{10 + n, static_cast<TColIndex>(n)}));
    }
    // Shift+Ctrl+5 as X11 delivers it: the shifted symbol.
    v.SetCaretPosition(40, 3, false);
    QTest::keyClick(&v, Qt::Key_Percent, ShiftCtrl);
    // Replaces the {15, 5} that the loop stored in marker 5.
    EXPECT_EQ(v.GetMarker(5), (TViewerPos{40, 3}));
    v.SetCaretPosition(70, 1, false);
    QTest::keyClick(&v, Qt::Key_5, Ctrl);
    EXPECT_EQ(v.CaretPos, (TViewerPos{40, 3}));
    QTest::keyClick(&v, Qt::Key_9, Ctrl);
    EXPECT_EQ(v.CaretPos, (TViewerPos{19, 9}));
    v.SetMarker(12, 1, 1);  // numbers above 9 do nothing
    v.SetLines(KeyTestLines());
    for (int n = 0; n <= 9; ++n)
        EXPECT_EQ(v.GetMarker(n).Line, -1);
    v.SetCaretPosition(3, 3, false);
    QTest::keyClick(&v, Qt::Key_5, Ctrl);  // unset: nothing
    EXPECT_EQ(v.CaretPos, (TViewerPos{3, 3}));
}

TEST(BaseViewerKeys, WithoutCaretTheKeysMoveTheView)
{
    TViewerTestForm form;
    TMemoryViewer& v = form.Viewer();
    form.Load(KeyTestLines());
    v.SetShowCaret(false);
    int keysAtForm = 0;
    // Counts the key presses that reach the form. Qt passes a key event on to the parent widget
    // when the child ignores it, so a count of 0 means that the viewer handled each key itself.
    struct TFilter : QObject {
        int* count;
        bool eventFilter(QObject*, QEvent* e) override
        {
            // Modifier keys have no command and always go on; count the others.
            if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() != Qt::Key_Control &&
                static_cast<QKeyEvent*>(e)->key() != Qt::Key_Shift)
                ++*count;
            // Returning false lets the event continue, so the filter only observes.
            return false;
        }
    } filter;
    filter.count = &keysAtForm;
    form.Form().installEventFilter(&filter);
    QTest::keyClick(&v, Qt::Key_Down);
    EXPECT_EQ(v.GetTopLine(), 1);
    EXPECT_EQ(v.CaretPos, (TViewerPos{0, 0}));
    QTest::keyClick(&v, Qt::Key_Right);
    EXPECT_EQ(v.GetLeftCol(), 1);
    QTest::keyClick(&v, Qt::Key_Left);
    EXPECT_EQ(v.GetLeftCol(), 0);
    QTest::keyClick(&v, Qt::Key_Up);
    EXPECT_EQ(v.GetTopLine(), 0);
    QTest::keyClick(&v, Qt::Key_End, Ctrl);
    EXPECT_EQ(v.GetTopLine(), 80);
    // Without a caret, plain Home shows the first line again; with a caret it goes only to the
    // start of the caret's line.
    QTest::keyClick(&v, Qt::Key_Home);
    EXPECT_EQ(v.GetTopLine(), 0);
    EXPECT_EQ(keysAtForm, 0);
    // Selects some text so that a copy would have something to put on the clipboard; the text set
    // next shows that none took place.
    v.SetSelection(0, 0, 0, 3, true);
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::keyClick(&v, Qt::Key_C, Ctrl);  // the ordinary key handling: on to the form
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    EXPECT_EQ(keysAtForm, 1);
    form.Form().removeEventFilter(&filter);
}

// A command number added to the key table must arrive at OnUserCommand exactly once for one key
// press.
TEST(BaseViewerKeys, UserCommandsReachTheirEvent)
{
    TViewerTestForm form;
    TMemoryViewer& v = form.Viewer();
    form.Load(KeyTestLines());
    form.Controller().EntryCommands.Table(QStringLiteral("Default"))->Add(Qt::Key_F5, Qt::NoModifier, 300);
    std::vector<int> commands;
    v.OnUserCommand = [&](TOvcBaseViewer*, TOvcCommand c) { commands.push_back(c); };
    QTest::keyClick(&v, Qt::Key_F5);
    EXPECT_EQ(commands, std::vector<int>{300});
}

// Qt sends ShortcutOverride before it looks for a shortcut. If the event is accepted, the key goes
// to the widget as an ordinary key press; otherwise a shortcut of the window may take it. The
// viewer must claim Ctrl+C, which is in its table, and leave Ctrl+O alone.
TEST(BaseViewerKeys, ControllerKeysOverrideTheWindowsShortcuts)
{
    TViewerTestForm form;
    TMemoryViewer& v = form.Viewer();
    form.Load(KeyTestLines());
    QKeyEvent copy(QEvent::ShortcutOverride, Qt::Key_C, Qt::ControlModifier);
    QApplication::sendEvent(&v, &copy);
    EXPECT_TRUE(copy.isAccepted());
    QKeyEvent other(QEvent::ShortcutOverride, Qt::Key_O, Qt::ControlModifier);
    // Starts from "not accepted", so that a true result could only come from a receiver of the
    // event.
    other.ignore();
    QApplication::sendEvent(&v, &other);
    EXPECT_FALSE(other.isAccepted());
}

// The last argument selects the caret's end: true puts it at the end of the range, false at the
// start. The anchor takes the other end, while SelStart and SelEnd keep text order in both cases.
TEST(BaseViewerSelection, SetSelectionPlacesTheCaretAtTheChosenEnd)
{
    TViewerTestForm form;
    TMemoryViewer& v = form.Viewer();
    form.Load(KeyTestLines());
    v.SetSelection(4, 2, 6, 0, true);
    EXPECT_EQ(v.CaretPos, (TViewerPos{6, 0}));
    EXPECT_EQ(v.Anchor, (TViewerPos{4, 2}));
    v.SetSelection(4, 2, 6, 0, false);
    EXPECT_EQ(v.CaretPos, (TViewerPos{4, 2}));
    EXPECT_EQ(v.Anchor, (TViewerPos{6, 0}));
    EXPECT_EQ(v.SelStart, (TViewerPos{4, 2}));
    EXPECT_EQ(v.SelEnd, (TViewerPos{6, 0}));
    // Extending across the anchor swaps the ends.
    QTest::keyClick(&v, Qt::Key_Down, Shift);
    // The caret goes from {4, 2} over {5, 2} to {6, 2}. This second step passes the anchor at {6,
    // 0}, which from here on is the start of the selection instead of its end.
    QTest::keyClick(&v, Qt::Key_Down, Shift);
    QTest::keyClick(&v, Qt::Key_Down, Shift);
    EXPECT_EQ(v.SelStart, (TViewerPos{6, 0}));
    EXPECT_EQ(v.SelEnd, (TViewerPos{7, 2}));
    v.ClearSelection(true);
    EXPECT_EQ(v.SelStart, v.CaretPos);
    EXPECT_EQ(v.SelEnd, v.CaretPos);
}

// Nothing is loaded, so each request for a position, a selection or a move must leave the caret at
// {0, 0} and the selection empty.
TEST(BaseViewerSelection, CaretMovesDoNothingWithoutLines)
{
    TViewerTestForm form;
    TMemoryViewer& v = form.Viewer();
    v.SetCaretPosition(3, 3, false);
    v.SetSelection(0, 0, 1, 1, true);
    QTest::keyClick(&v, Qt::Key_Down);
    EXPECT_EQ(v.CaretPos, (TViewerPos{0, 0}));
    EXPECT_EQ(v.SelStart, v.SelEnd);
}

TEST(BaseViewerSelection, CaretBeyondTheViewScrollsAndBeyondColumn512StaysOutOfSight)
{
    TViewerTestForm form;
    TMemoryViewer& v = form.Viewer();
    form.Load({std::string(1000, 'x'), "short"});
    v.SetCaretPosition(0, 100, false);
    // The view shows 40 columns, so 61 is the smallest left column that still shows column 100.
    EXPECT_EQ(v.GetLeftCol(), 100 - 40 + 1);
    v.SetCaretPosition(0, 50, false);
    EXPECT_EQ(v.GetLeftCol(), 0);  // left of the view: fully to the left
    std::vector<std::pair<TLineIndex, int>> reports;
    v.OnShowStatus = [&](TOvcBaseViewer*, TLineIndex line, int col) { reports.emplace_back(line, col); };
    v.SetCaretPosition(0, 900, false);
    // Showing column 900 would need a left column of 861, but scrolling stops at 512. The caret is
    // then outside the view and is parked at a far-off point instead of being drawn at a wrong
    // place.
    EXPECT_EQ(v.GetLeftCol(), 512);
    EXPECT_EQ(v.SingleCaret->Pos(), QPoint(32767, 32767));
    // Lets pending events run before the reports are examined. The last report must hold the true
    // column 900, not one limited by the view.
    QApplication::processEvents();
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back(), std::make_pair(TLineIndex{0}, 900));
}

// A plain click sets the caret and the point from which a later Shift+click extends the selection.
TEST(BaseViewerMouse, ClicksPlaceAndExtend)
{
    TViewerTestForm form;
    TMemoryViewer& v = form.Viewer();
    form.Load(KeyTestLines());
    Click(v, CellCentre(v, 3, 4));
    EXPECT_EQ(v.CaretPos, (TViewerPos{3, 4}));
    Click(v, CellCentre(v, 5, 2), Qt::ShiftModifier);
    EXPECT_EQ(v.SelStart, (TViewerPos{3, 4}));
    EXPECT_EQ(v.SelEnd, (TViewerPos{5, 2}));
    // A click past the end of a line puts the caret at its end; on a TAB, before the TAB.
    Click(v, CellCentre(v, 4, 30));
    EXPECT_EQ(v.CaretPos, (TViewerPos{4, 14}));
    Click(v, CellCentre(v, 1, 12));
    EXPECT_EQ(v.CaretPos, (TViewerPos{1, 2}));
}

TEST(BaseViewerMouse, MarginClicksSelectWholeLines)
{
    TViewerTestForm form;
    TMemoryViewer& v = form.Viewer();
    form.Load(KeyTestLines());
    const int y5 = CellCentre(v, 5, 0).y();
    // An x of 5 lies left of the text, which begins at 16.
    Click(v, QPoint(5, y5));
    EXPECT_TRUE(v.InMargin);
    EXPECT_EQ(v.SelStart, (TViewerPos{5, 0}));
    EXPECT_EQ(v.SelEnd, (TViewerPos{5, 14}));
    EXPECT_EQ(v.CaretPos, (TViewerPos{5, 14}));
    EXPECT_EQ(v.ClientWidget()->cursor().shape(), Qt::BitmapCursor);
    // Shift: two lines below the caret, then two lines above.
    Click(v, CellCentre(v, 8, 3));
    Click(v, QPoint(5, CellCentre(v, 10, 0).y()), Qt::ShiftModifier);
    EXPECT_EQ(v.SelStart, (TViewerPos{8, 0}));
    EXPECT_EQ(v.SelEnd, (TViewerPos{10, 15}));
    Click(v, CellCentre(v, 8, 3));
    Click(v, QPoint(5, CellCentre(v, 6, 0).y()), Qt::ShiftModifier);
    EXPECT_EQ(v.SelStart, (TViewerPos{6, 0}));
    EXPECT_EQ(v.SelEnd, (TViewerPos{8, 14}));
    // When extending upwards the caret goes to the start of the selection, the end that moved.
    EXPECT_EQ(v.CaretPos, (TViewerPos{6, 0}));
}

TEST(BaseViewerMouse, DragSelectsAndKeepsScrollingPastTheEdge)
{
    TViewerTestForm form;
    TMemoryViewer& v = form.Viewer();
    form.Load(KeyTestLines());
    Press(v, CellCentre(v, 2, 1));
    MoveTo(v, CellCentre(v, 4, 3));
    EXPECT_EQ(v.SelStart, (TViewerPos{2, 1}));
    EXPECT_EQ(v.SelEnd, (TViewerPos{4, 3}));
    const QPoint below(CellCentre(v, 4, 3).x(), v.ClientWidget()->height() + 10);
    MoveTo(v, below);
    EXPECT_EQ(v.CaretPos.Line, 20);
    EXPECT_EQ(v.GetTopLine(), 1);
    // While the button is held with the pointer below the view, each step moves the caret and the
    // top line by one: 20 to 22 and 1 to 3. The steps are called directly, so the test has no need
    // to wait for them.
    v.DragStep();
    v.DragStep();
    EXPECT_EQ(v.GetTopLine(), 3);
    EXPECT_EQ(v.CaretPos.Line, 22);
    Release(v, below);
    v.DragStep();  // the button is up: nothing more
    EXPECT_EQ(v.GetTopLine(), 3);
    EXPECT_EQ(v.SelStart, (TViewerPos{2, 1}));
}

// The press in the margin decides the mode for the whole drag; later pointer columns have no
// effect.
TEST(BaseViewerMouse, MarginDragSelectsWholeLinesWhereverThePointerGoes)
{
    TViewerTestForm form;
    TMemoryViewer& v = form.Viewer();
    form.Load(KeyTestLines());
    Press(v, QPoint(4, CellCentre(v, 5, 0).y()));
    MoveTo(v, CellCentre(v, 7, 6));  // into the text: still whole lines
    EXPECT_EQ(v.SelStart, (TViewerPos{5, 0}));
    EXPECT_EQ(v.SelEnd, (TViewerPos{7, 14}));
    MoveTo(v, CellCentre(v, 3, 2));
    EXPECT_EQ(v.SelStart, (TViewerPos{3, 0}));
    EXPECT_EQ(v.SelEnd, (TViewerPos{5, 14}));
    EXPECT_EQ(v.CaretPos, (TViewerPos{3, 0}));
    Release(v, CellCentre(v, 3, 2));
}

// A word is selected together with the blanks after it. In "abc   def" that gives 0 to 6 for the
// first word and 6 to 9 for the last, which has none.
TEST(BaseViewerMouse, DoubleClickSelectsAWordWithItsBlanks)
{
    TViewerTestForm form;
    TMemoryViewer& v = form.Viewer();
    form.Load({"abc   def", ""});
    Click(v, CellCentre(v, 0, 7));
    DoubleClick(v, CellCentre(v, 0, 7));
    EXPECT_EQ(v.SelStart, (TViewerPos{0, 6}));
    EXPECT_EQ(v.SelEnd, (TViewerPos{0, 9}));
    // Screen column 4 is a blank and selects the word before it. No click comes first, so the
    // position must be taken from the double-click itself.
    DoubleClick(v, CellCentre(v, 0, 4));
    EXPECT_EQ(v.SelStart, (TViewerPos{0, 0}));
    EXPECT_EQ(v.SelEnd, (TViewerPos{0, 6}));
    // Removes the earlier selection, which would otherwise still be there when the empty line
    // selects nothing.
    v.ClearSelection(true);
    DoubleClick(v, CellCentre(v, 1, 4));  // an empty line: nothing
    EXPECT_EQ(v.SelStart, v.SelEnd);
}

// Points outside the text area give a position just one line or column outside the view, however
// far away they are. Dragging relies on this to scroll in single steps.
TEST(BaseViewerMouse, MousePositionsBesideTheTextMapOneBeyondTheView)
{
    TViewerTestForm form;
    TMemoryViewer& v = form.Viewer();
    form.Load(KeyTestLines());
    v.SetTopLine(10);
    v.ScrollHorz(3);
    TViewerPos p;
    v.MousePosToLineCol(p, 5, -4);
    EXPECT_EQ(p.Line, 9);
    v.SetExpandTabs(false);  // columns are then screen columns, not clipped to the line
    v.MousePosToLineCol(p, 2000, 2000);
    EXPECT_EQ(p.Line, 30);
    EXPECT_EQ(p.Column, 3 + 40);
    v.MousePosToLineCol(p, 5, 5);
    EXPECT_EQ(p.Line, 10);
    // Left of the text the result is one less than the left column 3.
    EXPECT_EQ(p.Column, 2);
}
