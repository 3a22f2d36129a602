// The commands of the main window that open the program's other windows, and the joining of
// toolbar buttons to the menu items they share an action with.
#include "MainForm.h"

#include "ui_MainForm.h"

#include "Application.h"
#include "MessageBox.h"
#include "Settings.h"

#include <QDialog>

void TMainForm::ConnectCommands()
{
    const std::pair<QAbstractButton*, QAction*> joined[] = {
        {ui->BitBtn1, ui->Exit1},
        {ui->SpeedButton13, ui->Index1},
        {ui->SpeedButton1, ui->New1},
        {ui->SpeedButton12, ui->ReOpen1},
        {ui->SpeedButton2, ui->Close1},
        {ui->SpeedButton11, ui->RefreshVisibleFile1},
        {ui->SpeedButton3, ui->CopytoClipboard1},
        {ui->SpeedButton4, ui->PastefromClipboard1},
        {ui->SpeedButton5, ui->Print1},
        {ui->ExplorerButton1, ui->SendFilebyEmail1},
        {ui->SpeedButton6, ui->EditFileExtensionsinRegistry1},
    };
    for (const auto& [button, action] : joined)
        connect(button, &QAbstractButton::clicked, action, &QAction::trigger);

    // Every handler runs guarded: an exception ends the handler, not the program.
    const std::pair<QAction*, void (TMainForm::*)()> handlers[] = {
        {ui->Setup1, &TMainForm::Setup1Click},
        {ui->ReOpen1, &TMainForm::ReOpen1Click},
        {ui->About1, &TMainForm::About1Click},
        {ui->Index1, &TMainForm::Index1Click},
        {ui->EditFileExtensionsinRegistry1, &TMainForm::EditFileExtensionsinRegistry1Click},
        {ui->SendFilebyEmail1, &TMainForm::SendFilebyEmail1Click},
        {ui->Exit1, &TMainForm::Exit1Click},
    };
    for (const auto& [action, handler] : handlers)
        connect(action, &QAction::triggered, this,
                [this, handler = handler] { RunGuarded([&] { (this->*handler)(); }); });

    // Printing, clipboard, find and save.
    ConnectPrintCommands();
}

void TMainForm::Setup1Click()
{
    if (QDialog* form = WindowOf(setupForm_))
        ExecModal(*form);
}

void TMainForm::ReOpen1Click()
{
    ReopenFileName.clear();
    if (QDialog* form = WindowOf(reopenForm_))
        ExecModal(*form);
    // The dialog leaves a name only when the user picked an entry; the one parameter is the
    // record length or the break byte, whichever the kind uses.
    if (!ReopenFileName.isEmpty())
        OpenFileInMode(ReopenFileName, ReopenKind, ReopenParam, ReopenParam);
}

void TMainForm::About1Click()
{
    if (QDialog* form = WindowOf(aboutForm_))
        ExecModal(*form);
}

void TMainForm::ShowInFront(QWidget* window)
{
    if (!window)
        return;
    window->show();
    window->raise();
    window->activateWindow();
}

void TMainForm::Index1Click()
{
    ShowInFront(WindowOf(helpForm_));
}

void TMainForm::EditFileExtensionsinRegistry1Click()
{
    ShowInFront(WindowOf(regForm_));
}

void TMainForm::SendFilebyEmail1Click()
{
    if (!emailDialogFactory_)
        return;
    // The file of the visible file page; none on the search page or a capture page.
    const int active = ui->PageControl1->ActivePageIndex();
    QString initialFile = active > 0 ? GetPageState(ui->PageControl1->ActivePage()).fileName : QString();
    // A capture page records its name as one blank, which names no file.
    if (initialFile.trimmed().isEmpty())
        initialFile.clear();
    const std::unique_ptr<QDialog> dialog = emailDialogFactory_(initialFile);
    if (dialog)
        ExecModal(*dialog);
}

void TMainForm::Exit1Click()
{
    close();
}
