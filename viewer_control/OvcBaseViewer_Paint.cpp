// Painting, the margin and scrolling.
#include "OvcBaseViewer_p.h"

#include "OvcStrings.h"

#include <QApplication>
#include <QGlyphRun>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cstring>

// Paints the visible rows of text and the bookmark margin, and moves the view over the text. A
// paint runs margin first, then each row through PaintLine and DrawRun, then the strip below the
// last whole row, and the caret on top. Changes of the top line go through ScrollBy, which clamps
// TopLine and LeftCol, updates the scroll bars and then shifts pixels or repaints. The bars show a
// scaled position, so UpdateVertRange has to set ScrollDivisor before UpdateVertPos divides by it.
void TOvcBaseViewer::Paint(QPainter& painter, const QRect& clip)
{
    const QPalette& pal = palette();
    const QColor back = FColor.Resolve(pal);
    if (!HandleAllocated() || RowHeight <= 0) {
        painter.fillRect(clip, back);
        return;
    }
    int firstRow = clip.top() / RowHeight;
    // Rounding up gives the row after the last one touched: with rows of 16 pixels and a clip
    // bottom of 31, (31 + 1 + 15) / 16 is 2. The test below cuts this back to the whole rows and
    // notes that the strip under them is due.
    int lastRow = (clip.bottom() + 1 + RowHeight - 1) / RowHeight;
    bool stripDue = false;
    if (lastRow > VisibleRows - 1) {
        lastRow = VisibleRows - 1;
        stripDue = true;
    }
    if (clip.left() < kMarginWidth) {
        for (int r = firstRow; r <= lastRow; ++r)
            PaintMarginRow(
                painter, r,
                static_cast<TLineIndex>(std::min<std::int64_t>(static_cast<std::int64_t>(TopLine) + r, MaxLongInt)));
        if (stripDue)
            PaintMarginRow(painter, VisibleRows, -1);
    }
    painter.setFont(FFixedFont.Font());
    // An exception from a row is kept until the paint is complete, so that each row in the clip is
    // still drawn or cleared before the error is reported.
    std::exception_ptr failure;
    for (int r = firstRow; r <= lastRow; ++r) {
        const std::int64_t line = static_cast<std::int64_t>(TopLine) + r;
        if (failure || line > MaxLongInt) {
            // After a failure the rest of the paint only clears its rows.
            painter.fillRect(QRect(kMarginWidth, r * RowHeight, std::max(ClientWidth() - kMarginWidth, 0), RowHeight),
                             back);
            continue;
        }
        try {
            PaintLine(painter, clip, r, static_cast<TLineIndex>(line));
        } catch (...) {
            failure = std::current_exception();
            painter.fillRect(QRect(kMarginWidth, r * RowHeight, std::max(ClientWidth() - kMarginWidth, 0), RowHeight),
                             back);
        }
    }
    if (stripDue) {
        // Only the text side is filled here; the margin part of the strip was cleared above by the
        // PaintMarginRow call with line -1.
        const int left = std::max(clip.left(), kMarginWidth);
        painter.fillRect(QRect(left, VisibleRows * RowHeight, clip.right() + 1 - left,
                               std::max(ClientHeight() - VisibleRows * RowHeight, 0)),
                         back);
    }
    // Skipped after a failed row. An exception from the caret update is kept in the same way as
    // one from a row.
    if (!failure) {
        try {
            if (!SingleCaret->ConsumeBlinkPaint(clip))
                UpdateCaret();
        } catch (...) {
            failure = std::current_exception();
        }
    }
    // The caret comes after all row fills, which would otherwise cover it.
    SingleCaret->Paint(painter);
    if (failure)
        ReportPaintError(failure);
}

