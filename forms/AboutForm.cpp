#include "AboutForm.h"

#include "ui_AboutForm.h"

#include "Settings.h"

#include <QShowEvent>

QString AboutVersionText()
{
    // The major and minor numbers of kVersionText, then the release date.
    return QStringLiteral("Version: ") + QString::fromLatin1(kVersionText) + QStringLiteral(" 6/01/97");
}

TAboutForm::TAboutForm(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TAboutForm>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("AboutForm"));
    connect(ui->BitBtn1, &QPushButton::clicked, this, &TAboutForm::BitBtn1Click);
}

TAboutForm::~TAboutForm() = default;

void TAboutForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TAboutForm::FormShow()
{
    ui->Label2->setText(AboutVersionText());
}

void TAboutForm::BitBtn1Click()
{
    accept();
}
