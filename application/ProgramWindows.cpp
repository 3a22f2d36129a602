#include "ProgramWindows.h"

#include "AboutForm.h"
#include "EmailForm.h"
#include "HelpForm.h"
#include "MainForm.h"
#include "RegForm.h"
#include "RegFormActionEdit.h"
#include "RegFormAddAction.h"
#include "ReopenForm.h"
#include "SetupForm.h"
#include "SetupWizard.h"

namespace {

// The window in holder, made by make at the first call.
template <class T, class Make>
T* MadeOnce(std::unique_ptr<T>& holder, Make make)
{
    if (!holder)
        holder = make();
    return holder.get();
}

}  // namespace

TProgramWindows::TProgramWindows(TMainForm& mainForm) : mainForm_(mainForm)
{
    // The dialogs are owned by the main window, as they were when it opened them modally.
    mainForm.SetSetupForm(TMainForm::TWindowGetter<QDialog>(
        [this] { return MadeOnce(setupForm_, [this] { return std::make_unique<TSetupForm>(&mainForm_); }); }));
    mainForm.SetReopenForm(TMainForm::TWindowGetter<QDialog>(
        [this] { return MadeOnce(reopenForm_, [this] { return std::make_unique<TReopenForm>(&mainForm_); }); }));
    mainForm.SetAboutForm(TMainForm::TWindowGetter<QDialog>(
        [this] { return MadeOnce(aboutForm_, [this] { return std::make_unique<TAboutForm>(&mainForm_); }); }));
    mainForm.SetHelpForm(TMainForm::TWindowGetter<QWidget>(
        [this] { return MadeOnce(helpForm_, [] { return std::make_unique<THelpForm>(); }); }));
    mainForm.SetRegForm(TMainForm::TWindowGetter<QWidget>([this] {
        return MadeOnce(regForm_, [this] {
            frmAddAction_ = std::make_unique<TfrmAddAction>();
            frmFileActionEdit_ = std::make_unique<TfrmFileActionEdit>();
            return std::make_unique<TRegForm>(frmAddAction_.get(), frmFileActionEdit_.get());
        });
    }));
    mainForm.SetSetupWizardFactory([](QWidget* owner) { return std::make_unique<TWizardForm>(owner); });
    mainForm.SetEmailDialogFactory([](const QString& initialFile) -> std::unique_ptr<QDialog> {
        auto form = std::make_unique<TEmailForm>();
        form->InitialFile = initialFile;
        return form;
    });
}

TProgramWindows::~TProgramWindows()
{
    // The main window may still ask for a window while it closes; it gets none from here on.
    mainForm_.SetSetupForm(TMainForm::TWindowGetter<QDialog>());
    mainForm_.SetReopenForm(TMainForm::TWindowGetter<QDialog>());
    mainForm_.SetAboutForm(TMainForm::TWindowGetter<QDialog>());
    mainForm_.SetHelpForm(TMainForm::TWindowGetter<QWidget>());
    mainForm_.SetRegForm(TMainForm::TWindowGetter<QWidget>());
    // The editor goes before the dialogs it uses.
    regForm_.reset();
}