void TOvcBaseViewer::PaintMarginRow(QPainter& painter, int row, TLineIndex line)
{
    const int top = row * RowHeight;
    // The strip below the last whole row (line -1) is cleared down to the client's bottom.
    const int height = line == -1 ? std::max(RowHeight, ClientHeight() - top) : RowHeight;
    painter.fillRect(QRect(0, top, kMarginWidth, height), FMarginColor.Resolve(palette()));
    if (!FShowBookmarks || line == -1 || MarkerBitmap.isNull())
        return;
    // Markers are tried in ascending order and the loop stops at the first hit, so when two stand
    // on one line the lower number is drawn.
    for (int n = 0; n < 10; ++n) {
        if (Markers[static_cast<std::size_t>(n)].Line == line) {
            // The 12-pixel image is centred when the row has room: a row of 16 puts it 2 pixels
            // below the top. Rows under 14 pixels draw it from their top edge.
            const int y = RowHeight >= 14 ? top + (RowHeight - 12) / 2 : top;
            // MarkerBitmap holds ten cells of 12 pixels side by side, so marker 3 is cut out from
            // x = 36.
            painter.drawPixmap(QPoint(2, y), MarkerBitmap, QRect(12 * n, 0, 12, 12));
            break;
        }
    }
}

// Draws one row in three steps: builds the displayed text in FPaintBuf, works out which visible
// columns are selected, and draws up to three runs. Columns in FPaintBuf are screen columns, while
// the selection is kept in character columns and has to be converted.
void TOvcBaseViewer::PaintLine(QPainter& painter, const QRect& clip, int row, TLineIndex line)
{
    const QPalette& pal = palette();
    const QColor back = FColor.Resolve(pal);
    const QColor fore = pal.color(QPalette::Text);
    const int top = row * RowHeight;
    const int textRight = TextRight();
    if (textRight < clip.right() + 1)
        painter.fillRect(QRect(textRight, top, ClientWidth() - textRight, RowHeight), back);
    // The result is dropped on purpose: ClampLine can change LineCount, and the test below must
    // see the current value.
    ClampLine(line);
    const QRect textArea(kMarginWidth, top, textRight - kMarginWidth, RowHeight);
    if (line < 0 || line >= LineCount) {
        painter.fillRect(textArea, back);
        return;
    }
    TColIndex len = 0;
    const char* s = GetLineText(line, len);
    std::size_t displayLen;
    if (FExpandTabs && len > 0 && HasTab(s, len)) {
        // Cut at the widest screen column a 16-bit column can name.
        const std::size_t width =
            static_cast<std::size_t>(std::min<std::int64_t>(CharIndexToScreenCol(s, len, FTabSize), kMaxScreenCol));
        // One byte more than the text, for the terminating NUL.
        FPaintBuf.resize(width + 1);
        displayLen = ExpandTabText(FPaintBuf.data(), FPaintBuf.size(), s, len, FTabSize);
    } else {
        displayLen = len > 0 ? static_cast<std::size_t>(len) : 0;
        FPaintBuf.resize(displayLen + 1);
        std::memcpy(FPaintBuf.data(), s, displayLen);
        FPaintBuf[displayLen] = 0;
    }
    // The filter writes in place, which is why even a line without TABs is copied to FPaintBuf
    // first: the text behind GetLineText must stay as it is.
    FilterUnprintable(FPaintBuf.data(), static_cast<std::ptrdiff_t>(displayLen), static_cast<std::uint8_t>(FirstChar),
                      static_cast<std::uint8_t>(LastChar), DefaultChar);
    // Besides clearing a row scrolled past its end, this keeps the unsigned subtraction below from
    // wrapping.
    if (static_cast<std::size_t>(LeftCol) >= displayLen) {
        painter.fillRect(textArea, back);
        return;
    }
    const int visLen = static_cast<int>(
        std::min<std::size_t>(displayLen - static_cast<std::size_t>(LeftCol), static_cast<std::size_t>(VisibleCols)));
    const char* vis = FPaintBuf.data() + LeftCol;

    int a = 0;
    int b = 0;
    if (!(SelStart == SelEnd) && line >= SelStart.Line && line <= SelEnd.Line) {
        // With TABs of 8, character column 2 of "a\tb" is screen column 8. The column is limited
        // to len so that the conversion stays inside a line shorter than the selection.
        auto screenCol = [&](TColIndex col) -> std::int64_t {
            return FExpandTabs ? CharIndexToScreenCol(s, std::min<int>(col, len), FTabSize) : col;
        };
        const std::int64_t a64 = line > SelStart.Line ? 0 : screenCol(SelStart.Column) - LeftCol;
        const std::int64_t b64 = line < SelEnd.Line ? visLen : screenCol(SelEnd.Column) - LeftCol;
        // The selected part becomes [a, b) within the visible text. With LeftCol 5, visLen 10 and
        // columns 8 to 20 selected, a is 3 and b is 15 cut to 10. Lines strictly inside the
        // selection get 0 to visLen.
        a = static_cast<int>(Clamp64(a64, 0, visLen));
        b = static_cast<int>(Clamp64(b64, 0, visLen));
    }
    const int bottom = std::min(top + RowHeight, clip.bottom() + 1);
    const int h = bottom - top;
    int x = kMarginWidth;
    const QColor hiBack = FHighlightColors.BackColor().Resolve(pal);
    const QColor hiFore = FHighlightColors.TextColor().Resolve(pal);
    // Up to three runs: before, inside and after the selection. With a = 3 and b = visLen = 10 the
    // last one is empty and skipped.
    if (b > a) {
        if (a > 0)
            DrawRun(painter, QRect(x, top, a * CharWidth, h), top, vis, a, back, fore);
        x += a * CharWidth;
        DrawRun(painter, QRect(x, top, (b - a) * CharWidth, h), top, vis + a, b - a, hiBack, hiFore);
        x += (b - a) * CharWidth;
        if (visLen > b)
            DrawRun(painter, QRect(x, top, (visLen - b) * CharWidth, h), top, vis + b, visLen - b, back, fore);
        x = kMarginWidth + visLen * CharWidth;
    } else {
        DrawRun(painter, QRect(x, top, visLen * CharWidth, h), top, vis, visLen, back, fore);
        x += visLen * CharWidth;
    }
    // The rest of the row gets the plain background, so the highlight ends with the text.
    if (x < textRight)
        painter.fillRect(QRect(x, top, textRight - x, RowHeight), back);
}

