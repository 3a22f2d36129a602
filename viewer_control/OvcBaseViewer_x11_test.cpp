// The viewer with real X events: keys and the mouse come from the X server through xdotool, so
// they arrive as the desktop delivers them (shifted symbols for Shift+digits, pointer grabs).
#include "MemoryViewer_test.h"
#include "ViewerTestForm_test.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QProcess>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Waits for xdotool to end, but not for the events to reach the viewer, so callers wait for the
// effect with qWaitFor. A failed ASSERT leaves this helper alone; the calling test is marked as
// failed and runs on.
void XDo(const QStringList& args)
{
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), args), 0) << args.join(' ').toStdString();
}

std::vector<std::string> Lines(int count)
{
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i)
        lines.push_back("line " + std::to_string(i) + " of the text");
    return lines;
}

QPoint Global(TMemoryViewer& v, TLineIndex line, int col)
{
    return v.ClientWidget()->mapToGlobal(QPoint(16 + col * v.GetCharWidth() + v.GetCharWidth() / 2,
                                                (line - v.GetTopLine()) * v.GetRowHeight() + v.GetRowHeight() / 2));
}

// Each test gets its own form with 200 lines, and it starts with an active window and the focus in
// the viewer, because the X server sends keys to the focused window.
class X11Viewer : public testing::Test {
protected:
    void SetUp() override
    {
        form_.Load(Lines(200));
        // A window manager that has just started may not give the focus to the first window at
        // once; ask it through the X server until it does.
        QWidget& window = form_.Form();
        // Each of the five rounds waits up to two seconds for the activation and asks again when
        // it does not come. The ASSERT after the loop decides whether it worked.
        for (int attempt = 0; attempt < 5 && !QTest::qWaitForWindowActive(&window, 2000); ++attempt) {
            window.raise();
            window.activateWindow();
            QProcess::execute(QStringLiteral("xdotool"), {"windowactivate", QString::number(window.winId())});
        }
        ASSERT_TRUE(window.isActiveWindow());
        form_.Viewer().setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return form_.Viewer().GetHasFocus(); }));
    }
    TViewerTestForm form_;
};

}  // namespace

TEST_F(X11Viewer, ShiftCtrlDigitSetsAMarkerAndCtrlDigitReturns)
{
    TMemoryViewer& v = form_.Viewer();
    struct TKeyLog : QObject {
        std::vector<int> keys;
        bool eventFilter(QObject*, QEvent* e) override
        {
            // Only records the key and returns false, so the viewer still gets the event and can
            // act on it.
            if (e->type() == QEvent::KeyPress)
                keys.push_back(static_cast<QKeyEvent*>(e)->key());
            return false;
        }
    } log;
    v.installEventFilter(&log);
    v.SetCaretPosition(12, 4, false);
    XDo({"key", "--clearmodifiers", "ctrl+shift+5"});
    // The key travels through the X server and the event loop, so the marker is awaited and not
    // checked at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return v.GetMarker(5).Line == 12; }));
    EXPECT_EQ(v.GetMarker(5), (TViewerPos{12, 4}));
    // The key came as the shifted symbol, as a real keyboard gives it.
    EXPECT_NE(std::find(log.keys.begin(), log.keys.end(), Qt::Key_Percent), log.keys.end());
    v.removeEventFilter(&log);
    XDo({"key", "--clearmodifiers", "ctrl+shift+0"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return v.GetMarker(0).Line == 12; }));
    XDo({"key", "--clearmodifiers", "Down", "Down", "Down", "End"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return v.CaretPos.Line == 15 && v.CaretPos.Column > 4; }));
    XDo({"key", "--clearmodifiers", "ctrl+5"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return v.CaretPos == TViewerPos{12, 4}; }));
    XDo({"key", "--clearmodifiers", "shift+Right", "shift+Right"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return v.SelEnd == TViewerPos{12, 6}; }));
    EXPECT_EQ(v.SelStart, (TViewerPos{12, 4}));
}

