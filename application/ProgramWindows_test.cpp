// The program's windows besides the main window, as the main block wires them: none is made
// at start-up; each is made at its first use, the same one serves every later use, and each
// still opens as its command says.
#include "ProgramWindows.h"

#include "AboutForm.h"
#include "FindDialog.h"
#include "HelpForm.h"
#include "MainForm.h"
#include "MessageBox.h"
#include "RegForm.h"
#include "RegFormActionEdit.h"
#include "RegFormAddAction.h"
#include "ReopenForm.h"
#include "ScopedConfigHome.h"
#include "SetupForm.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {

template <class T>
int Count()
{
    int count = 0;
    for (QWidget* widget : QApplication::allWidgets())
        count += dynamic_cast<T*>(widget) != nullptr;
    return count;
}

std::vector<int> SecondaryWindowCounts()
{
    return {Count<TSetupForm>(), Count<TReopenForm>(),   Count<TAboutForm>(),         Count<THelpForm>(),
            Count<TRegForm>(),   Count<TfrmAddAction>(), Count<TfrmFileActionEdit>(), Count<QFileDialog>()};
}

TEST(ProgramWindowsTest, EachWindowIsMadeAtItsFirstUse)
{
    TScopedConfigHome config;
    ASSERT_TRUE(config.IsValid());
    TMainForm mainForm;
    const TProgramWindows windows(mainForm);
    mainForm.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(SecondaryWindowCounts(), (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0}));

    std::vector<QDialog*> modal;
    SetModalDialogHook([&](QDialog& dialog) { return modal.push_back(&dialog), 0; });
    const auto trigger = [&](const char* action) {
        mainForm.findChild<QAction*>(QString::fromLatin1(action))->trigger();
    };
    for (const char* action : {"Setup1", "ReOpen1", "About1", "Index1", "EditFileExtensionsinRegistry1"}) {
        trigger(action);
        trigger(action);
    }
    SetModalDialogHook({});
    ASSERT_EQ(modal.size(), 6u);
    EXPECT_NE(dynamic_cast<TSetupForm*>(modal[0]), nullptr);
    EXPECT_NE(dynamic_cast<TReopenForm*>(modal[2]), nullptr);
    EXPECT_NE(dynamic_cast<TAboutForm*>(modal[4]), nullptr);
    for (std::size_t i = 0; i < modal.size(); i += 2) {
        EXPECT_EQ(modal[i], modal[i + 1]) << i;  // the same window again
        EXPECT_EQ(modal[i]->parentWidget(), &mainForm) << i;
    }
    // One of each, the settings and help windows with their own file dialogs.
    EXPECT_EQ(SecondaryWindowCounts(), (std::vector<int>{1, 1, 1, 1, 1, 1, 1, 2}));
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (dynamic_cast<THelpForm*>(widget) || dynamic_cast<TRegForm*>(widget)) {
            EXPECT_TRUE(widget->isVisible()) << widget->metaObject()->className();
        }
    }
}

// The find dialog waits for the first find; Find on the search page, which has no text to
// search, makes none.
TEST(ProgramWindowsTest, TheFindDialogIsMadeAtItsFirstUse)
{
    TScopedConfigHome config;
    ASSERT_TRUE(config.IsValid());
    TMainForm mainForm;
    mainForm.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(Count<TFindDialog>(), 0);
    mainForm.findChild<QAction*>(QStringLiteral("Find1"))->trigger();
    EXPECT_EQ(Count<TFindDialog>(), 0);
    TFindDialog* dialog = mainForm.FindDialog1();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(mainForm.FindDialog1(), dialog);
    EXPECT_EQ(dialog->objectName(), QStringLiteral("FindDialog1"));
    EXPECT_EQ(Count<TFindDialog>(), 1);
}

}  // namespace