void TOvcBaseViewer::DrawRun(QPainter& painter, const QRect& rect, int top, const char* text, int len,
                             const QColor& back, const QColor& fore)
{
    // The background is filled before the font is checked, so a row is still cleared when there is
    // no valid raw font.
    painter.fillRect(rect, back);
    if (len <= 0 || !FRawFont.isValid())
        return;
    QList<quint32> glyphs(len);
    QList<QPointF> positions(len);
    for (int i = 0; i < len; ++i) {
        // The cast matters where char is signed: byte E9 would otherwise give a negative index.
        glyphs[i] = FGlyphs[static_cast<std::uint8_t>(text[i])];
        // Glyphs sit at multiples of CharWidth instead of the font's own advances, which keeps
        // them on the column grid that the selection rectangles use.
        positions[i] = QPointF(i * CharWidth, 0);
    }
    QGlyphRun run;
    run.setRawFont(FRawFont);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    painter.save();
    // Keeps glyphs that reach beyond their cells from drawing over the neighbouring run. The
    // intersection also preserves any clip already set.
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.setPen(fore);
    painter.drawGlyphRun(QPointF(rect.left(), top + 1 + FAscent), run);
    painter.restore();
}

void TOvcBaseViewer::ScrollBy(int colDelta, TLineIndex lineDelta)
{
    const TColIndex oldLeft = LeftCol;
    const TLineIndex oldTop = TopLine;
    // The sums are made in 64 bits and clamped before narrowing, so large deltas stop at the ends
    // instead of wrapping.
    const auto newLeft = static_cast<TColIndex>(Clamp64(static_cast<std::int64_t>(LeftCol) + colDelta, 0, MaxLeftCol));
    const auto newTop = static_cast<TLineIndex>(Clamp64(static_cast<std::int64_t>(TopLine) + lineDelta, 0, MaxTop));
    if (newLeft == oldLeft && newTop == oldTop)
        return;
    // Both fields are set before the bars are updated, because UpdateVertPos and UpdateHorzPos
    // read them.
    LeftCol = newLeft;
    TopLine = newTop;
    if (newTop != oldTop)
        UpdateVertPos();
    if (newLeft != oldLeft)
        UpdateHorzPos();
    if (HandleAllocated()) {
        // Pixel deltas in 64 bits: a jump of millions of lines must not wrap into a small move.
        const std::int64_t dx = (static_cast<std::int64_t>(oldLeft) - newLeft) * CharWidth;
        const std::int64_t dy = (static_cast<std::int64_t>(oldTop) - newTop) * RowHeight;
        const std::int64_t textW = static_cast<std::int64_t>(VisibleCols) * CharWidth;
        const std::int64_t textH = static_cast<std::int64_t>(VisibleRows) * RowHeight;
        // Shifting pixels pays only while some text stays on screen. With 20 rows of 16 pixels, a
        // move of 19 lines shifts by 304, while 20 lines reach 320 and repaint everything.
        // Diagonal moves repaint too.
        if (RepaintScrolls || std::abs(dx) >= textW || std::abs(dy) >= textH || (dx != 0 && dy != 0)) {
            FClient->update();
        } else {
            const QRect caret = SingleCaret->ShownRect();
            FClient->scroll(static_cast<int>(dx), static_cast<int>(dy),
                            QRect(kMarginWidth, 0, TextRight() - kMarginWidth, static_cast<int>(textH)));
            // The margin is shifted on its own and only vertically, as it must stay in place when
            // the text moves sideways.
            if (dy != 0)
                FClient->scroll(0, static_cast<int>(dy), QRect(0, 0, kMarginWidth, static_cast<int>(textH)));
            // The caret's inverted pixels moved with the text; clean where they went.
            if (!caret.isEmpty())
                FClient->update(caret.translated(static_cast<int>(dx), static_cast<int>(dy)));
        }
    }
    // Comes last, so that whoever is told sees the new position and updated bars.
    if (newTop != oldTop)
        DoTopLineChanged(newTop);
}

