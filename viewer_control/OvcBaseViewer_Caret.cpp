// The caret, the selection, the markers, the keys and the mouse.
#include "OvcBaseViewer_p.h"

#include "OvcStrings.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMetaObject>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace {

// Columns are worked out in 64 bits and pass through here before they are narrowed, so a negative
// or very large result ends at 0 or kMaxScreenCol instead of wrapping.
TColIndex ToCol(std::int64_t v)
{
    return static_cast<TColIndex>(Clamp64(v, 0, kMaxScreenCol));
}

// The commands the viewer runs itself, with and without a visible caret.
bool IsCaretCommand(TOvcCommand c)
{
    // clang-format off
    switch (c) {
    case ccBotOfPage: case ccCopy: case ccDown: case ccEnd: case ccExtendDown: case ccExtendEnd:
    case ccExtendHome: case ccExtendLeft: case ccExtendPgDn: case ccExtendPgUp: case ccExtendRight:
    case ccExtendUp: case ccExtBotOfPage: case ccExtFirstPage: case ccExtLastPage: case ccExtTopOfPage:
    case ccExtWordLeft: case ccExtWordRight: case ccFirstPage: case ccHome: case ccLastPage: case ccLeft:
    case ccNextPage: case ccPrevPage: case ccRight: case ccScrollDown: case ccScrollUp: case ccTopOfPage:
    case ccUp: case ccWordLeft: case ccWordRight:
        return true;
    default:
        // The marker commands are tested as two ranges, which relies on the ten numbers of each
        // group being consecutive; ProcessCommand subtracts the first one to get the marker
        // number.
        return (c >= ccGotoMarker0 && c <= ccGotoMarker9) || (c >= ccSetMarker0 && c <= ccSetMarker9);
    }
    // clang-format on
}

// Must name the same commands as the caretless switch in ProcessCommand: event() uses this list to
// claim a key before a window shortcut gets it.
bool IsCaretlessCommand(TOvcCommand c)
{
    // clang-format off
    switch (c) {
    case ccDown: case ccScrollDown: case ccUp: case ccScrollUp: case ccLeft: case ccRight: case ccHome:
    case ccFirstPage: case ccEnd: case ccLastPage: case ccNextPage: case ccPrevPage:
        return true;
    default:
        return false;
    }
    // clang-format on
}

}  // namespace

bool TOvcBaseViewer::CaretInView() const
{
    return CaretPos.Line >= TopLine &&
           static_cast<std::int64_t>(CaretPos.Line) < static_cast<std::int64_t>(TopLine) + VisibleRows &&
           CaretScreenCol >= LeftCol && CaretScreenCol < LeftCol + VisibleCols;
}

