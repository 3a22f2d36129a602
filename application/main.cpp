// The main block: the application object, then the program's long-lived windows, then the
// message loop until the main window closes.
#include "Application.h"
#include "Email.h"
#include "JpegWarningBox.h"
#include "MailInformationBox.h"
#include "MainForm.h"
#include "OrbelaneResources.h"
#include "ProgramWindows.h"
#include "Settings.h"
#include "SetupWizardItems.h"

#include <QDir>
#include <QFile>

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
    // Sending files: the MAPI library beside the program (a faulty one is reported once, below).
    const QString mapiMessage = InitEmailUnit();

    // The first window created is the main window; the program ends when it closes. The other
    // windows are made when the user first opens them.
    TMainForm mainForm;
    const TProgramWindows programWindows(mainForm);
    mainForm.SetCommandLineFiles(AbsoluteFileNames(arguments, QDir::currentPath()));
    mainForm.show();
    if (!mapiMessage.isEmpty())
        ShowMessage(mapiMessage);
    return app.exec();
}
