/*
 * Lets the user choose a printer or a PDF file and writes the choice into the QPrinter that the
 * caller passed in and must keep alive. LoadFromPrinter fills the controls from that printer, and
 * ApplyToPrinter carries them back when the dialog is accepted or page setup is opened.
 */
#include "PrintSetupForm.h"

#include "ui_PrintSetupForm.h"

#include "MessageBox.h"

#include <QDir>
#include <QLayout>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPrinterInfo>

TPrintSetupForm::TPrintSetupForm(QPrinter& printer, QWidget* parent)
    : QDialog(parent), printer_(printer), ui(std::make_unique<Ui::TPrintSetupForm>())
{
    ui->setupUi(this);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    connect(ui->Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(ui->PageSetup, &QPushButton::clicked, this, &TPrintSetupForm::PageSetupClick);
    connect(ui->PrinterList, &QComboBox::currentIndexChanged, this, &TPrintSetupForm::PrinterListChange);
    connect(this, &QDialog::accepted, this, &TPrintSetupForm::ApplyToPrinter);
}

TPrintSetupForm::~TPrintSetupForm() = default;

void TPrintSetupForm::LoadFromPrinter()
{
    ui->PrinterList->clear();
    ui->PrinterList->addItems(QPrinterInfo::availablePrinterNames());
    ui->PrinterList->addItem(kPdfEntry);
    const bool pdf = printer_.outputFormat() == QPrinter::PdfFormat;
    const int current = pdf ? -1 : ui->PrinterList->findText(printer_.printerName());
    // The PDF entry was added last, so count() - 1 selects it both for PDF output and for a
    // printer name the system no longer lists.
    ui->PrinterList->setCurrentIndex(current >= 0 ? current : ui->PrinterList->count() - 1);
    QString file = printer_.outputFileName();
    if (file.isEmpty())
        file = QDir::home().filePath(QStringLiteral("print.pdf"));
    ui->PdfFileName->setText(file);
    // setCurrentIndex emits nothing when the index stays the same, so the file name fields are
    // brought into line here.
    PrinterListChange();
}

void TPrintSetupForm::ApplyToPrinter()
{
    if (ui->PrinterList->currentText() == kPdfEntry) {
        printer_.setOutputFormat(QPrinter::PdfFormat);
        printer_.setOutputFileName(ui->PdfFileName->text());
    } else {
        // An empty file name ends printing to a file, which a PDF choice applied earlier may have
        // set up.
        printer_.setOutputFileName(QString());
        printer_.setOutputFormat(QPrinter::NativeFormat);
        printer_.setPrinterName(ui->PrinterList->currentText());
    }
}

void TPrintSetupForm::PageSetupClick()
{
    // The page sizes offered are the chosen printer's.
    ApplyToPrinter();
    QPageSetupDialog dialog(&printer_, this);
    ExecModal(dialog);
}

void TPrintSetupForm::PrinterListChange()
{
    const bool pdf = ui->PrinterList->currentText() == kPdfEntry;
    ui->PdfFileName->setEnabled(pdf);
    ui->PdfFileLabel->setEnabled(pdf);
}