// The order matters: the target line is settled first, then the column within its text, then the
// view is scrolled, and last the selection and the caret's pixel position follow from the new
// CaretPos and LeftCol. With no lines nothing happens.
void TOvcBaseViewer::MoveCaret(std::int64_t lineDelta, bool absoluteCol, int col, bool keepRow, bool extend)
{
    if (LineCount <= 0)
        return;
    const TViewerPos old = CaretPos;
    const TColIndex oldLeft = LeftCol;
    std::int64_t row = 0;
    // The caret's row in the view can be kept only when the caret is in the view to begin with;
    // otherwise the move falls back to ordinary scrolling.
    if (old.Line >= TopLine && static_cast<std::int64_t>(old.Line) < static_cast<std::int64_t>(TopLine) + VisibleRows)
        row = old.Line - TopLine;
    else
        keepRow = false;

    // In 64 bits, so a step past line 2147483647 counts as past the last line instead of wrapping.
    const std::int64_t sum = static_cast<std::int64_t>(old.Line) + lineDelta;
    TLineIndex newLine = static_cast<TLineIndex>(Clamp64(sum, 0, static_cast<std::int64_t>(LineCount) - 1));
    if (sum >= LineCount && newLine == old.Line && (absoluteCol ? col == old.Column : col == 0))
        return;
    // A descendant may learn its real line count in this call and change LineCount, so the line it
    // returns is the one to use from here on.
    newLine = ClampLine(newLine);
    TColIndex len = 0;
    // The text is valid until the next GetLineText call. Both column conversions below are
    // therefore finished before UpdateCaret fetches a line again.
    const char* s = GetLineText(newLine, len);
    std::int64_t newCol;
    if (absoluteCol) {
        newCol = col;
    } else {
        // A vertical move keeps the screen column, not the character index. With TAB size 8, a
        // caret behind one leading TAB has index 1 and screen column 8; moving to a line of ten
        // plain letters puts it at index 8.
        const std::int64_t base =
            FExpandTabs && newLine != old.Line ? ScreenColToCharIndex(s, CaretScreenCol, FTabSize) : old.Column;
        newCol = base + col;
    }
    // This limit is what turns kEndOfLine into the line's length. CaretScreenCol is then taken
    // from the limited column, so a caret that crosses a short line does not return to its former
    // column on the next long one.
    newCol = Clamp64(newCol, 0, std::max<TColIndex>(len, 0));
    CaretPos = {newLine, static_cast<TColIndex>(newCol)};
    CaretScreenCol = FExpandTabs ? ToCol(CharIndexToScreenCol(s, newCol, FTabSize)) : static_cast<TColIndex>(newCol);

    if (keepRow || !CaretInView()) {
        std::int64_t newTop;
        if (keepRow)
            newTop = newLine - row;
        else if (newLine < TopLine)
            newTop = newLine;
        else if (static_cast<std::int64_t>(newLine) >= static_cast<std::int64_t>(TopLine) + VisibleRows)
            newTop = static_cast<std::int64_t>(newLine) - (VisibleRows - 1);
        else
            newTop = TopLine;
        if (newTop < 0)
            newTop = 0;
        if (newLine > newTop + VisibleRows - 1)
            newTop = static_cast<std::int64_t>(newLine) - VisibleRows + 1;
        // Past the right edge the view moves just far enough to show the caret in its last column:
        // with 80 visible columns and the caret at screen column 100, newLeft is 21.
        std::int64_t newLeft = LeftCol;
        if (LeftCol > CaretScreenCol)
            newLeft = 0;
        else if (CaretScreenCol >= LeftCol + VisibleCols)
            newLeft = static_cast<std::int64_t>(CaretScreenCol) - VisibleCols + 1;
        ScrollBy(static_cast<int>(newLeft - LeftCol),
                 static_cast<TLineIndex>(Clamp64(newTop - TopLine, -MaxLongInt, MaxLongInt)));
    }
    // Nothing is left to do when caret and left column are unchanged and a selection exists
    // exactly when extend asks for one. Home at column 0 still gets past this test while text is
    // selected, and so drops the selection.
    if (CaretPos == old && LeftCol == oldLeft && (!(SelStart == SelEnd)) == extend)
        return;
    if (extend)
        ExtendSelection(true);
    else
        ClearSelection(true);
    UpdateCaret();
}

void TOvcBaseViewer::SetCaretPosition(TLineIndex line, TColIndex col, bool extend)
{
    // The absolute line becomes a distance from the caret, in 64 bits, and MoveCaret brings line
    // and column into range. Callers may thus pass a column beyond the end of the line.
    MoveCaret(static_cast<std::int64_t>(line) - CaretPos.Line, true, col, false, extend);
}

void TOvcBaseViewer::UpdateCaret()
{
    // The screen column is computed afresh from CaretPos, which SetSelection may have set
    // directly. The index is held to the line's length so that the conversion does not run past
    // the text.
    if (FExpandTabs) {
        TColIndex len = 0;
        const char* s = GetLineText(CaretPos.Line, len);
        CaretScreenCol =
            ToCol(CharIndexToScreenCol(s, std::min<int>(CaretPos.Column, std::max<TColIndex>(len, 0)), FTabSize));
    } else {
        CaretScreenCol = CaretPos.Column;
    }
    // Example with LeftCol 0, CharWidth 9 and RowHeight 15: screen column 8 on the third line
    // below TopLine gives x = 8 * 9 + 16 = 88 and y = 45. A caret out of view is parked at a
    // position far outside the client.
    if (CaretInView())
        SingleCaret->SetPos(
            QPoint((CaretScreenCol - LeftCol) * CharWidth + kMarginWidth, (CaretPos.Line - TopLine) * RowHeight));
    else
        SingleCaret->SetPos(QPoint(32767, 32767));
    // The status report reaches its listener after the current operation, once per report.
    const TLineIndex line = CaretPos.Line;
    // Listeners get the screen column, so on a line with TABs the number matches what the user
    // sees rather than the character index.
    const int col = CaretScreenCol;
    // Line and column are copied into the queued call, so a report keeps the position of this
    // moment even if the caret moves on. Qt discards the call if the viewer is destroyed first.
    QMetaObject::invokeMethod(
        this, [this, line, col] { DoShowStatus(line, col); }, Qt::QueuedConnection);
}

