// The main window runs the setup wizard modally, owned by itself.
#include "SetupWizard_test.h"

#include "MainForm.h"

#include <QPushButton>

namespace {

// Timer2Timer gets its wizard from the factory set beforehand, and the modal hook plays the user:
// it notes the dialog's parent, clicks Cancel and returns the result.
TEST_F(TSetupWizardTest, MainWindowRunsTheWizardOwnedByItself)
{
    TMainForm form;
    form.SetSetupWizardFactory([this](QWidget* owner) {
        return std::make_unique<TWizardForm>(owner, std::make_unique<TRecordingConversation>(&log_, false), program_);
    });
    QWidget* parent = nullptr;
    SetModalDialogHook([&](QDialog& dialog) {
        parent = dialog.parentWidget();
        dialog.show();
        dialog.findChild<QPushButton*>(QStringLiteral("CancelButton"))->click();
        return dialog.result();
    });
    form.Timer2Timer();
    // The hook writes to a local variable, so it is removed before that goes out of scope.
    SetModalDialogHook({});
    EXPECT_EQ(parent, &form);
    EXPECT_EQ(ConfigValues(), QStringList{QStringLiteral("InstalledVersion")});
}
}  // namespace