TEST_F(X11Viewer, DragPastTheBottomKeepsScrollingWhileTheButtonIsHeld)
{
    TMemoryViewer& v = form_.Viewer();
    const QPoint start = Global(v, 2, 3);
    XDo({"mousemove", QString::number(start.x()), QString::number(start.y())});
    XDo({"mousedown", "1"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return v.CaretPos == TViewerPos{2, 3}; }));
    // The start is a screen position, so the client's left edge is subtracted before mapping back.
    // The pointer keeps its x and ends 30 pixels below the client.
    const QPoint below = v.ClientWidget()->mapToGlobal(
        QPoint(start.x() - v.ClientWidget()->mapToGlobal(QPoint()).x(), v.ClientWidget()->height() + 30));
    XDo({"mousemove", QString::number(below.x()), QString::number(below.y())});
    // The pointer stands still below the window; the view goes on scrolling.
    EXPECT_TRUE(QTest::qWaitFor([&] { return v.GetTopLine() >= 10; }, 20000));
    XDo({"mouseup", "1"});
    // The release must have been handled before the top line is noted; otherwise a last scroll
    // step could still change it and the check for standing still would fail.
    ASSERT_TRUE(QTest::qWaitFor([] { return !(QGuiApplication::mouseButtons() & Qt::LeftButton); }));
    QApplication::processEvents();
    const TLineIndex top = v.GetTopLine();
    QTest::qWait(200);
    EXPECT_EQ(v.GetTopLine(), top);  // released: it stops
    EXPECT_EQ(v.SelStart, (TViewerPos{2, 3}));
    EXPECT_EQ(v.SelEnd.Line, v.CaretPos.Line);
    EXPECT_GT(v.CaretPos.Line, 20);
}

TEST_F(X11Viewer, WheelScrollsTheViewAndLeavesTheCaret)
{
    TMemoryViewer& v = form_.Viewer();
    const QPoint p = Global(v, 5, 5);
    XDo({"mousemove", QString::number(p.x()), QString::number(p.y())});
    // X reports the wheel as mouse buttons, and button 5 is one notch down.
    XDo({"click", "5"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return v.GetTopLine() == QApplication::wheelScrollLines(); }));
    EXPECT_EQ(v.CaretPos, (TViewerPos{0, 0}));
}

TEST_F(X11Viewer, DraggingTheThumbMovesTheViewOnlyWhenReleased)
{
    TMemoryViewer& v = form_.Viewer();
    // With this many lines one bar step stands for several lines, so the position of the bar and
    // the top line can be told apart.
    form_.Load(Lines(100000));
    QScrollBar* bar = v.VertScrollBar();
    ASSERT_TRUE(bar->isVisible());
    // The style alone knows where the thumb is drawn. The option is filled in by hand from the
    // bar's state, because the bar's own method for this is protected.
    QStyleOptionSlider opt;
    opt.initFrom(bar);
    opt.orientation = Qt::Vertical;
    opt.minimum = bar->minimum();
    opt.maximum = bar->maximum();
    opt.sliderPosition = bar->sliderPosition();
    opt.sliderValue = bar->value();
    opt.singleStep = bar->singleStep();
    opt.pageStep = bar->pageStep();
    opt.subControls = QStyle::SC_All;
    const QRect thumb = bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, bar);
    ASSERT_FALSE(thumb.isEmpty());
    const QPoint from = bar->mapToGlobal(thumb.center());
    XDo({"mousemove", QString::number(from.x()), QString::number(from.y())});
    XDo({"mousedown", "1"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->isSliderDown(); }));
    XDo({"mousemove", QString::number(from.x()), QString::number(from.y() + bar->height() / 3)});
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->sliderPosition() > 0; }));
    EXPECT_EQ(v.GetTopLine(), 0);  // tracking does not move the view
    XDo({"mouseup", "1"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return v.GetTopLine() > 0; }));
    // After the release the top line is a whole multiple of the divisor, and the bar rests on
    // exactly that multiple.
    EXPECT_EQ(bar->value(), v.GetTopLine() / v.GetScrollDivisor());
    EXPECT_EQ(v.GetTopLine() % v.GetScrollDivisor(), 0);
    EXPECT_EQ(v.CaretPos, (TViewerPos{0, 0}));
}