void TOvcBaseViewer::SetTopLine(TLineIndex line)
{
    if (line == TopLine)
        return;
    const std::int64_t delta = static_cast<std::int64_t>(line) - TopLine;
    ScrollBy(0, static_cast<TLineIndex>(Clamp64(delta, -MaxLongInt, MaxLongInt)));
}

void TOvcBaseViewer::UpdateVertRange()
{
    MaxTop = std::max<TLineIndex>(0, LineCount - VisibleRows);
    // Keeps the bar's range below 16384. A MaxTop of 100000 gives a divisor of 100000 / 16384 + 1
    // = 7 and a range of 14285; up to 16383 the divisor is 1 and bar positions equal lines.
    ScrollDivisor = MaxTop / 16384 + 1;
    ScrollRange = MaxTop / ScrollDivisor;
    // The fields above are set even without a bar, since ScrollBy clamps against MaxTop.
    if (!HasVertBar || !HandleAllocated())
        return;
    FInScrollBarUpdate = true;
    const bool wasShown = FVertBar->maximum() > FVertBar->minimum();
    FVertBar->setRange(0, ScrollRange);
    FVertBar->setSingleStep(1);
    // Scaled like the range, but at least 1: 5 rows with a divisor of 7 would give a page step of
    // 0.
    FVertBar->setPageStep(std::max(1, VisibleRows / ScrollDivisor));
    FInScrollBarUpdate = false;
    // The children are laid out again only when the range changes between empty and not empty.
    if (wasShown != (ScrollRange > 0))
        LayoutChildren();
}

void TOvcBaseViewer::UpdateVertPos()
{
    if (!HasVertBar || !HandleAllocated())
        return;
    FInScrollBarUpdate = true;
    const int pos = TopLine / ScrollDivisor;
    FVertBar->setValue(pos);
    // Qt takes the slider position as the new value once an action signal returns, so setting the
    // value alone would not undo the bar's own step.
    FVertBar->setSliderPosition(pos);
    FInScrollBarUpdate = false;
}

void TOvcBaseViewer::UpdateHorzRange()
{
    if (!HasHorzBar || !HandleAllocated())
        return;
    FInScrollBarUpdate = true;
    const bool wasShown = FHorzBar->maximum() > FHorzBar->minimum();
    FHorzBar->setRange(0, LineCount != 0 ? MaxLeftCol : 0);
    FHorzBar->setSingleStep(1);
    FHorzBar->setPageStep(10);
    FInScrollBarUpdate = false;
    if (wasShown != (LineCount != 0))
        LayoutChildren();
}

void TOvcBaseViewer::UpdateHorzPos()
{
    if (!HasHorzBar || !HandleAllocated())
        return;
    FInScrollBarUpdate = true;
    FHorzBar->setValue(LeftCol);
    FHorzBar->setSliderPosition(LeftCol);
    FInScrollBarUpdate = false;
}

