/*
 * Asks for a name and adds an action under it at the place set by Prepare, which has to run before
 * each showing. Extension and type name are kept in the labels until the action is added.
 */
#include "RegFormAddAction.h"

#include "Application.h"
#include "ui_RegFormAddAction.h"

TfrmAddAction::TfrmAddAction(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmAddAction>())
{
    ui->setupUi(this);
    // The dialog closes with the button's result whatever its handler does.
    connect(ui->Button2, &QPushButton::clicked, this, [this] {
        RunGuarded([this] { Button2Click(); });
        accept();
    });
    connect(ui->Button1, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmAddAction::~TfrmAddAction() = default;

void TfrmAddAction::Prepare(TActionPlace place, const QString& extension, const QString& extensionName)
{
    place_ = place;
    ui->labExtension->setText(extension);
    ui->labExtName->setText(place == TActionPlace::Direct ? QStringLiteral("Direct assigned") : extensionName);
    // The dialog is reused, so the name typed last time would otherwise still be there.
    ui->edtAction->clear();
}

void TfrmAddAction::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TfrmAddAction::FormShow()
{
    ui->edtAction->setFocus();
}

void TfrmAddAction::Button2Click()
{
    const QString name = ui->edtAction->text();
    // An empty name adds nothing, yet the dialog still closes as accepted.
    if (name.isEmpty())
        return;
    AddShellAction(ShellActionBase(place_, ui->labExtension->text(), ui->labExtName->text()), name);
}
