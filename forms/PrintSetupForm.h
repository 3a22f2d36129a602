#pragma once
// "Print Setup": the printer that every later print uses, chosen from the system's printers or
// printing to a PDF file (always offered: without a print server it is the only destination),
// the paper size and orientation, and the platform's page setup for a printer of the print
// server (the platform offers none for PDF output).

#include <QDialog>

#include <memory>

class QPrinter;

namespace Ui {
class TPrintSetupForm;
}

class TPrintSetupForm : public QDialog {
    Q_OBJECT

public:
    // The list's entry for printing to a PDF file.
    static inline const QString kPdfEntry = QStringLiteral("Print to PDF file");

    explicit TPrintSetupForm(QPrinter& printer, QWidget* parent = nullptr);
    ~TPrintSetupForm() override;

    // Fills the list and the file name from the printer as it is now.
    void LoadFromPrinter();
    // Gives the printer the chosen destination.
    void ApplyToPrinter();
    void PageSetupClick();

private:
    void PrinterListChange();
    void LoadPaper();

    QPrinter& printer_;
    std::unique_ptr<Ui::TPrintSetupForm> ui;
};
