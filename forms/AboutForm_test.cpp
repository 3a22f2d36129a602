#include "AboutForm.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

TEST(AboutForm, ShowsTheProductAndItsVersion)
{
    TAboutForm form;
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Orbelane About"));
    EXPECT_EQ(form.findChild<QLabel*>(QStringLiteral("Label8"))->text(), QStringLiteral("Orbelane"));
    EXPECT_EQ(form.findChild<QLabel*>(QStringLiteral("Label1"))->text(), QStringLiteral("For Windows 95\\NT"));
    EXPECT_EQ(form.findChild<QLabel*>(QStringLiteral("Label2"))->text(), QStringLiteral("Version: 1.20 6/01/97"));
    auto* ok = form.findChild<QPushButton*>(QStringLiteral("BitBtn1"));
    EXPECT_TRUE(ok->isDefault());
    ok->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Accepted);
}
