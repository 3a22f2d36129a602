/*
 * Turns a list or the clipboard's picture into one job on the shared printer. Both routines begin
 * the job, draw and end it, and an input/output error while drawing still ends the job, because
 * the printer refuses a new one while another runs. The list routine then shows the error and
 * returns false; the picture routine passes it on to its caller.
 */
#include "PrintRoutines.h"

#include "Application.h"
#include "Clipboard.h"
#include "ExtListView.h"
#include "MessageBox.h"
#include "Printer.h"
#include "StatusBar.h"

#include <QDateTime>
#include <QLocale>
#include <QPainter>

namespace {

// What the list print takes of a row before its last column.
constexpr qsizetype kListLineHead = 255;

// SubItem counts from the second column, so column c is SubItem(row, c - 1) and the last is
// columns - 2. The cut falls on the joined head, separator included: a caption of 255 characters
// or more runs straight into the last column.
QString ListRowLine(const TExtlistView& list, int row, int columns)
{
    if (columns < 2)
        return list.Caption(row);
    QString head = list.Caption(row) + QLatin1Char(' ');
    for (int column = 1; column < columns - 1; ++column)
        head += list.SubItem(row, column - 1) + QLatin1Char(' ');
    head.truncate(kListLineHead);
    return head + list.SubItem(row, columns - 2);
}

void BeginJob(TPrinter& printer, const QString& title)
{
    if (!printer.BeginDoc(title))
        throw EInOutError(kPrintErrorText.toStdString());
}

void EndJob(TPrinter& printer)
{
    if (!printer.EndDoc())
        throw EInOutError(kPrintErrorText.toStdString());
}

}  // namespace

void ShowPrintError()
{
    ShowMessageBox(nullptr, {ApplicationTitle(), kPrintErrorText, TMsgIcon::Stop, TMsgButtons::Ok});
}

bool PrintListView(const QString& title, const TExtlistView& list, TStatusBar* panels, std::uint16_t panelIndex)
{
    if (panels)
        panels->SetPanelText(panelIndex, QStringLiteral("please wait, printing..."));
    bool printed = true;
    try {
        TPrinter& printer = Printer();
        BeginJob(printer, title);
        // The job begins outside this block, as one that failed to begin has nothing to end.
        try {
            TPrinterText text(printer, printer.Canvas().font());
            if (!title.isEmpty()) {
                const QLocale locale = QLocale::system();
                const QDateTime now = QDateTime::currentDateTime();
                text.WriteLine(title + QStringLiteral(" (") + locale.toString(now.date(), QLocale::ShortFormat) +
                               QLatin1Char(' ') + locale.toString(now.time(), QLocale::LongFormat) + QLatin1Char(')'));
                text.WriteLine(QStringLiteral(" "));
            }
            const int columns = list.columnCount();
            for (int row = 0; row < list.RowCount(); ++row)
                text.WriteLine(ListRowLine(list, row, columns));
        } catch (const EInOutError&) {
            printer.EndDoc();
            throw;
        }
        EndJob(printer);
    } catch (const EInOutError&) {
        ShowPrintError();
        printed = false;
    }
    if (panels)
        panels->SetPanelText(panelIndex, QString());
    return printed;
}

QRect ScaledPictureRect(QSize bitmap, QSize page)
{
    // In 64 bits: a bitmap of a few pixels on a huge page doubles many times.
    std::int64_t width = bitmap.width(), height = bitmap.height();
    // A 0 x 0 bitmap would stay at zero when doubled, and the loop would not end.
    if (width > 0 && height > 0) {
        // 640 x 480 on a 4800 x 6600 page becomes 1280 x 960, then 2560 x 1920, and stops there
        // because 2560 is no longer under 2400.
        while (height < page.height() / 2 && width < page.width() / 2) {
            width *= 2;
            height *= 2;
        }
    }
    const auto x = (page.width() - width) / 2;
    const auto y = (page.height() - height) / 2;
    return {static_cast<int>(x), static_cast<int>(y), static_cast<int>(width), static_cast<int>(height)};
}

void PrintBitmapScaled(const QImage& bitmap)
{
    TPrinter& printer = Printer();
    QPainter& canvas = printer.Canvas();
    const QRect target = ScaledPictureRect(bitmap.size(), {printer.PageWidth(), printer.PageHeight()});
    if (bitmap.isNull() || target.isEmpty())
        return;
    canvas.drawImage(target, bitmap, bitmap.rect());
}

bool PrintClipboardPicture()
{
    // Fetched before the job begins, since even a job with nothing drawn gives a page.
    const QImage bitmap = ClipboardImage();
    if (bitmap.isNull())
        return false;
    TPrinter& printer = Printer();
    BeginJob(printer, QString());
    try {
        PrintBitmapScaled(bitmap);
    } catch (...) {
        printer.EndDoc();
        throw;
    }
    EndJob(printer);
    return true;
}