void TOvcBaseViewer::ClearSelection(bool redraw)
{
    const TViewerPos oldStart = SelStart;
    const TViewerPos oldEnd = SelEnd;
    // An empty selection sits at the caret, and Anchor goes with it as the fixed end of the next
    // extension. CaretPos must therefore have its new value before this call.
    SelStart = SelEnd = Anchor = CaretPos;
    if (redraw && !(oldStart == oldEnd))
        InvalidateLines(oldStart, oldEnd);
}

void TOvcBaseViewer::ExtendSelection(bool redraw)
{
    const TViewerPos oldStart = SelStart;
    const TViewerPos oldEnd = SelEnd;
    // The end that does not equal Anchor follows the caret. With the anchor at column 5 and
    // columns 5 to 9 selected, a caret at column 2 sets SelEnd to 2, and the swap below makes the
    // selection 2 to 5. The anchor is then SelEnd, so the next call moves SelStart.
    if (Anchor == SelStart)
        SelEnd = CaretPos;
    else
        SelStart = CaretPos;
    if (PosBefore(SelEnd, SelStart))
        std::swap(SelStart, SelEnd);
    // Just the lines between the old and new place of a moved end are repainted, plus the caret's
    // line, which covers a change within one line. The rest of the selection looks the same as
    // before.
    if (redraw && !(oldStart == SelStart && oldEnd == SelEnd)) {
        if (oldStart.Line != SelStart.Line)
            InvalidateLines(oldStart, SelStart);
        if (oldEnd.Line != SelEnd.Line)
            InvalidateLines(oldEnd, SelEnd);
        InvalidateLine(CaretPos.Line);
    }
}

void TOvcBaseViewer::SetSelection(TLineIndex line1, TColIndex col1, TLineIndex line2, TColIndex col2, bool caretAtEnd)
{
    // This comes before the test for an empty text, so the old selection is dropped and its lines
    // repainted even when no new one can be set.
    ClearSelection(true);
    if (LineCount <= 0)
        return;
    // The selection is built in two steps: the caret is put at the end that is to stay fixed, then
    // moved to the other end with extend. p is that fixed end, the start when caretAtEnd is true.
    const TViewerPos p = caretAtEnd ? TViewerPos{ClampLine(line1), col1} : TViewerPos{ClampLine(line2), col2};
    if (!(p == CaretPos)) {
        // CaretPos is set directly, not through MoveCaret, so the view does not scroll to the
        // fixed end first. The ClearSelection that follows has nothing to repaint and serves to
        // move Anchor here.
        CaretPos = p;
        ClearSelection(true);
    }
    if (caretAtEnd)
        SetCaretPosition(line2, col2, true);
    else
        SetCaretPosition(line1, col1, true);
}

void TOvcBaseViewer::SetMarker(int n, TLineIndex line, TColIndex col)
{
    if (n < 0 || n > 9)
        return;
    TViewerPos& m = Markers[static_cast<std::size_t>(n)];
    // A marker number holds one position, so setting it again moves it; the row that loses the
    // number needs a repaint as well as the row that gains it.
    if (m.Line >= 0)
        InvalidateLine(m.Line);
    m = {line, col};
    InvalidateLine(line);
}

void TOvcBaseViewer::GotoMarker(int n)
{
    if (n < 0 || n > 9)
        return;
    const TViewerPos m = Markers[static_cast<std::size_t>(n)];
    // An unset marker holds -1 and is ignored. A marker beyond the present text is brought into
    // range by MoveCaret.
    if (m.Line >= 0 && m.Column >= 0)
        SetCaretPosition(m.Line, m.Column, false);
}

void TOvcBaseViewer::MoveLeft(bool extend)
{
    // At column 0 the caret goes to the end of the line above. At the very start of the text no
    // move is made, so a selection there stays even without extend.
    if (CaretPos.Column > 0)
        MoveCaret(0, false, -1, false, extend);
    else if (CaretPos.Line > 0)
        MoveCaret(-1, true, kEndOfLine, false, extend);
}

