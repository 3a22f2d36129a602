/*
 * Edits the values of one action at a place set beforehand. Prepare stores the place and fills the
 * widgets, and Button1 writes them back; since the dialog is reused, Prepare has to come before
 * each showing. The labels also serve as storage: extension, type name and action name are read
 * back from them when writing.
 */
#include "RegFormActionEdit.h"

#include "Application.h"
#include "ui_RegFormActionEdit.h"

TfrmFileActionEdit::TfrmFileActionEdit(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmFileActionEdit>())
{
    ui->setupUi(this);
    // The dialog closes with the button's result whatever its handler does.
    connect(ui->Button1, &QPushButton::clicked, this, [this] {
        // The handler finishes before accept, so the values are written by the time the caller
        // goes on and reads the action again.
        RunGuarded([this] { Button1Click(); });
        accept();
    });
    connect(ui->Button2, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmFileActionEdit::~TfrmFileActionEdit() = default;

void TfrmFileActionEdit::Prepare(TActionPlace place, const QString& extension, const QString& extensionName,
                                 const TShellAction& action)
{
    place_ = place;
    ui->labFileExt->setText(extension);
    ui->labExtName->setText(place == TActionPlace::Direct ? QStringLiteral("Direct assigned action") : extensionName);
    ui->labAction->setText(action.Name);
    ui->edtCmdLine->setText(action.CommandLine);
    ui->edtDDECommand->setText(action.DDECommand);
    ui->edtDDEApplication->setText(action.DDEApplication);
    ui->edtDDETopic->setText(action.DDETopic);
}

void TfrmFileActionEdit::Button1Click()
{
    const TShellAction action{ui->labAction->text(), ui->edtCmdLine->text(), ui->edtDDECommand->text(),
                              ui->edtDDEApplication->text(), ui->edtDDETopic->text()};
    // For a direct action labExtName holds a caption and not a type name; place_ is what tells the
    // two apart.
    WriteShellAction(ShellActionBase(place_, ui->labFileExt->text(), ui->labExtName->text()), action);
}
