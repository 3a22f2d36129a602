// The main block: the application object, then the program's long-lived windows, then the
// message loop until the main window closes.
#include "AboutForm.h"
#include "Application.h"
#include "Email.h"
#include "EmailForm.h"
#include "HelpForm.h"
#include "JpegWarningBox.h"
#include "MailInformationBox.h"
#include "MainForm.h"
#include "OrbelaneResources.h"
#include "RegForm.h"
#include "RegFormActionEdit.h"
#include "RegFormAddAction.h"
#include "ReopenForm.h"
#include "Settings.h"
#include "SetupForm.h"
#include "SetupWizard.h"
#include "SetupWizardItems.h"

#include <QDir>
#include <QFile>
#include <QIcon>

int main(int argc, char** argv)
{
    // Every argument names a file. Qt sees only the program's name, so that a file called
    // "-reverse" or "-style" opens instead of changing how the program looks.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QFile::decodeName(argv[i]);
    // The uninstall item's one argument names no file.
    if (IsUninstallStart(arguments))
        arguments.clear();
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    TApplication app(qtArgc, qtArgv);
    InitOrbelaneResources();
    InstallJpegWarningBox();
    InstallMailInformationBox();
    app.setWindowIcon(QIcon(QStringLiteral(":/icons/orbelane.png")));
    // Sending files: the MAPI library beside the program (a faulty one is reported once, below).
    const QString mapiMessage = InitEmailUnit();

    // The first window created is the main window; the program ends when it closes.
    TMainForm mainForm;
    // The settings, reopen and about dialogs and the help window live as long as the program.
    TSetupForm setupForm(&mainForm);
    TReopenForm reopenForm(&mainForm);
    TAboutForm aboutForm(&mainForm);
    THelpForm helpForm;
    mainForm.SetSetupForm(&setupForm);
    mainForm.SetReopenForm(&reopenForm);
    mainForm.SetAboutForm(&aboutForm);
    mainForm.SetHelpForm(&helpForm);
    mainForm.SetCommandLineFiles(AbsoluteFileNames(arguments, QDir::currentPath()));
    // The association editor with its two dialogs lives as long as the program; the setup
    // wizard is made for its one run.
    TfrmAddAction frmAddAction;
    TfrmFileActionEdit frmFileActionEdit;
    TRegForm regForm(&frmAddAction, &frmFileActionEdit);
    mainForm.SetRegForm(&regForm);
    mainForm.SetSetupWizardFactory([](QWidget* owner) { return std::make_unique<TWizardForm>(owner); });
    mainForm.SetEmailDialogFactory([](const QString& initialFile) -> std::unique_ptr<QDialog> {
        auto form = std::make_unique<TEmailForm>();
        form->InitialFile = initialFile;
        return form;
    });
    mainForm.show();
    if (!mapiMessage.isEmpty())
        ShowMessage(mapiMessage);
    return app.exec();
}