void TOvcBaseViewer::MoveRight(bool extend)
{
    TColIndex len = 0;
    GetLineText(CaretPos.Line, len);
    // ClampLine answers whether a next line exists: it gives back the current line when there is
    // none. Asking it also lets a descendant bring LineCount up to date before MoveCaret limits
    // the line by it. The comparison with MaxLongInt keeps the + 1 from overflowing.
    if (CaretPos.Column < len)
        MoveCaret(0, false, 1, false, extend);
    else if (CaretPos.Line < MaxLongInt && ClampLine(CaretPos.Line + 1) != CaretPos.Line)
        MoveCaret(1, true, 0, false, extend);
}

void TOvcBaseViewer::MoveWordLeft(bool extend)
{
    if (CaretPos.Column == 0) {
        if (CaretPos.Line > 0)
            MoveCaret(-1, true, kEndOfLine, false, extend);
        return;
    }
    TColIndex len = 0;
    const char* s = GetLineText(CaretPos.Line, len);
    // The scan starts on the character before the caret, skips blanks, then skips the word. In
    // "foo  bar" the caret goes from column 8 to 5, and from 5 to 0. A line with only blanks
    // before the caret gives c = -1 and so column 0.
    int c = std::min<int>(CaretPos.Column, len) - 1;
    while (c >= 0 && IsBlankOrTab(s[c]))
        --c;
    while (c >= 0 && !IsBlankOrTab(s[c]))
        --c;
    MoveCaret(0, true, c + 1, false, extend);
}

void TOvcBaseViewer::MoveWordRight(bool extend)
{
    TColIndex len = 0;
    const char* s = GetLineText(CaretPos.Line, len);
    if (CaretPos.Column >= len) {
        if (CaretPos.Line < MaxLongInt && ClampLine(CaretPos.Line + 1) != CaretPos.Line)
            MoveCaret(1, true, 0, false, extend);
        return;
    }
    // The rest of the word is skipped first, then the blanks behind it, so the caret lands on the
    // next word: in "foo  bar" from column 1 to 5. Only blanks and TABs separate words;
    // punctuation belongs to the word.
    int c = CaretPos.Column;
    while (c < len && !IsBlankOrTab(s[c]))
        ++c;
    while (c < len && IsBlankOrTab(s[c]))
        ++c;
    MoveCaret(0, true, c, false, extend);
}

void TOvcBaseViewer::MoveTopOfPage(bool extend)
{
    // With the caret in view it moves to the top row and keeps its column. Otherwise the view is
    // scrolled to bring the caret's line to the top, and extend has no effect.
    if (CaretPos.Line >= TopLine &&
        static_cast<std::int64_t>(CaretPos.Line) < static_cast<std::int64_t>(TopLine) + VisibleRows)
        MoveCaret(static_cast<std::int64_t>(TopLine) - CaretPos.Line, false, 0, false, extend);
    else
        SetTopLine(CaretPos.Line);
}

void TOvcBaseViewer::MoveBotOfPage(bool extend)
{
    if (CaretPos.Line >= TopLine &&
        static_cast<std::int64_t>(CaretPos.Line) < static_cast<std::int64_t>(TopLine) + VisibleRows) {
        const std::int64_t target = std::min<std::int64_t>(static_cast<std::int64_t>(TopLine) + VisibleRows - 1,
                                                           static_cast<std::int64_t>(LineCount) - 1);
        MoveCaret(target - CaretPos.Line, false, 0, false, extend);
    } else {
        SetTopLine(static_cast<TLineIndex>(
            std::max<std::int64_t>(static_cast<std::int64_t>(CaretPos.Line) - (VisibleRows - 1), 0)));
    }
}

void TOvcBaseViewer::MoveFirstPage(bool extend)
{
    MoveCaret(-static_cast<std::int64_t>(CaretPos.Line), true, 0, false, extend);
}

void TOvcBaseViewer::MoveLastPage(bool extend)
{
    MoveCaret(static_cast<std::int64_t>(LineCount) - 1 - CaretPos.Line, true, kEndOfLine, false, extend);
}

