/*
 * Checks on a fresh button what its constructor sets, except the icon size.
 */
#include "ExplorerButton.h"

#include <gtest/gtest.h>

TEST(ExplorerButton, IsFlatAndIconOnly)
{
    TExplorerButton button;
    EXPECT_TRUE(button.autoRaise());
    EXPECT_EQ(button.toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_EQ(button.focusPolicy(), Qt::NoFocus);
}