// Turns the bar's steps into line and page moves of the view. While the thumb is held the bar
// keeps its own position; VertThumbReleased applies the drag at its end.
void TOvcBaseViewer::VertScrollAction(int action)
{
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: ScrollVert(-1); break;
    case QAbstractSlider::SliderSingleStepAdd: ScrollVert(1); break;
    case QAbstractSlider::SliderPageStepSub: ScrollVert(-VisibleRows); break;
    case QAbstractSlider::SliderPageStepAdd: ScrollVert(VisibleRows); break;
    default: break;  // thumb tracking, top and bottom move nothing
    }
    // The bar applies the action to itself after this signal; it must show the model instead.
    if (!FVertBar->isSliderDown())
        UpdateVertPos();
}

void TOvcBaseViewer::VertThumbReleased(int position)
{
    std::int64_t newTop;
    if (position <= 0) {
        newTop = 0;
    } else if (position >= ScrollRange) {
        // ClampLine runs before MaxTop is read, since it can lower the line count and with it the
        // end of the range.
        const TLineIndex x = ClampLine(LineCount);
        newTop = x > VisibleRows ? MaxTop : 0;
    } else {
        const TLineIndex oldCount = LineCount;
        const TLineIndex oldRange = ScrollRange;
        ClampLine(LineCount);
        // If clamping changed the count, the position still refers to the old range and is
        // rescaled. Position 500 of an old range of 1000 becomes 100 in a new range of 200, then
        // is multiplied by the new divisor.
        if (LineCount != oldCount)
            newTop = oldRange > 0 ? (static_cast<std::int64_t>(position) * ScrollRange / oldRange) * ScrollDivisor : 0;
        else
            newTop = ClampLine(
                static_cast<TLineIndex>(Clamp64(static_cast<std::int64_t>(position) * ScrollDivisor, 0, MaxLongInt)));
    }
    SetTopLine(ClampLine(static_cast<TLineIndex>(Clamp64(newTop, 0, MaxLongInt))));
    // Needed even when SetTopLine finds nothing to change, because the thumb may rest away from
    // the position that matches TopLine.
    UpdateVertPos();
}

void TOvcBaseViewer::HorzScrollAction(int action)
{
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: ScrollHorz(-1); break;
    case QAbstractSlider::SliderSingleStepAdd: ScrollHorz(1); break;
    case QAbstractSlider::SliderPageStepSub: ScrollHorz(-10); break;
    case QAbstractSlider::SliderPageStepAdd: ScrollHorz(10); break;
    default: break;
    }
    if (!FHorzBar->isSliderDown())
        UpdateHorzPos();
}

void TOvcBaseViewer::HorzThumbReleased(int position)
{
    position = std::clamp<int>(position, 0, MaxLeftCol);
    // LeftCol is set here without ScrollBy, so the repaint and the bar update have to follow here
    // as well.
    if (position != LeftCol) {
        LeftCol = static_cast<TColIndex>(position);
        FClient->update();
    }
    UpdateHorzPos();
}

// The wheel scrolls the view by the desktop's step and leaves the caret where it is.
void TOvcBaseViewer::wheelEvent(QWheelEvent* e)
{
    const QPoint delta = e->angleDelta();
    const bool horizontal = delta.x() != 0 && delta.y() == 0;
    // Each axis keeps its own remainder, so that small deltas of one do not count towards the
    // other.
    int& remainder = horizontal ? FHorzWheelRemainder : FWheelRemainder;
    remainder += horizontal ? delta.x() : delta.y();
    // A notch is 120 units. Three events of 50 add up to 150, which gives one notch and leaves 30
    // for the next event.
    const int notches = remainder / 120;
    remainder -= notches * 120;
    if (notches == 0) {
        e->accept();
        return;
    }
    // Qt reports a turn away from the user as positive, which has to lower the line number, hence
    // the minus sign.
    const std::int64_t lines = -static_cast<std::int64_t>(notches) * QApplication::wheelScrollLines();
    RunGuarded([&] {
        if (horizontal || (e->modifiers() & Qt::ShiftModifier))
            ScrollHorz(static_cast<int>(Clamp64(lines, -kMaxLeftCol, kMaxLeftCol)));
        else
            ScrollVert(static_cast<TLineIndex>(Clamp64(lines, -MaxLongInt, MaxLongInt)));
    });
    e->accept();
}
