// Construction, metrics, the scroll model, painting and the services for descendants.
#include "MemoryViewer_test.h"
#include "ViewerTestForm_test.h"

#include "MessageBox.h"
#include "OvcExceptions.h"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Each line ends in its own index, so two rows of the text never look alike and a picture that is
// off by one row differs. A count of 0 gives an empty text.
std::vector<std::string> NumberedLines(int count, const std::string& prefix = "line ")
{
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i)
        lines.push_back(prefix + std::to_string(i));
    return lines;
}

// Solid colours so that pixels can be told apart.
const QColor kBack(255, 255, 255);
const QColor kMargin(200, 200, 200);
const QColor kHiBack(0, 0, 255);
const QColor kHiText(255, 255, 0);

// Replaces the desktop's default colours. The viewer then has RepaintScrolls off and scrolls by
// moving pixels, so tests of that path must call this first, and the exact colours let a test
// count background, margin and highlight pixels.
void UseSolidColours(TMemoryViewer& v)
{
    v.SetColor(kBack);
    v.SetMarginColor(kMargin);
    TOvcColors hi(kHiBack, kHiText);
    v.SetHighlightColors(hi);
}

// What the window shows now, from the backing store (grab() would paint afresh).
QImage ShownClient(TMemoryViewer& v)
{
    // grabWindow takes coordinates relative to the window whose id it gets, so the client's origin
    // is first mapped into its top-level window. The fixed RGB32 format lets two grabs be compared
    // with ==.
    QWidget* client = v.ClientWidget();
    const QPoint at = client->mapTo(client->window(), QPoint(0, 0));
    return client->screen()
        ->grabWindow(client->window()->winId(), at.x(), at.y(), client->width(), client->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// Renders the client anew into an image, so it shows what the paint code produces and not what
// scrolling left on the screen. Taking the focus away has a lasting effect: a test that needs the
// caret afterwards has to set the focus again.
QImage GrabClient(TMemoryViewer& v)
{
    v.clearFocus();  // no caret in the picture
    QApplication::processEvents();
    return v.ClientWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Counts exact matches only, so the blended edge pixels of smoothed glyphs count for neither text
// nor background. The area is clipped to the image first: a rectangle that reaches past the edge
// is fine, and one wholly outside gives 0.
int CountColour(const QImage& image, const QRect& area, const QColor& colour)
{
    int n = 0;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (image.pixelColor(x, y) == colour)
                ++n;
    return n;
}

}  // namespace

// A marker line of -1 means that the marker is not set; the later tests use the same value to
// check that a marker is gone.
TEST(BaseViewer, StartsEmptyWithDefaults)
{
    TViewerTestForm form;
    TMemoryViewer& v = form.Viewer();
    EXPECT_EQ(v.GetLineCount(), 0);
    EXPECT_TRUE(v.ExpandTabs());
    EXPECT_EQ(v.TabSize(), 8);
    EXPECT_TRUE(v.ShowBookmarks());
    EXPECT_TRUE(v.ShowCaret());
    EXPECT_EQ(v.ScrollBars(), TScrollStyle::ssBoth);
    EXPECT_EQ(v.focusPolicy(), Qt::StrongFocus);
    for (int n = 0; n < 10; ++n)
        EXPECT_EQ(v.GetMarker(n).Line, -1);
    // The default colours are the desktop's: every scroll repaints.
    EXPECT_TRUE(v.RepaintScrolls);
}

// Showing the window reports the failure once through the message box hook, while a direct
// HandleNeeded throws to its caller and adds no second box. The hook refers to the local list, so
// it is removed before the function ends, but after the inner block has destroyed the window.
TEST(BaseViewer, WindowWithoutControllerReportsNoControllerAssigned)
{
    std::vector<QString> shown;
    SetMessageBoxHook([&](const TMessageBoxRequest& r) {
        shown.push_back(r.text);
        return TMsgResult::Ok;
    });
    {
        QWidget lonely;
        auto* v = new TMemoryViewer(&lonely);
        lonely.show();
        QApplication::processEvents();
        EXPECT_FALSE(v->HandleAllocated());
        EXPECT_THROW(v->HandleNeeded(), ENoControllerAssigned);
    }
    SetMessageBoxHook({});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], QStringLiteral("No Controller assigned"));
}

