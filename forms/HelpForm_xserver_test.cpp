// The help window on a real X server with a window manager, which puts a frame around it: the
// stored position is the frame's, and a window shown again comes back exactly where it was
// closed instead of creeping by the height of its title bar.
#include "HelpForm.h"

#include "RegIniFile.h"
#include "ScopedConfigHome.h"
#include "Settings.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// Waits until the window manager has framed the mapped window with its frame at `frame`; the
// frame's position at the end of the wait otherwise.
QPoint FramedPosition(QWidget& window, QPoint frame)
{
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    (void)QTest::qWaitFor([&] { return window.geometry().topLeft() != window.pos() && window.pos() == frame; });
    return window.pos();
}

}  // namespace

TEST(HelpFormOnX, ComesBackWhereItWasClosed)
{
    TScopedConfigHome config;
    const QString config_section = QStringLiteral("Config");
    QPoint first;
    {
        THelpForm form;
        form.show();
        first = FramedPosition(form, QPoint(10, 10));
        EXPECT_EQ(first, QPoint(10, 10));  // no stored position: the frame at (10, 10)
        EXPECT_GT(form.geometry().top(), first.y());
        form.move(200, 150);
        EXPECT_TRUE(QTest::qWaitFor([&] { return form.pos() == QPoint(200, 150); }));
        form.close();
    }
    const TRegIniFile ini(SettingsKey());
    EXPECT_EQ(ini.ReadInteger(config_section, QStringLiteral("HelpLeft"), 0), 200);
    EXPECT_EQ(ini.ReadInteger(config_section, QStringLiteral("HelpTop"), 0), 150);

    THelpForm again;
    for (int showing = 0; showing < 3; ++showing) {
        SCOPED_TRACE(showing);
        again.show();
        EXPECT_EQ(FramedPosition(again, QPoint(200, 150)), QPoint(200, 150));
        again.close();
        QCoreApplication::processEvents();
    }
}
