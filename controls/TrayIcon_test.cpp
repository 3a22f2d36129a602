/*
 * Runs the tray icon against a hook that first denies and then grants a tray, so the availability
 * answer does not depend on the desktop.
 */
#include "TrayIcon.h"

#include <QPixmap>

#include <gtest/gtest.h>

TEST(TrayIcon, AddsOnlyWhereThereIsATray)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::blue);
    TTrayIcon icon;
    SetTrayAvailableHook([] { return false; });
    EXPECT_FALSE(icon.Add(QIcon(pixmap), QStringLiteral("Orbelane File Viewer")));
    EXPECT_FALSE(icon.IsShown());

    SetTrayAvailableHook([] { return true; });
    EXPECT_TRUE(icon.Add(QIcon(pixmap), QStringLiteral("Orbelane File Viewer")));
    EXPECT_TRUE(icon.IsShown());
    EXPECT_EQ(icon.Tip(), QStringLiteral("Orbelane File Viewer"));
    EXPECT_TRUE(icon.Delete());
    EXPECT_FALSE(icon.IsShown());
    EXPECT_TRUE(icon.Delete());  // deleting twice is harmless
    // The hook is shared by the whole process; an empty one makes later callers ask the desktop
    // again.
    SetTrayAvailableHook({});
}