// A row is the font's height plus 2 pixels, and a column is the average advance of the 52 Latin
// letters, rounded down. The caret has to follow the same cell size, or it would not cover the
// character it stands on.
TEST(BaseViewer, MetricsFollowTheFont)
{
    TViewerTestForm form;
    TMemoryViewer& v = form.Viewer();
    const QFontMetrics fm(v.FixedFont().Font());
    EXPECT_EQ(v.GetRowHeight(), std::max(fm.height() + 2, 12));
    EXPECT_EQ(v.GetCharWidth(),
              fm.horizontalAdvance(QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ")) / 52);
    EXPECT_EQ(v.GetVisibleRows(), 20);
    EXPECT_EQ(v.GetVisibleCols(), 40);
    EXPECT_EQ(v.SingleCaret->Height(), v.GetRowHeight());
    EXPECT_EQ(v.SingleCaret->WidthBasis(), v.GetCharWidth());

    // A tiny font still gets rows of 12 pixels.
    QFont tiny(QStringLiteral("DejaVu Sans Mono"));
    tiny.setPixelSize(6);
    // The tiny font must really fall below the minimum here; otherwise the check for 12 would pass
    // without testing the lower limit.
    ASSERT_LT(QFontMetrics(tiny).height() + 2, 12);
    v.SetFixedFont(tiny);
    EXPECT_EQ(v.GetRowHeight(), 12);
}

// Even in a window of one pixel the client keeps room for one cell, so the visible row and column
// counts stay at 1 and never reach 0.
TEST(BaseViewer, ClientNeverLosesItsLastRowAndColumn)
{
    TViewerTestForm form;
    TMemoryViewer& v = form.Viewer();
    v.resize(1, 1);
    QApplication::processEvents();
    EXPECT_GE(v.ClientWidget()->height(), v.GetRowHeight());
    EXPECT_GE(v.ClientWidget()->width(), v.GetCharWidth());
    EXPECT_EQ(v.GetVisibleRows(), 1);
    EXPECT_EQ(v.GetVisibleCols(), 1);
}

// A size of 0 leaves the previous value of 4 in place; it neither raises an error nor goes back to
// the default of 8.
TEST(BaseViewer, TabSizeZeroIsIgnored)
{
    TViewerTestForm form;
    form.Viewer().SetTabSize(4);
    form.Viewer().SetTabSize(0);
    EXPECT_EQ(form.Viewer().TabSize(), 4);
}

// One case of the scroll model for a view of 20 rows: maxTop is lineCount less 20 but not below 0,
// divisor is the number of lines per bar step, and range is maxTop divided by divisor, rounded
// down.
struct TScrollModelRow {
    const char* name;
    TLineIndex lineCount;
    TLineIndex maxTop;
    TLineIndex divisor;
    TLineIndex range;
};

TEST(BaseViewer, ScrollModelScalesLongTextsOntoTheBar)
{
    // The rows agree with a divisor of maxTop / 16384 + 1 in whole numbers. For a million lines,
    // 999980 / 16384 is 61, so the divisor is 62 and the range 999980 / 62 = 16128. The step from
    // 16383 to 16384 is where the divisor goes from 1 to 2 and the range halves to 8192.
    const TScrollModelRow rows[] = {
        {"empty", 0, 0, 1, 0},
        {"fits", 20, 0, 1, 0},
        {"one more than fits", 21, 1, 1, 1},
        {"thousand", 1000, 980, 1, 980},
        {"just over one step", 16404, 16384, 2, 8192},
        {"one below two steps", 16403, 16383, 1, 16383},
        {"million", 1000000, 999980, 62, 16128},
        {"MaxLongInt", MaxLongInt, MaxLongInt - 20, 131072, 16383},
    };
    TViewerTestForm form;
    TMemoryViewer& v = form.Viewer();
    // The rows of the table hold for 20 visible rows, so the count is asserted before the loop.
    // The loop then changes the line count alone and leaves the 30 loaded lines as they are.
    form.Load(NumberedLines(30));  // bars shown: 20 rows with the horizontal bar
    ASSERT_EQ(v.GetVisibleRows(), 20);
    for (const TScrollModelRow& row : rows) {
        SCOPED_TRACE(row.name);
        v.SetLineCount(row.lineCount);
        EXPECT_EQ(v.GetMaxTop(), row.maxTop);
        EXPECT_EQ(v.GetScrollDivisor(), row.divisor);
        EXPECT_EQ(v.GetScrollRange(), row.range);
        EXPECT_LE(v.GetScrollRange(), 16383);
        EXPECT_EQ(v.VertScrollBar()->maximum(), row.range);
        // A text that fits in the view has a range of 0 and hides the vertical bar.
        EXPECT_EQ(v.VertScrollBar()->isVisible(), row.range > 0);
    }
}

// The horizontal range is a fixed 512 columns as soon as there is a line, whatever the lines' real
// width, and 0 for an empty text, which hides the bar.
TEST(BaseViewer, HorizontalBarOnlyWithLines)
{
    TViewerTestForm form;
    TMemoryViewer& v = form.Viewer();
    EXPECT_FALSE(v.HorzScrollBar()->isVisible());
    form.Load(NumberedLines(3));
    EXPECT_TRUE(v.HorzScrollBar()->isVisible());
    EXPECT_EQ(v.HorzScrollBar()->maximum(), 512);
    v.SetLines({});
    QApplication::processEvents();
    EXPECT_EQ(v.HorzScrollBar()->maximum(), 0);
    EXPECT_FALSE(v.HorzScrollBar()->isVisible());
}

// With 100 lines and 20 rows the top line stays within 0 to 80, and the left column within 0 to
// 512. A scroll beyond a limit stops at it, and the event comes only when the top line really
// changes.
TEST(BaseViewer, ScrollByClampsAndReportsTheTopLine)
{
    TViewerTestForm form;
    TMemoryViewer& v = form.Viewer();
    form.Load(NumberedLines(100));
    std::vector<TLineIndex> reported;
    v.OnTopLineChanged = [&](TOvcBaseViewer*, TLineIndex line) { reported.push_back(line); };
    v.ScrollVert(10);
    EXPECT_EQ(v.GetTopLine(), 10);
    // The top line is 10 here, and 10 + MaxLongInt does not fit in 32 bits. The result has to be
    // the limit of 80, not a wrapped negative line.
    v.ScrollVert(MaxLongInt);
    EXPECT_EQ(v.GetTopLine(), 80);
    v.ScrollVert(1);  // no change: no event
    v.ScrollVert(-MaxLongInt);
    EXPECT_EQ(v.GetTopLine(), 0);
    EXPECT_EQ(reported, (std::vector<TLineIndex>{10, 80, 0}));
    v.ScrollHorz(600);
    EXPECT_EQ(v.GetLeftCol(), 512);
    EXPECT_EQ(v.HorzScrollBar()->value(), 512);
    v.ScrollHorz(-1000);
    EXPECT_EQ(v.GetLeftCol(), 0);
    v.SetTopLine(50);
    EXPECT_EQ(v.GetTopLine(), 50);
    EXPECT_EQ(v.VertScrollBar()->value(), 50);
}

// The model leads and the bar follows. Steps and pages are turned into scroll calls, while a
// change that the bar makes by itself is put back to the model's position.
TEST(BaseViewer, ScrollBarActionsMoveTheModelAndTheBarFollows)
{
    TViewerTestForm form;
    TMemoryViewer& v = form.Viewer();
    form.Load(NumberedLines(1000));
    QScrollBar* bar = v.VertScrollBar();
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(v.GetTopLine(), 1);
    // A page is the 20 visible rows, so the top line goes from 1 to 21; the page and the single
    // step back then return it to 0.
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(v.GetTopLine(), 21);
    bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(v.GetTopLine(), 0);
    // Top, bottom and a move by the bar's own wiring never leave the bar off the model.
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(v.GetTopLine(), 0);
    EXPECT_EQ(bar->value(), 0);
    bar->setValue(500);
    EXPECT_EQ(v.GetTopLine(), 0);
    EXPECT_EQ(bar->value(), 0);
    // The standard menu of a Qt scroll bar has entries that move the bar by themselves, so it is
    // turned off. Without tracking, the bar's value does not change while the thumb is being
    // dragged.
    EXPECT_EQ(bar->contextMenuPolicy(), Qt::NoContextMenu);
    EXPECT_FALSE(bar->hasTracking());
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(2, bar->height() - 5),
                           bar->mapToGlobal(QPoint(2, bar->height() - 5)));
    QApplication::sendEvent(bar, &menu);
    EXPECT_EQ(v.GetTopLine(), 0);
    EXPECT_EQ(bar->value(), 0);
    // The wheel over the bar scrolls the view, and the bar follows it.
    QWheelEvent wheel(QPointF(2, 20), bar->mapToGlobal(QPointF(2, 20)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(bar, &wheel);
    EXPECT_EQ(v.GetTopLine(), QApplication::wheelScrollLines());
    EXPECT_EQ(bar->value(), QApplication::wheelScrollLines());
    v.SetTopLine(0);

    QScrollBar* hbar = v.HorzScrollBar();
    hbar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(v.GetLeftCol(), 10);
    hbar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(v.GetLeftCol(), 9);
    // A released thumb sets the left column directly, since the horizontal bar has one step per
    // column; a page, by contrast, moved it by 10.
    v.HorzThumbReleased(300);
    EXPECT_EQ(v.GetLeftCol(), 300);
    EXPECT_EQ(hbar->value(), 300);
}

TEST(BaseViewer, ThumbReleaseKeepsItsPlace)
{
    TViewerTestForm form;
    TMemoryViewer& v = form.Viewer();
    form.Load(NumberedLines(1000000));
    ASSERT_EQ(v.GetScrollDivisor(), 62);
    v.VertThumbReleased(100);
    EXPECT_EQ(v.GetTopLine(), 6200);
    EXPECT_EQ(v.VertScrollBar()->value(), 100);
    v.VertThumbReleased(v.GetScrollRange());
    EXPECT_EQ(v.GetTopLine(), v.GetMaxTop());
    v.VertThumbReleased(0);
    EXPECT_EQ(v.GetTopLine(), 0);
    EXPECT_EQ(v.CaretPos, (TViewerPos{0, 0}));  // the caret stays
}

// The second argument of Load leaves the line count unknown, and the viewer then works with
// MaxLongInt. Releasing the thumb at the bottom makes it find the true count, and the view ends on
// the last 20 of the 5000 lines.
TEST(BaseViewer, ThumbAtTheBottomFindsAnUnknownCount)
{
    TViewerTestForm form;
    TMemoryViewer& v = form.Viewer();
    form.Load(NumberedLines(5000), false);
    ASSERT_EQ(v.GetLineCount(), MaxLongInt);
    v.VertThumbReleased(v.GetScrollRange());
    EXPECT_EQ(v.GetLineCount(), 5000);
    EXPECT_EQ(v.GetTopLine(), 5000 - 20);
}

// The thumb was released on a bar scaled for MaxLongInt lines, but its target lies far beyond the
// text, so the count drops to 100000 and the bar gets a new scale. The thumb has to keep its
// relative place on the new bar.
TEST(BaseViewer, ThumbInTheMiddleRescalesWhenTheCountDrops)
{
    TViewerTestForm form;
    TMemoryViewer& v = form.Viewer();
    form.Load(NumberedLines(100000), false);
    const TLineIndex oldRange = v.GetScrollRange();
    v.VertThumbReleased(oldRange / 2);
    ASSERT_EQ(v.GetLineCount(), 100000);
    const std::int64_t expected =
        (static_cast<std::int64_t>(oldRange / 2) * v.GetScrollRange() / oldRange) * v.GetScrollDivisor();
    EXPECT_EQ(v.GetTopLine(), expected);
}

TEST(BaseViewer, WheelScrollsByTheDesktopStepAndLeavesTheCaret)
{
    TViewerTestForm form;
    TMemoryViewer& v = form.Viewer();
    form.Load(NumberedLines(200));
    QWheelEvent down(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(v.ClientWidget(), &down);
    EXPECT_EQ(v.GetTopLine(), QApplication::wheelScrollLines());
    EXPECT_EQ(v.CaretPos, (TViewerPos{0, 0}));
    QWheelEvent half(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, 60), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(v.ClientWidget(), &half);
    EXPECT_EQ(v.GetTopLine(), QApplication::wheelScrollLines());
    QApplication::sendEvent(v.ClientWidget(), &half);
    EXPECT_EQ(v.GetTopLine(), 0);
}

// The number of GetLineText calls tells how many rows were painted, and two pictures of the window
// tell whether the moved pixels are right. The focus is taken away first so that a blinking caret
// cannot make the pictures differ.
TEST(BaseViewer, SolidColoursScrollPixelsAndPaintOneRow)
{
    TViewerTestForm form;
    TMemoryViewer& v = form.Viewer();
    UseSolidColours(v);
    EXPECT_FALSE(v.RepaintScrolls);
    form.Load(NumberedLines(200));
    v.clearFocus();
    QApplication::processEvents();
    // Reset after the pending events are handled, so that the paints caused by loading do not
    // count.
    v.getLineTextCalls = 0;
    v.ScrollVert(1);
    QApplication::processEvents();
    EXPECT_LE(v.getLineTextCalls, 3);  // the new row (and the caret's line) only
    v.getLineTextCalls = 0;
    v.ScrollVert(40);  // more than a screen: all rows
    QApplication::processEvents();
    EXPECT_GE(v.getLineTextCalls, 20);
    // The picture after pixel scrolling equals a fresh paint.
    const QImage beforeScroll = ShownClient(v);
    EXPECT_GT(CountColour(beforeScroll, beforeScroll.rect(), kMargin), 0);  // the window's real pixels
    v.ScrollVert(-1);
    QApplication::processEvents();
    const QImage afterScroll = ShownClient(v);
    ASSERT_FALSE(afterScroll.isNull());
    // Shows that the scroll reached the screen at all; without this, two equal pictures could also
    // mean that nothing had moved.
    EXPECT_NE(afterScroll, beforeScroll);
    v.ClientWidget()->repaint();
    EXPECT_EQ(afterScroll, ShownClient(v));
    // Sideways by one column as well, with a selection in view.
    v.SetSelection(41, 2, 43, 3, true);
    v.clearFocus();
    QApplication::processEvents();
    v.getLineTextCalls = 0;
    v.ScrollHorz(1);
    QApplication::processEvents();
    const QImage afterSideways = ShownClient(v);
    v.ClientWidget()->repaint();
    EXPECT_EQ(afterSideways, ShownClient(v));
}

TEST(BaseViewer, PaintsMarginTextSelectionAndEmptyStrips)
{
    TViewerTestForm form;
    TMemoryViewer& v = form.Viewer();
    UseSolidColours(v);
    form.Load({"abcdefghij", "", "x"});
    const int rh = v.GetRowHeight();
    const int cw = v.GetCharWidth();
    const int textRight = 16 + v.GetVisibleCols() * cw;
    v.SetSelection(0, 2, 2, 1, true);
    QImage img = GrabClient(v);
    // Margin in its colour.
    EXPECT_EQ(CountColour(img, QRect(0, 0, 16, rh * 3), kMargin), 16 * rh * 3);
    // Row 0: columns 0-1 normal, 2-9 selected, the rest of the row background.
    EXPECT_EQ(CountColour(img, QRect(16, 0, 2 * cw, rh), kHiBack), 0);
    // The glyphs cover part of the eight selected cells, so more than half of their area is asked
    // for and not all of it.
    EXPECT_GT(CountColour(img, QRect(16 + 2 * cw, 0, 8 * cw, rh), kHiBack), 8 * cw * rh / 2);
    EXPECT_GT(CountColour(img, QRect(16 + 2 * cw, 0, 8 * cw, rh), kHiText), 0);
    EXPECT_EQ(CountColour(img, QRect(16 + 10 * cw, 0, textRight - 16 - 10 * cw, rh), kBack),
              (textRight - 16 - 10 * cw) * rh);
    // The empty selected line 1 shows no highlight; line 2 only its one selected character.
    EXPECT_EQ(CountColour(img, QRect(16, rh, textRight - 16, rh), kHiBack), 0);
    EXPECT_GT(CountColour(img, QRect(16, 2 * rh, cw, rh), kHiBack), 0);
    // The rectangle is wider than what is left of the row; CountColour cuts it off at the image's
    // edge.
    EXPECT_EQ(CountColour(img, QRect(16 + cw, 2 * rh, textRight, rh), kHiBack), 0);
    // Rows past the text and the strip right of the text area are empty.
    EXPECT_EQ(CountColour(img, QRect(16, 3 * rh, img.width() - 16, img.height() - 3 * rh), kBack),
              (img.width() - 16) * (img.height() - 3 * rh));
    // A selection that starts right of the view gives no highlight.
    v.SetSelection(0, 5, 0, 9, true);
    // The first visible column is now 12, past the selected columns 5 to 8 and past the end of the
    // ten-character line, so no highlighted pixel may be left.
    v.ScrollHorz(12);
    img = GrabClient(v);
    EXPECT_EQ(CountColour(img, img.rect(), kHiBack), 0);
}

TEST(BaseViewer, LowestMarkerOfALineShowsItsGlyph)
{
    TViewerTestForm form;
    TMemoryViewer& v = form.Viewer();
    UseSolidColours(v);
    form.Load(NumberedLines(5));
    const int rh = v.GetRowHeight();
    const QImage plain = GrabClient(v);
    v.SetMarker(7, 1, 0);
    v.SetMarker(3, 1, 2);
    QImage img = GrabClient(v);
    EXPECT_LT(CountColour(img, QRect(0, rh, 16, rh), kMargin), 16 * rh);  // a glyph is drawn
    EXPECT_EQ(img.copy(0, 0, 16, rh), plain.copy(0, 0, 16, rh));
    // The glyph of marker 3, not 7: remove 3 and the picture changes to 7's.
    const QImage with3 = img.copy(0, rh, 16, rh);
    // A line of -1 removes the marker. Marker 7 was hidden behind 3 and shows up now, so the glyph
    // changes and does not vanish.
    v.SetMarker(3, -1, -1);
    img = GrabClient(v);
    EXPECT_NE(img.copy(0, rh, 16, rh), with3);
    // Marker 7 is still set; turning bookmarks off hides its glyph and leaves a plain margin.
    v.SetShowBookmarks(false);
    img = GrabClient(v);
    EXPECT_EQ(CountColour(img, QRect(0, 0, 16, rh * 5), kMargin), 16 * rh * 5);
}

TEST(BaseViewer, TabsExpandOnScreenAndUnprintablesShowTheDefaultCharacter)
{
    TViewerTestForm form;
    TMemoryViewer& v = form.Viewer();
    UseSolidColours(v);
    // With a tab size of 8, the tab after the "a" in column 0 reaches to column 8, so it has to
    // look like seven spaces. The bytes of the third and fifth lines have to look like the full
    // stop of the fourth.
    form.Load({"a\tb", std::string("a") + std::string(7, ' ') + "b", "\x01", ".", "\x81"});
    const int rh = v.GetRowHeight();
    const QImage img = GrabClient(v);
    EXPECT_EQ(img.copy(16, 0, 200, rh), img.copy(16, rh, 200, rh));
    EXPECT_EQ(img.copy(16, 2 * rh, 200, rh), img.copy(16, 3 * rh, 200, rh));
    // A byte the code page leaves undefined shows as the default character too.
    EXPECT_EQ(img.copy(16, 4 * rh, 200, rh), img.copy(16, 3 * rh, 200, rh));
    // Without expansion the tab no longer fills the columns up to 8, so the first two rows must
    // differ.
    v.SetExpandTabs(false);
    const QImage raw = GrabClient(v);
    EXPECT_NE(raw.copy(16, 0, 200, rh), raw.copy(16, rh, 200, rh));
}

TEST(BaseViewer, CaretIsPaintedByTheControl)
{
    TViewerTestForm form;
    TMemoryViewer& v = form.Viewer();
    UseSolidColours(v);
    form.Load({"", "", ""});
    v.Caret()->SetBlinkTime(-1);  // always on, so the picture is certain
    v.setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(v.GetHasFocus());
    v.SetCaretPosition(1, 0, false);
    QApplication::processEvents();
    const QRect caret = v.SingleCaret->ShownRect();
    ASSERT_FALSE(caret.isEmpty());
    EXPECT_EQ(caret.topLeft(), QPoint(16, v.GetRowHeight()));
    // The client is grabbed directly, because GrabClient would take the focus away and the caret
    // with it.
    const QImage img = v.ClientWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(img.pixelColor(caret.topLeft()), QColor(0, 0, 0));  // white inverted
    v.clearFocus();
    QApplication::processEvents();
    EXPECT_TRUE(v.SingleCaret->ShownRect().isEmpty());
}

// A line that cannot be read must neither break off the paint nor bring up a box at each repaint.
// The viewer reports the first failure, stays silent for the same content even after good paints,
// and reports again once SetLines has brought new content.
TEST(BaseViewer, PaintErrorFinishesThePaintAndIsShownOnce)
{
    std::vector<QString> shown;
    SetMessageBoxHook([&](const TMessageBoxRequest& r) {
        shown.push_back(r.text);
        return TMsgResult::Ok;
    });
    {
        TViewerTestForm form;
        TMemoryViewer& v = form.Viewer();
        UseSolidColours(v);
        form.Load(NumberedLines(50));
        v.failFrom = 5;
        v.ClientWidget()->repaint();
        v.ClientWidget()->repaint();
        QApplication::processEvents();
        const QImage img = v.ClientWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QApplication::processEvents();
        const int rh = v.GetRowHeight();
        // Rows from the failing line on are cleared, the rows before it are painted.
        EXPECT_EQ(CountColour(img, QRect(16, 5 * rh, img.width() - 16, rh * 15), kBack), (img.width() - 16) * rh * 15);
        EXPECT_LT(CountColour(img, QRect(16, 0, img.width() - 16, rh), kBack), (img.width() - 16) * rh);
        // Good paints in between do not bring the box back for the same content...
        v.failFrom = -1;
        v.ClientWidget()->repaint();
        v.failFrom = 5;
        v.ClientWidget()->repaint();
        QApplication::processEvents();
        EXPECT_EQ(shown.size(), 1u);
        // ...new content does.
        v.SetLines(NumberedLines(50));
        v.ClientWidget()->repaint();
        QApplication::processEvents();
    }
    SetMessageBoxHook({});
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], QStringLiteral("line cannot be read"));
}

// SetLineCount alone changes the length and keeps the top line and the selection, while SetLines
// starts over: caret, selection, scroll positions and markers all go back to their initial state.
TEST(BaseViewer, ResetLineCountStartsOverAndSetLineCountKeepsTheView)
{
    TViewerTestForm form;
    TMemoryViewer& v = form.Viewer();
    form.Load(NumberedLines(500));
    v.SetCaretPosition(300, 3, false);
    v.SetSelection(300, 1, 301, 2, true);
    v.SetMarker(4, 300, 0);
    v.ScrollHorz(5);
    const TLineIndex top = v.GetTopLine();
    v.SetLineCount(400);
    EXPECT_EQ(v.GetTopLine(), top);
    EXPECT_EQ(v.SelEnd, (TViewerPos{301, 2}));
    EXPECT_EQ(v.GetMaxTop(), 380);
    v.SetLines(NumberedLines(10));
    EXPECT_EQ(v.CaretPos, (TViewerPos{0, 0}));
    EXPECT_EQ(v.SelStart, v.SelEnd);
    EXPECT_EQ(v.GetLeftCol(), 0);
    EXPECT_EQ(v.GetTopLine(), 0);
    EXPECT_EQ(v.GetMarker(4).Line, -1);
}

// Qt keeps override cursors on a stack, so two pushes would need two restores. The viewer puts up
// a single one however often it is asked, and a restore without a busy cursor does nothing.
TEST(BaseViewer, BusyCursorPairsWithItsRestore)
{
    TViewerTestForm form;
    TMemoryViewer& v = form.Viewer();
    v.SetBusyCursor(true);
    v.SetBusyCursor(true);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    v.SetBusyCursor(false);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    v.SetBusyCursor(false);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// Codes 2 to 5 have texts of their own, and 32 stands for a code that has none and shows its
// number instead. FAIL is reached when nothing was thrown.
TEST(BaseViewer, ViewerIOErrorsCarryTheirCodeAndMessage)
{
    const std::pair<int, const char*> rows[] = {
        {2, "Viewer: file not found"},         {3, "Viewer: path not found or invalid file name"},
        {4, "Viewer: too many open files"},    {5, "Viewer: file access denied"},
        {32, "Viewer triggered I/O error 32"},
    };
    for (const auto& [code, message] : rows) {
        SCOPED_TRACE(code);
        try {
            TOvcBaseViewer::RaiseViewerIOError(code);
            FAIL();
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.ErrorCode, code);
            EXPECT_STREQ(e.what(), message);
        }
    }
}

TEST(BaseViewer, ByteToHexWritesTwoUpperCaseDigits)
{
    // ByteToHex fills two characters and the third stays zero, which ends the string for the
    // comparison. The second value checks that a leading zero is kept.
    char out[3] = {};
    TOvcBaseViewer::ByteToHex(out, 0xAF);
    EXPECT_STREQ(out, "AF");
    TOvcBaseViewer::ByteToHex(out, 0x05);
    EXPECT_STREQ(out, "05");
}

TEST(BaseViewer, StatusReportArrivesAfterTheOperation)
{
    TViewerTestForm form;
    TMemoryViewer& v = form.Viewer();
    form.Load({"a\tb", "xyz"});
    // Handles the reports still waiting from the load before the handler is attached, so they
    // cannot be taken for the caret move's report.
    QApplication::processEvents();
    std::vector<std::pair<TLineIndex, int>> reports;
    v.OnShowStatus = [&](TOvcBaseViewer*, TLineIndex line, int col) { reports.emplace_back(line, col); };
    v.SetCaretPosition(0, 2, false);
    EXPECT_TRUE(reports.empty());
    QApplication::processEvents();
    ASSERT_FALSE(reports.empty());
    // The caret stands at column 2 of the text, but the tab before it reaches to screen column 8,
    // and the screen column is what gets reported. The first report is compared without fixing how
    // many arrive.
    EXPECT_EQ(reports.front(), std::make_pair(TLineIndex{0}, 8));  // b stands at screen column 8
}

// A jump of 4096 rows of 16 pixels is 65536 pixels, which is 0 when cut to 16 bits: a pixel scroll
// by that amount would leave the old picture standing. At least one read per visible row shows
// that the view was repainted.
TEST(BaseViewer, JumpsOfManyRowsRepaintInsteadOfWrappingThePixelDelta)
{
    TViewerTestForm form;
    TMemoryViewer& v = form.Viewer();
    // Rows of 16 pixels where a font gives them, so that 4096 lines are 65536 pixels.
    for (int px = 8; px < 20 && v.GetRowHeight() != 16; ++px) {
        QFont f(QStringLiteral("DejaVu Sans Mono"));
        f.setPixelSize(px);
        v.SetFixedFont(f);
    }
    UseSolidColours(v);
    form.Load(NumberedLines(10000));
    v.clearFocus();
    QApplication::processEvents();
    v.getLineTextCalls = 0;
    v.ScrollVert(4096);
    QApplication::processEvents();
    EXPECT_GE(v.getLineTextCalls, v.GetVisibleRows());
    const QImage moved = ShownClient(v);
    v.ClientWidget()->repaint();
    EXPECT_EQ(moved, ShownClient(v));
}

// The last line is MaxLongInt - 1, so one step further, or a page added to the line, comes to
// MaxLongInt or more. Keys, mouse, scrolling and the thumb must stop at the end and not wrap to a
// negative line.
TEST(BaseViewer, TheLastPossibleLinesStayReachableWithoutWrapping)
{
    TViewerTestForm form;
    TMemoryViewer& v = form.Viewer();
    form.Load({"first", "second"});
    v.clampToCount = false;  // every line up to MaxLongInt - 1 exists (empty past the content)
    v.SetLineCount(MaxLongInt);
    v.SetCaretPosition(MaxLongInt - 1, 0, false);
    EXPECT_EQ(v.CaretPos.Line, MaxLongInt - 1);
    EXPECT_EQ(v.GetTopLine(), v.GetMaxTop());
    QTest::keyClick(&v, Qt::Key_Down);
    QTest::keyClick(&v, Qt::Key_PageDown);
    QTest::keyClick(&v, Qt::Key_PageDown, Qt::ControlModifier);
    QTest::keyClick(&v, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(v.CaretPos.Line, MaxLongInt - 1);
    EXPECT_EQ(v.GetTopLine(), MaxLongInt - v.GetVisibleRows());
    TViewerPos p;
    // The point lies 50 pixels below the client, where the plain sum of top line and row would
    // pass the last line; the result is held at that line.
    v.MousePosToLineCol(p, 50, v.ClientWidget()->height() + 50);
    EXPECT_EQ(p.Line, MaxLongInt - 1);
    v.ScrollVert(MaxLongInt);
    EXPECT_EQ(v.GetTopLine(), v.GetMaxTop());
    // One position before the end still maps to position * divisor. With 20 rows that is 16382 *
    // 131072 = 2147221504, which just fits in 32 bits.
    v.VertThumbReleased(v.GetScrollRange() - 1);
    EXPECT_EQ(v.GetTopLine(), static_cast<TLineIndex>((v.GetScrollRange() - 1) * v.GetScrollDivisor()));
    QTest::keyClick(&v, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(v.CaretPos, (TViewerPos{0, 0}));
    EXPECT_EQ(v.GetTopLine(), 0);
}

// The client takes the space that the bars and the border leave: the whole viewer without either,
// and one pixel less on each side with the single border. The settings are changed on a live
// window, which must keep its handle.
TEST(BaseViewer, BorderAndScrollBarSettingsLayTheWindowOutAgain)
{
    TViewerTestForm form;
    TMemoryViewer& v = form.Viewer();
    form.Load(NumberedLines(100));
    EXPECT_TRUE(v.VertScrollBar()->isVisible());
    EXPECT_TRUE(v.HorzScrollBar()->isVisible());
    v.SetScrollBars(TScrollStyle::ssVertical);
    EXPECT_TRUE(v.VertScrollBar()->isVisible());
    EXPECT_FALSE(v.HorzScrollBar()->isVisible());
    v.SetScrollBars(TScrollStyle::ssNone);
    EXPECT_FALSE(v.VertScrollBar()->isVisible());
    EXPECT_EQ(v.ClientWidget()->geometry(), v.rect());
    v.SetBorderStyle(TBorderStyle::bsSingle);
    EXPECT_EQ(v.ClientWidget()->geometry(), v.rect().adjusted(1, 1, -1, -1));
    EXPECT_TRUE(v.HandleAllocated());
    // Scrolling still works through the keys without bars.
    v.SetCaretPosition(60, 0, false);
    // The caret line is brought into view as the last visible row, which takes the smallest scroll
    // that shows it.
    EXPECT_EQ(v.GetTopLine(), 60 - v.GetVisibleRows() + 1);
}

// The form is created without being shown, so the lines and the caret are set while there is no
// handle. They must be kept, and the limits that depend on the window's size must be right once it
// appears.
TEST(BaseViewer, ContentGivenBeforeTheWindowExistsShowsOnceItDoes)
{
    TViewerTestForm form(20, 40, false);
    TMemoryViewer& v = form.Viewer();
    v.SetLines(NumberedLines(300));
    v.SetCaretPosition(250, 2, false);
    EXPECT_FALSE(v.HandleAllocated());
    form.Form().show();
    QApplication::processEvents();
    ASSERT_TRUE(v.HandleAllocated());
    EXPECT_EQ(v.GetLineCount(), 300);
    EXPECT_EQ(v.CaretPos, (TViewerPos{250, 2}));
    EXPECT_GT(v.GetVisibleRows(), 1);
    EXPECT_EQ(v.GetMaxTop(), 300 - v.GetVisibleRows());
    EXPECT_EQ(v.VertScrollBar()->maximum(), v.GetScrollRange());
    EXPECT_EQ(v.HorzScrollBar()->maximum(), 512);
}
