// The main block: the application object, then the program's long-lived windows, then the
// message loop until the main window closes.
#include "Application.h"
#include "JpegWarningBox.h"
#include "MainForm.h"
#include "OrbelaneResources.h"
#include "Settings.h"

#include <QDir>
#include <QIcon>

int main(int argc, char** argv)
{
    TApplication app(argc, argv);
    InitOrbelaneResources();
    InstallJpegWarningBox();
    app.setWindowIcon(QIcon(QStringLiteral(":/icons/orbelane.png")));

    // The first window created is the main window; the program ends when it closes.
    TMainForm mainForm;
    mainForm.SetCommandLineFiles(AbsoluteFileNames(QCoreApplication::arguments().mid(1), QDir::currentPath()));
    mainForm.show();
    return app.exec();
}