bool TOvcBaseViewer::ProcessCommand(TOvcCommand command)
{
    // A page is one row less than the view, so one line of the old page stays visible; with a
    // single row the step is still 1.
    const int page = std::max(1, VisibleRows - 1);
    // Without a visible caret the arrow keys scroll the view, and Home and End go to the start and
    // end of the whole text rather than of the line. Paging still moves the hidden caret and takes
    // the view along.
    if (!FShowCaret) {
        switch (command) {
        case ccDown:
        case ccScrollDown: ScrollVert(1); return true;
        case ccUp:
        case ccScrollUp: ScrollVert(-1); return true;
        case ccLeft: ScrollHorz(-1); return true;
        case ccRight: ScrollHorz(1); return true;
        case ccHome:
        case ccFirstPage: MoveFirstPage(false); return true;
        case ccEnd:
        case ccLastPage: MoveLastPage(false); return true;
        case ccNextPage: MoveCaret(page, false, 0, true, false); return true;
        case ccPrevPage: MoveCaret(-page, false, 0, true, false); return true;
        default: return false;
        }
    }
    if (command >= ccGotoMarker0 && command <= ccGotoMarker9) {
        GotoMarker(command - ccGotoMarker0);
        return true;
    }
    if (command >= ccSetMarker0 && command <= ccSetMarker9) {
        SetMarker(command - ccSetMarker0, CaretPos.Line, CaretPos.Column);
        return true;
    }
    switch (command) {
    case ccBotOfPage: MoveBotOfPage(false); return true;
    case ccExtBotOfPage: MoveBotOfPage(true); return true;
    case ccCopy: CopyToClipboard(); return true;
    case ccDown: MoveCaret(1, false, 0, false, false); return true;
    case ccExtendDown: MoveCaret(1, false, 0, false, true); return true;
    case ccUp: MoveCaret(-1, false, 0, false, false); return true;
    case ccExtendUp: MoveCaret(-1, false, 0, false, true); return true;
    case ccEnd: MoveCaret(0, true, kEndOfLine, false, false); return true;
    case ccExtendEnd: MoveCaret(0, true, kEndOfLine, false, true); return true;
    case ccHome: MoveCaret(0, true, 0, false, false); return true;
    case ccExtendHome: MoveCaret(0, true, 0, false, true); return true;
    case ccLeft: MoveLeft(false); return true;
    case ccExtendLeft: MoveLeft(true); return true;
    case ccRight: MoveRight(false); return true;
    case ccExtendRight: MoveRight(true); return true;
    case ccNextPage: MoveCaret(page, false, 0, true, false); return true;
    case ccExtendPgDn: MoveCaret(page, false, 0, true, true); return true;
    case ccPrevPage: MoveCaret(-page, false, 0, true, false); return true;
    case ccExtendPgUp: MoveCaret(-page, false, 0, true, true); return true;
    case ccFirstPage: MoveFirstPage(false); return true;
    case ccExtFirstPage: MoveFirstPage(true); return true;
    case ccLastPage: MoveLastPage(false); return true;
    case ccExtLastPage: MoveLastPage(true); return true;
    case ccTopOfPage: MoveTopOfPage(false); return true;
    case ccExtTopOfPage: MoveTopOfPage(true); return true;
    case ccWordLeft: MoveWordLeft(false); return true;
    case ccExtWordLeft: MoveWordLeft(true); return true;
    case ccWordRight: MoveWordRight(false); return true;
    case ccExtWordRight: MoveWordRight(true); return true;
    case ccScrollDown: ScrollVert(1); return true;
    case ccScrollUp: ScrollVert(-1); return true;
    default: return false;
    }
}

// Keys the controller knows take precedence over the window's shortcuts (Ctrl+C of a menu), as
// they would in a control that reads its keys before the form does.
bool TOvcBaseViewer::event(QEvent* e)
{
    // Qt asks with ShortcutOverride before it runs a shortcut; accepting makes the key arrive in
    // keyPressEvent instead. User commands are claimed in both caret modes.
    if (e->type() == QEvent::ShortcutOverride && HandleAllocated() && Controller()) {
        auto* key = static_cast<QKeyEvent*>(e);
        const TOvcCommand command = Controller()->EntryCommands.Translate(*key);
        if (command >= ccUserFirst) {
            e->accept();
            return true;
        }
        // A command added to ProcessCommand must be added to the matching list too, or a window
        // shortcut on the same key will win.
        if (command != ccNone && (FShowCaret ? IsCaretCommand(command) : IsCaretlessCommand(command))) {
            e->accept();
            return true;
        }
    }
    return TOvcBase::event(e);
}

