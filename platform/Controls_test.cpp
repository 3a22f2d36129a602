/*
 * Tests three widgets on their own: which page changes TPageControl reports, how TStatusBar builds
 * its panels from a layout string, and the fixed look of TExplorerButton.
 */
#include "ExplorerButton.h"
#include "PageControl.h"
#include "StatusBar.h"

#include <QLabel>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

TEST(PageControl, ChangeRunsForTheUsersClicksOnly)
{
    TPageControl pages;
    int changes = 0;
    QObject::connect(&pages, &TPageControl::Change, [&] { ++changes; });
    pages.AddPage(new QWidget, QStringLiteral("&Search"));
    pages.AddPage(new QWidget, QStringLiteral("a.txt"));
    pages.AddPage(new QWidget, QStringLiteral("b.txt"));
    pages.SetActivePageIndex(2);
    // From page 1 the first step leads to 2 and the second wraps round to 0.
    pages.setCurrentIndex(1);
    pages.SelectNextPage();
    EXPECT_EQ(pages.ActivePageIndex(), 2);
    pages.SelectNextPage();
    EXPECT_EQ(pages.ActivePageIndex(), 0);  // after the last page the first follows
    // Removes the active page, so the control must pick another one, and that too must not count
    // as a change.
    pages.RemovePage(0);
    EXPECT_EQ(changes, 0);

    pages.resize(400, 300);
    pages.show();
    // The tab rectangles used for the click need a window that is shown and laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pages));
    // Clicking the active tab would change nothing, so the other of the two remaining pages is
    // chosen.
    const int target = pages.ActivePageIndex() == 0 ? 1 : 0;
    QTest::mouseClick(pages.tabBar(), Qt::LeftButton, {}, pages.tabBar()->tabRect(target).center());
    EXPECT_EQ(pages.ActivePageIndex(), target);
    EXPECT_EQ(changes, 1);
}

TEST(StatusBar, PanelsFollowTheLayoutProperty)
{
    TStatusBar bar;
    bar.setProperty("panelLayout", QStringLiteral("100 center;70 center;50 left"));
    ASSERT_EQ(bar.PanelCount(), 3);
    EXPECT_EQ(bar.PanelWidth(0), 100);
    EXPECT_EQ(bar.PanelWidth(1), 70);
    EXPECT_EQ(bar.PanelWidth(2), 50);
    EXPECT_EQ(bar.Panel(0)->width(), 100);
    // Tested as a mask, since the alignment may carry a vertical flag as well.
    EXPECT_TRUE(bar.Panel(0)->alignment() & Qt::AlignHCenter);
    EXPECT_TRUE(bar.Panel(2)->alignment() & Qt::AlignLeft);
    bar.SetPanelText(2, QStringLiteral("/tmp/a.txt"));
    EXPECT_EQ(bar.PanelText(2), QStringLiteral("/tmp/a.txt"));
    // There are only panels 0 to 2: writing to index 7 does nothing, and reading it gives an empty
    // text.
    bar.SetPanelText(7, QStringLiteral("ignored"));
    EXPECT_EQ(bar.PanelText(7), QString());
}

TEST(ExplorerButton, IsFlatAndIconOnly)
{
    TExplorerButton button;
    EXPECT_TRUE(button.autoRaise());
    EXPECT_EQ(button.toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_EQ(button.focusPolicy(), Qt::NoFocus);
}
