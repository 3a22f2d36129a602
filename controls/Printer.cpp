/*
 * Runs print jobs on one QPrinter, from begin through drawing to end, and builds line-by-line text
 * and whole documents on top of that. The painter exists exactly while a job runs, so its presence
 * is the state that the other methods test. When the environment variable names a folder, a job's
 * output goes to a new PDF file there, and the device's former format and file name return when
 * the job ends or fails to begin.
 */
#include "Printer.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QTextDocument>

namespace {

QString NextPdfFile(const QString& folder)
{
    const QDir dir(folder);
    for (int number = 1;; ++number) {
        // The number is padded to three digits but not limited to them: 1 gives print-001.pdf and
        // 1000 gives print-1000.pdf.
        const QString name = dir.filePath(QStringLiteral("print-%1.pdf").arg(number, 3, 10, QLatin1Char('0')));
        if (!QFileInfo::exists(name))
            return name;
    }
}

} // namespace

TPrinter::TPrinter() = default;
TPrinter::~TPrinter()
{
    if (canvas_)
        canvas_->end();
}

bool TPrinter::BeginDoc(const QString& title)
{
    if (canvas_)
        return false;
    const QString pdfFolder = qEnvironmentVariable("ORBELANE_PRINT_TO_PDF");
    redirected_ = !pdfFolder.isEmpty();
    if (redirected_) {
        savedFormat_ = printer_.outputFormat();
        savedFileName_ = printer_.outputFileName();
        lastPdfFile_ = NextPdfFile(pdfFolder);
        printer_.setOutputFormat(QPrinter::PdfFormat);
        printer_.setOutputFileName(lastPdfFile_);
    }
    printer_.setDocName(title);
    // Held locally until begin succeeds, so that a refused job leaves Printing() false.
    auto canvas = std::make_unique<QPainter>();
    if (!canvas->begin(&printer_)) {
        if (redirected_) {
            printer_.setOutputFormat(savedFormat_);
            printer_.setOutputFileName(savedFileName_);
        }
        return false;
    }
    canvas_ = std::move(canvas);
    return true;
}

bool TPrinter::EndDoc()
{
    if (!canvas_)
        return false;
    const bool ended = canvas_->end();
    // Released whatever the result, so that a job that failed to finish does not block the next
    // one.
    canvas_.reset();
    // QPrinter reports a job it could not write through its state after the end.
    const bool written = ended && printer_.printerState() != QPrinter::Error;
    if (redirected_) {
        printer_.setOutputFormat(savedFormat_);
        printer_.setOutputFileName(savedFileName_);
        redirected_ = false;
    }
    return written;
}

QPainter& TPrinter::Canvas()
{
    if (!canvas_)
        throw EInOutError(QStringLiteral("No print job is running"));
    return *canvas_;
}

int TPrinter::PageWidth() const
{
    return printer_.pageLayout().paintRectPixels(printer_.resolution()).width();
}

int TPrinter::PageHeight() const
{
    return printer_.pageLayout().paintRectPixels(printer_.resolution()).height();
}

bool TPrinter::NewPage()
{
    return canvas_ && printer_.newPage();
}

bool TPrinter::PrintDocument(const QTextDocument& document, const QString& title)
{
    if (!BeginDoc(title))
        return false;
    // A copy is laid out, so the caller's document keeps its own paint device and page size.
    const std::unique_ptr<QTextDocument> copy(document.clone());
    // Laid out for the printer, so point sizes take the device's resolution.
    copy->documentLayout()->setPaintDevice(&printer_);
    const QSizeF page(PageWidth(), PageHeight());
    copy->setPageSize(page);
    const int pages = copy->pageCount();
    bool written = true;
    for (int index = 0; index < pages && written; ++index) {
        if (index > 0 && !NewPage()) {
            written = false;
            break;
        }
        QPainter& canvas = *canvas_;
        canvas.save();
        // Moves the page's band of the document up to the paper's top: with pages 6600 high, index
        // 2 shifts by -13200. The clip is in the document's shifted coordinates and keeps
        // neighbouring bands off the page.
        canvas.translate(0, -index * page.height());
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = QRectF(0, index * page.height(), page.width(), page.height());
        canvas.setClipRect(context.clip);
        copy->documentLayout()->draw(&canvas, context);
        canvas.restore();
    }
    // EndDoc comes first in the condition, so the job is ended even when a page was refused.
    return EndDoc() && written;
}

TPrinter& Printer()
{
    static TPrinter printer;
    return printer;
}

TPrinterText::TPrinterText(TPrinter& printer, const QFont& font) : printer_(printer)
{
    QPainter& canvas = printer_.Canvas();
    canvas.setFont(font);
    // Measured against the printer's own device, so spacing and ascent come in the same pixels as
    // PageHeight().
    const QFontMetrics metrics(canvas.font(), canvas.device());
    lineSpacing_ = std::max(1, metrics.lineSpacing());
    ascent_ = metrics.ascent();
}

void TPrinterText::WriteLine(const QString& line)
{
    if (!printer_.Printing())
        throw EInOutError(QStringLiteral("No print job is running"));
    // With a spacing of 100 and a page of 250, the third line would end at 300 and goes to a new
    // page. The first line of a job is drawn even if it is taller than the page, instead of
    // leaving a blank page before it.
    if (pageUsed_ && y_ + lineSpacing_ > printer_.PageHeight()) {
        if (!printer_.NewPage())
            throw EInOutError(QStringLiteral("The printer refused a new page"));
        y_ = 0;
    }
    // drawText takes the baseline, so the ascent is added to keep the line's top at y_.
    printer_.Canvas().drawText(0, y_ + ascent_, line);
    y_ += lineSpacing_;
    pageUsed_ = true;
}