void TOvcBaseViewer::keyPressEvent(QKeyEvent* e)
{
    if (!HandleAllocated() || !Controller()) {
        TOvcBase::keyPressEvent(e);
        return;
    }
    const TOvcCommand command = Controller()->EntryCommands.Translate(*e);
    if (command >= ccUserFirst) {
        RunGuarded([&] { DoUserCommand(command); });
        e->accept();
        return;
    }
    if (command != ccNone) {
        // Starts as true so that a command which ends in an exception still counts as handled and
        // its key is not passed on.
        bool handled = true;
        RunGuarded([&] { handled = ProcessCommand(command); });
        if (handled) {
            e->accept();
            return;
        }
    }
    TOvcBase::keyPressEvent(e);
}

void TOvcBaseViewer::focusInEvent(QFocusEvent* e)
{
    HasFocus = true;
    // SetShowCaret passes its value on only while HasFocus is set, so a change made without the
    // focus takes effect here.
    SingleCaret->SetVisible(FShowCaret);
    SingleCaret->SetLinked(true);
    TOvcBase::focusInEvent(e);
}

void TOvcBaseViewer::focusOutEvent(QFocusEvent* e)
{
    SingleCaret->SetLinked(false);
    HasFocus = false;
    TOvcBase::focusOutEvent(e);
}

void TOvcBaseViewer::MousePosToLineCol(TViewerPos& pos, int x, int y)
{
    std::int64_t screenCol;
    // A pointer beside the text gives the column just outside the view, so that moving the caret
    // there scrolls. Inside, with LeftCol 10 and CharWidth 9, x = 34 gives (34 - 16) / 9 + 10 =
    // 12.
    if (x < kMarginWidth)
        screenCol = std::max(0, LeftCol - 1);
    else if (x > TextRight())
        screenCol = static_cast<std::int64_t>(LeftCol) + VisibleCols;
    else
        screenCol = (x - kMarginWidth) / CharWidth + LeftCol;
    std::int64_t line;
    if (y < 0)
        line = std::max(0, TopLine - 1);
    else if (y > VisibleRows * RowHeight)
        line = std::min<std::int64_t>(static_cast<std::int64_t>(TopLine) + VisibleRows,
                                      static_cast<std::int64_t>(LineCount) - 1);
    else
        line = std::min<std::int64_t>(y / RowHeight + static_cast<std::int64_t>(TopLine),
                                      static_cast<std::int64_t>(LineCount) - 1);
    // Can be -1 when there are no lines. GetLineText answers that with an empty text, and
    // MoveCaret and SetSelection set no position while LineCount is 0.
    pos.Line = static_cast<TLineIndex>(line);
    if (FExpandTabs) {
        TColIndex len = 0;
        const char* s = GetLineText(pos.Line, len);
        pos.Column = ToCol(ScreenColToCharIndex(s, screenCol, FTabSize));
    } else {
        // The column may lie beyond the end of the line here; MoveCaret limits it when the caret
        // is moved.
        pos.Column = ToCol(screenCol);
    }
}

void TOvcBaseViewer::UpdateMarginState(QPoint pos)
{
    // What the cursor query of the desktop did: only while no button holds the mouse.
    const bool inMargin = HandleAllocated() && pos.x() >= 0 && pos.x() < kMarginWidth && FClient->rect().contains(pos);
    // The widget's own cursor flag is checked along with InMargin, so the cursor is put right when
    // the two disagree.
    if (inMargin == InMargin && FClient->testAttribute(Qt::WA_SetCursor) == inMargin)
        return;
    InMargin = inMargin;
    if (InMargin)
        FClient->setCursor(MarginCursor);
    else
        FClient->unsetCursor();
}

