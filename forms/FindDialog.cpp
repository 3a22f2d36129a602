#include "FindDialog.h"

#include "ui_FindDialog.h"

#include <QLayout>

TFindDialog::TFindDialog(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TFindDialog>())
{
    ui->setupUi(this);
    setModal(false);
    // A fixed size, as the platform's find dialog has.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    connect(ui->FindWhat, &QLineEdit::textChanged, this,
            [this](const QString& text) { ui->FindNext->setEnabled(!text.isEmpty()); });
    connect(ui->FindNext, &QPushButton::clicked, this, &TFindDialog::Find);
    connect(ui->Cancel, &QPushButton::clicked, this, &QDialog::close);
}

TFindDialog::~TFindDialog() = default;

QString TFindDialog::FindText() const
{
    return ui->FindWhat->text();
}

void TFindDialog::SetFindText(const QString& text)
{
    ui->FindWhat->setText(text);
}

bool TFindDialog::MatchCase() const
{
    return ui->MatchCase->isChecked();
}

bool TFindDialog::WholeWord() const
{
    return ui->WholeWord->isChecked();
}

bool TFindDialog::Down() const
{
    return ui->Down->isChecked();
}

void TFindDialog::Execute()
{
    show();
    raise();
    activateWindow();
    ui->FindWhat->setFocus();
    ui->FindWhat->selectAll();
}
