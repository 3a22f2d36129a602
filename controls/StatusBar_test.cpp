/*
 * Sets a three-panel layout through the Qt property, as a form loader would, and checks widths,
 * alignments and texts, including an index outside the layout.
 */
#include "StatusBar.h"

#include <QLabel>

#include <gtest/gtest.h>

TEST(StatusBar, PanelsFollowTheLayoutProperty)
{
    TStatusBar bar;
    bar.setProperty("panelLayout", QStringLiteral("100 center;70 center;50 left"));
    ASSERT_EQ(bar.PanelCount(), 3);
    EXPECT_EQ(bar.PanelWidth(0), 100);
    EXPECT_EQ(bar.PanelWidth(1), 70);
    EXPECT_EQ(bar.PanelWidth(2), 50);
    // A fixed width applies at once, so the label can be measured without showing the bar.
    EXPECT_EQ(bar.Panel(0)->width(), 100);
    EXPECT_TRUE(bar.Panel(0)->alignment() & Qt::AlignHCenter);
    EXPECT_TRUE(bar.Panel(2)->alignment() & Qt::AlignLeft);
    bar.SetPanelText(2, QStringLiteral("/tmp/a.txt"));
    EXPECT_EQ(bar.PanelText(2), QStringLiteral("/tmp/a.txt"));
    bar.SetPanelText(7, QStringLiteral("ignored"));
    EXPECT_EQ(bar.PanelText(7), QString());
}