void TOvcBaseViewer::MouseDown(QPoint pos, Qt::KeyboardModifiers modifiers)
{
    // Settles InMargin for the whole drag: MouseMoved leaves it alone while the button is down, so
    // a drag begun in the margin goes on selecting whole lines wherever the pointer goes.
    UpdateMarginState(pos);
    FClicked = true;
    FLastMousePos = pos;
    if (!HasFocus && focusPolicy() != Qt::NoFocus && isEnabled()) {
        const bool eat = Controller() && Controller()->DiscardActivatingClicks;
        setFocus(Qt::MouseFocusReason);
        // The click that brings the focus is used up: FClicked is taken back and the timer is not
        // started, so later moves do not count as a drag.
        if (eat) {
            FClicked = false;
            return;
        }
    }
    if (!HandleAllocated())
        return;
    FDragTimer->start();
    TViewerPos p;
    MousePosToLineCol(p, pos.x(), pos.y());
    const bool shift = modifiers & Qt::ShiftModifier;
    if (!InMargin) {
        SetCaretPosition(p.Line, p.Column, shift);
        return;
    }
    TColIndex len = 0;
    if (!shift || p.Line == CaretPos.Line) {
        GetLineText(p.Line, len);
        SetSelection(p.Line, 0, p.Line, len, true);
    } else if (p.Line > CaretPos.Line) {
        GetLineText(p.Line, len);
        SetSelection(CaretPos.Line, 0, p.Line, len, true);
    } else {
        GetLineText(CaretPos.Line, len);
        SetSelection(p.Line, 0, CaretPos.Line, len, false);
    }
}

void TOvcBaseViewer::MouseMoved(QPoint pos)
{
    if (!FClicked) {
        UpdateMarginState(pos);
        return;
    }
    FLastMousePos = pos;
    if (!HandleAllocated())
        return;
    TViewerPos p;
    MousePosToLineCol(p, pos.x(), pos.y());
    if (!InMargin) {
        SetCaretPosition(p.Line, p.Column, true);
        return;
    }
    // SetSelection puts Anchor at the start or the end of this same line, depending on the
    // direction, so Anchor.Line stays the line the drag began on even when the pointer crosses it.
    const TLineIndex a = Anchor.Line;
    TColIndex len = 0;
    if (p.Line >= a) {
        GetLineText(p.Line, len);
        // The drag timer repeats this for a pointer at rest; without the comparison each pass
        // would clear, rebuild and repaint the same selection.
        if (!(SelStart == TViewerPos{a, 0} && SelEnd == TViewerPos{p.Line, len}))
            SetSelection(a, 0, p.Line, len, true);
    } else {
        GetLineText(a, len);
        if (!(SelStart == TViewerPos{p.Line, 0} && SelEnd == TViewerPos{a, len}))
            SetSelection(p.Line, 0, a, len, false);
    }
}

void TOvcBaseViewer::MouseUp()
{
    FClicked = false;
    FDragTimer->stop();
}

void TOvcBaseViewer::DragStep()
{
    // The drag ends with the button, also when its release went to another window.
    if (!FClicked || !(QGuiApplication::mouseButtons() & Qt::LeftButton)) {
        MouseUp();
        return;
    }
    MouseMoved(FLastMousePos);
}

void TOvcBaseViewer::MouseDoubleClick(QPoint pos)
{
    if (InMargin || !HandleAllocated())
        return;
    TViewerPos p;
    MousePosToLineCol(p, pos.x(), pos.y());
    TColIndex len = 0;
    const char* s = GetLineText(p.Line, len);
    if (len <= 0)
        return;
    // Starts on the character under the pointer (the NUL after the line when beyond it).
    int c = std::min<int>(p.Column, len);
    // From a blank the scan goes back to the word before it. The selection then takes the word and
    // the blanks behind it: a double click on the first word of "foo  bar" selects columns 0 to 5.
    // With nothing but blanks before the pointer, the leading blanks are selected.
    while (c >= 0 && IsBlankOrTab(s[c]))
        --c;
    while (c >= 0 && !IsBlankOrTab(s[c]))
        --c;
    const int start = c + 1;
    int end = start;
    while (end < len && !IsBlankOrTab(s[end]))
        ++end;
    while (end < len && IsBlankOrTab(s[end]))
        ++end;
    SetSelection(p.Line, static_cast<TColIndex>(start), p.Line, static_cast<TColIndex>(end), true);
}

bool TOvcBaseViewer::eventFilter(QObject* watched, QEvent* e)
{
    // The wheel is handled by the viewer whether the pointer is over the text or a bar; returning
    // true keeps the bar from also moving by itself.
    if (e->type() == QEvent::Wheel && (watched == FClient || watched == FVertBar || watched == FHorzBar)) {
        wheelEvent(static_cast<QWheelEvent*>(e));
        return true;
    }
    return TOvcBase::eventFilter(watched, e);
}
