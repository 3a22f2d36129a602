// Where the find dialog goes beside the main window, and that opening it there keeps it off the
// window while a second opening leaves it where it is.
#include "FindDialog.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>

#include <gtest/gtest.h>

namespace {

TEST(FindDialogPlace, RightElseLeftElseBelowElseTheScreensCorner)
{
    const QRect screen(0, 0, 1280, 1024);
    const QSize dialog(350, 150);
    struct TRow {
        const char* name;
        QRect frame;
        QPoint expected;
    };
    // Each row fails the tests before the one it names. In "one pixel short" the frame's last
    // column is 930, and 930 + 350 = 1280 passes the screen's last column 1279, so the dialog goes
    // to 400 - 350 = 50.
    const TRow rows[] = {
        {"room on the right", {100, 200, 600, 400}, {700, 200}},
        {"just room on the right", {0, 200, 930, 400}, {930, 200}},
        {"one pixel short on the right: left", {400, 200, 531, 400}, {50, 200}},
        {"no room on the right: left", {500, 300, 700, 400}, {150, 300}},
        {"just room on the left", {350, 0, 931, 400}, {0, 0}},
        {"room on neither side: below", {100, 50, 1000, 600}, {100, 650}},
        {"below, kept on the screen", {-100, 50, 1300, 600}, {0, 650}},
        {"beside, kept on the screen", {100, 950, 600, 74}, {700, 874}},
        {"frame partly off the screen", {-100, -40, 700, 300}, {600, 0}},
        {"no room anywhere: the screen's corner", {0, 0, 1280, 1000}, {930, 874}},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.name);
        const QPoint at = PlaceBesideFrame(row.frame, dialog, screen);
        EXPECT_EQ(at, row.expected);
        // Holds for these rows because the dialog is smaller than the screen.
        EXPECT_TRUE(screen.contains(QRect(at, dialog))) << at.x() << "," << at.y();
    }
    // A screen that does not start at 0 (a second monitor, a panel on the left).
    EXPECT_EQ(PlaceBesideFrame({1380, 100, 500, 400}, dialog, {1280, 0, 1920, 1080}), QPoint(1880, 100));
    // The frame ends at the screen's last column, 3199, so the left side is taken: 2500 - 350 =
    // 2150, still at or beyond the screen's start at 1280.
    EXPECT_EQ(PlaceBesideFrame({2500, 100, 700, 400}, dialog, {1280, 0, 1920, 1080}), QPoint(2150, 100));
}

TEST(FindDialogPlace, OpensBesideItsOwnerAndStaysWhereTheUserPutIt)
{
    QMainWindow owner;
    const QRect screen = owner.screen()->availableGeometry();
    // A third of the screen near its top-left corner leaves the right side free, which the
    // comparison of left and right edges below relies on.
    owner.setGeometry(screen.left() + 10, screen.top() + 10, screen.width() / 3, screen.height() / 3);
    owner.show();
    TFindDialog dialog(&owner);
    dialog.Execute();
    ASSERT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.frameGeometry().intersects(owner.frameGeometry()));
    EXPECT_GE(dialog.frameGeometry().left(), owner.frameGeometry().right());
    EXPECT_TRUE(screen.contains(dialog.frameGeometry()));

    // The owner has not moved, so placing the dialog again would undo this small shift and show up
    // in the last check.
    const QPoint moved = dialog.pos() + QPoint(5, 7);
    dialog.move(moved);
    dialog.Execute();
    EXPECT_EQ(dialog.pos(), moved);
}

}  // namespace
