#pragma once
// The program's one printer. Every print job of every window goes through Printer(): the
// printer setup changes the device it holds, and the next job of any window uses it. A page is
// the device's printable area in device pixels (the device runs at high resolution).
//
// Setting ORBELANE_PRINT_TO_PDF to a folder sends every job, whatever printer is chosen, to a
// PDF file of its own there ("print-001.pdf", "print-002.pdf", ..., the first free number), so
// that what a job printed can be read back; the dialogs still show as usual.

#include "InOutError.h"

#include <QFont>
#include <QPrinter>
#include <QString>

#include <memory>

class QPainter;
class QTextDocument;

class TPrinter {
public:
    TPrinter();
    ~TPrinter();
    TPrinter(const TPrinter&) = delete;
    TPrinter& operator=(const TPrinter&) = delete;

    // The device the printer setup edits; change it only while no job runs. The range chosen in
    // the main window's print dialog stays on it (printRange, fromPage, toPage) for the job that
    // follows, whichever view prints it; chosen page numbers arrive as PageRange, never as a
    // range left to the print server.
    QPrinter& Device() { return printer_; }

    // Begins a job titled `title`; false when the device cannot be opened (no job then runs).
    bool BeginDoc(const QString& title);
    // Ends the running job; false when its output could not be finished. Ending no job is
    // false too.
    bool EndDoc();
    bool Printing() const { return canvas_ != nullptr; }

    // Valid only while a job runs.
    QPainter& Canvas();
    int PageWidth() const;
    int PageHeight() const;
    // Starts a new page of the running job; false when the device refuses.
    bool NewPage();

    // Prints `document` as one job titled `title`, laid out on the page; false when the job
    // could not be begun or ended.
    bool PrintDocument(const QTextDocument& document, const QString& title);

    // The file the last job was sent to by ORBELANE_PRINT_TO_PDF, or empty.
    QString LastPdfFile() const { return lastPdfFile_; }

private:
    QPrinter printer_{QPrinter::HighResolution};
    std::unique_ptr<QPainter> canvas_;
    QString lastPdfFile_;
    // What the PDF redirection replaced, put back when the job ends.
    QPrinter::OutputFormat savedFormat_ = QPrinter::NativeFormat;
    QString savedFileName_;
    bool redirected_ = false;
};

TPrinter& Printer();

// The printer as a text device: lines one below the other in a font, at the font's line
// spacing, from the page's top; a line that does not fit below the last starts a new page.
// Long lines are not wrapped (what passes the page's right edge is cut by the device).
class TPrinterText {
public:
    // The job must be running.
    TPrinterText(TPrinter& printer, const QFont& font);

    // Raises EInOutError when no job runs or a new page cannot be started.
    void WriteLine(const QString& line);

private:
    TPrinter& printer_;
    int lineSpacing_ = 0;
    int ascent_ = 0;
    int y_ = 0;
    bool pageUsed_ = false;
};
