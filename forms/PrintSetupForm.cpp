/*
 * Edits the settings of a printer object that the caller owns and the dialog holds by reference.
 * LoadFromPrinter copies its state into the widgets, and accepting the dialog writes the choices
 * back through ApplyToPrinter. The page setup button writes them back as well before it opens its
 * own dialog, because that dialog works on the same printer object.
 */
#include "PrintSetupForm.h"

#include "ui_PrintSetupForm.h"

#include "MessageBox.h"

#include <QDir>
#include <QLayout>
#include <QPageSetupDialog>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

// The paper sizes offered; the printer's own size joins them when it is another.
constexpr QPageSize::PageSizeId kPaperSizes[] = {
    QPageSize::A4, QPageSize::Letter, QPageSize::Legal,     QPageSize::A3,
    QPageSize::A5, QPageSize::B5,     QPageSize::Executive,
};

}  // namespace

// The widgets are not filled here; that takes a call to LoadFromPrinter.
TPrintSetupForm::TPrintSetupForm(QPrinter& printer, QWidget* parent)
    : QDialog(parent), printer_(printer), ui(std::make_unique<Ui::TPrintSetupForm>())
{
    ui->setupUi(this);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    connect(ui->Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(ui->PageSetup, &QPushButton::clicked, this, &TPrintSetupForm::PageSetupClick);
    connect(ui->PrinterList, &QComboBox::currentIndexChanged, this, &TPrintSetupForm::PrinterListChange);
    // Tied to accepted, so closing the dialog with Cancel does not run it.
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
    // The PDF entry is added last, so count - 1 is its row. With two printers it is row 2, and a
    // printer name that is not in the list (-1) ends up there as well.
    ui->PrinterList->setCurrentIndex(current >= 0 ? current : ui->PrinterList->count() - 1);
    QString file = printer_.outputFileName();
    if (file.isEmpty())
        file = QDir::home().filePath(QStringLiteral("print.pdf"));
    ui->PdfFileName->setText(file);
    // Called outright, because setCurrentIndex emits nothing when the index stays the same, and
    // the PDF fields must match the entry in either case.
    PrinterListChange();
    LoadPaper();
}

void TPrintSetupForm::LoadPaper()
{
    const QPageLayout layout = printer_.pageLayout();
    ui->PaperSize->clear();
    for (const QPageSize::PageSizeId id : kPaperSizes)
        ui->PaperSize->addItem(QPageSize(id).name(), int(id));
    const int own = ui->PaperSize->findData(int(layout.pageSize().id()));
    if (own < 0)
        ui->PaperSize->addItem(layout.pageSize().name(), int(layout.pageSize().id()));
    // A size outside the table was just appended, so it is the last row: with B4, findData gives
    // -1, the item becomes the eighth, and row 7 is chosen.
    ui->PaperSize->setCurrentIndex(own < 0 ? ui->PaperSize->count() - 1 : own);
    ui->Portrait->setChecked(layout.orientation() == QPageLayout::Portrait);
    ui->Landscape->setChecked(layout.orientation() == QPageLayout::Landscape);
}

void TPrintSetupForm::ApplyToPrinter()
{
    if (ui->PrinterList->currentText() == kPdfEntry) {
        // The format is set outright, so a file name without a .pdf suffix still gives PDF.
        printer_.setOutputFormat(QPrinter::PdfFormat);
        printer_.setOutputFileName(ui->PdfFileName->text());
    } else {
        // An empty file name ends printing to a file, which a former PDF choice may have left on.
        printer_.setOutputFileName(QString());
        printer_.setOutputFormat(QPrinter::NativeFormat);
        printer_.setPrinterName(ui->PrinterList->currentText());
    }
    const auto id = static_cast<QPageSize::PageSizeId>(ui->PaperSize->currentData().toInt());
    // Set only when it differs. A custom size cannot be rebuilt from its id alone, so leaving it
    // untouched keeps its measurements.
    if (id != printer_.pageLayout().pageSize().id())
        printer_.setPageSize(QPageSize(id));
    printer_.setPageOrientation(ui->Landscape->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait);
}

void TPrintSetupForm::PageSetupClick()
{
    // The page sizes offered are the chosen printer's.
    ApplyToPrinter();
    QPageSetupDialog dialog(&printer_, this);
    // The dialog has changed the printer behind the widgets. Without reading the paper again, the
    // next ApplyToPrinter would write the old size and orientation back.
    if (ExecModal(dialog) == QDialog::Accepted)
        LoadPaper();
}

void TPrintSetupForm::PrinterListChange()
{
    const bool pdf = ui->PrinterList->currentText() == kPdfEntry;
    ui->PdfFileName->setEnabled(pdf);
    ui->PdfFileLabel->setEnabled(pdf);
    // The platform's page setup serves the print server's printers only.
    ui->PageSetup->setEnabled(!pdf);
}
