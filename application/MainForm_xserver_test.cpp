// The main window on a real X server without a window manager, where a shown window may never
// be activated: the first-activation work must run all the same.
#include "MainForm.h"

#include "MessageBox.h"
#include "RegIniFile.h"
#include "ScopedConfigHome.h"
#include "Settings.h"

#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

TEST(MainFormOnX, ShownWindowDoesItsStartUpWorkOnce)
{
    TScopedConfigHome config;
    TRegIniFile(SettingsKey())
        .WriteString(QStringLiteral("Config"), QStringLiteral("InstalledVersion"), QStringLiteral("1.20"));
    SetMessageBoxHook([](const TMessageBoxRequest& request) {
        ADD_FAILURE() << request.text.toStdString();
        return TMsgResult::Ok;
    });
    QStringList opened;
    {
        TMainForm form;
        form.SetCommandLineFiles({QStringLiteral("/cwd/a.txt"), QStringLiteral("/cwd/b.txt")});
        form.SetOpenFileStep([&](const QString& name, std::uint16_t, std::uint16_t, std::uint16_t) { opened << name; });
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        EXPECT_TRUE(QTest::qWaitFor([&] { return opened.size() == 2; }));
        QCoreApplication::processEvents();
        EXPECT_EQ(opened, (QStringList{QStringLiteral("/cwd/a.txt"), QStringLiteral("/cwd/b.txt")}));
        EXPECT_FALSE(FirstActivation);
        EXPECT_FALSE(form.Timer2()->isActive());
        form.close();
    }
    SetMessageBoxHook({});
}
