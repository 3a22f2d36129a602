/*
 * Makes page changes through the program's methods, which must stay silent, then one real click,
 * which must signal once.
 */
#include "PageControl.h"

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
    pages.setCurrentIndex(1);
    pages.SelectNextPage();
    EXPECT_EQ(pages.ActivePageIndex(), 2);
    pages.SelectNextPage();
    EXPECT_EQ(pages.ActivePageIndex(), 0);  // after the last page the first follows
    // Removes the active page, so the current page changes without the user.
    pages.RemovePage(0);
    EXPECT_EQ(changes, 0);

    pages.resize(400, 300);
    pages.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pages));
    // Picks a tab that is not active, since clicking the active one changes nothing.
    const int target = pages.ActivePageIndex() == 0 ? 1 : 0;
    QTest::mouseClick(pages.tabBar(), Qt::LeftButton, {}, pages.tabBar()->tabRect(target).center());
    EXPECT_EQ(pages.ActivePageIndex(), target);
    EXPECT_EQ(changes, 1);
}
