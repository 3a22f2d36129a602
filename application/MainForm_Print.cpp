// The commands that act on the view of the active page: print, printer setup, copy to and paste
// from the clipboard, find with find next, and saving the page's image to a file.
#include "MainForm.h"
#include "MainForm_Pages_p.h"

#include "ui_MainForm.h"

#include "Application.h"
#include "Clipboard.h"
#include "CodePages.h"
#include "ExtListView.h"
#include "FindDialog.h"
#include "MessageBox.h"
#include "OvcFileViewer.h"
#include "OvcTextFileEditor.h"
#include "PageControl.h"
#include "PictureControl.h"
#include "PrintRoutines.h"
#include "PrintSetupForm.h"
#include "Printer.h"
#include "RichEdit.h"
#include "StatusBar.h"

#include <QApplication>
#include <QFileDialog>
#include <QPrintDialog>
#include <QRadioButton>

#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <string>

using namespace pages;

namespace {

// The print dialog's option bits as the dialog component keeps them (bit 0, print to file, is
// not read: the dialog always offers printing to a file).
constexpr int kPoPageNums = 2;
constexpr int kPoSelection = 4;
// Lists and rich text: print to file, page numbers, selection, warning, help.
constexpr int kListPrintOptions = 31;
// The text print's line buffer, without its terminating NUL.
constexpr int kPrintLineLength = 1024;
// The file viewer's search from the caret, forward and ignoring case.
constexpr TViewerSearchOptions kFindNextOptions = 129;

// What the text print reads of a file viewer or the record-length editor.
struct TPrintLines {
    int first = 0;  // the lines of "All"
    int last = -1;
    bool selection = false;  // there is a selection to print (the file viewer always has one)
    int startLine = 0, startCol = 0, endLine = -1, endCol = 0;
    QFont font;
    // The printable line into a buffer of kPrintLineLength characters and a NUL; its length.
    std::function<int(int line, char* dest)> printable;
};

QString Cp1252Text(const char* bytes, int length)
{
    return QString::fromStdString(Cp1252ToUtf8(std::string_view(bytes, static_cast<std::size_t>(length))));
}

std::string TextToCp1252(const QString& text)
{
    std::string bytes;
    for (const char32_t ch : text.toUcs4()) {
        std::uint8_t byte = 0;
        UnicodeToCp1252(ch, byte);
        bytes.push_back(static_cast<char>(byte));
    }
    return bytes;
}

TPrintLines ViewerLines(TOvcFileViewer& viewer)
{
    TPrintLines lines;
    TLineIndex startLine = 0, endLine = 0;
    TColIndex startCol = 0, endCol = 0;
    viewer.GetSelection(startLine, startCol, endLine, endCol);
    lines.selection = true;
    lines.startLine = startLine;
    lines.startCol = startCol;
    lines.endLine = endLine;
    lines.endCol = endCol;
    lines.font = viewer.FixedFont().Font();
    lines.printable = [&viewer](int line, char* dest) { return viewer.GetPrintableLine(line, dest, kPrintLineLength); };
    return lines;
}

TPrintLines EditorLines(TOvcTextFileEditor& editor)
{
    TPrintLines lines;
    lines.selection = editor.GetSelection(lines.startLine, lines.startCol, lines.endLine, lines.endCol);
    lines.first = 1;
    lines.last = editor.LineCount();
    lines.font = editor.FixedFont().Font();
    lines.printable = [&editor](int line, char* dest) {
        return editor.GetPrintableLine(line, dest, kPrintLineLength + 1);
    };
    return lines;
}

// One printed line: the printable text, blanked before the selection's first column on its
// first line and cut after its last column on its last line.
QString PrintedLine(const TPrintLines& lines, int line, bool selectionRange)
{
    std::array<char, kPrintLineLength + 1> buffer{};
    int length = std::clamp(lines.printable(line, buffer.data()), 0, kPrintLineLength);
    if (selectionRange) {
        if (line == lines.startLine)
            std::fill_n(buffer.begin(), std::clamp(lines.startCol, 0, length), ' ');
        if (line == lines.endLine)
            length = std::clamp(lines.endCol, 0, length);
    }
    return Cp1252Text(buffer.data(), length);
}

// Prints the lines of the range the print dialog chose as one job titled title.
void PrintViewText(const TPrintLines& lines, const QString& title)
{
    TPrinter& printer = Printer();
    const QPrinter::PrintRange range = printer.Device().printRange();
    if (!printer.BeginDoc(title)) {
        ShowPrintError();
        return;
    }
    try {
        TPrinterText text(printer, lines.font);
        switch (range) {
        case QPrinter::AllPages:
            for (int line = lines.first; line <= lines.last; ++line)
                text.WriteLine(PrintedLine(lines, line, false));
            break;
        case QPrinter::Selection:
            if (lines.selection) {
                for (int line = lines.startLine; line <= lines.endLine; ++line)
                    text.WriteLine(PrintedLine(lines, line, true));
            }
            break;
        case QPrinter::PageRange:
        case QPrinter::CurrentPage:
            // A range of page numbers prints no line: the job stays empty.
            break;
        }
    } catch (...) {
        printer.EndDoc();
        throw;
    }
    if (!printer.EndDoc())
        ShowPrintError();
}

// The range the print dialog chose, as the rich edit prints it.
TRichEditPrintRange ChosenRichEditRange(const QPrinter& device)
{
    switch (device.printRange()) {
    case QPrinter::Selection: return {TRichEditPrintRange::TKind::Selection};
    case QPrinter::PageRange:
        return {TRichEditPrintRange::TKind::Pages, std::max(1, device.fromPage()),
                device.toPage() > 0 ? device.toPage() : std::numeric_limits<int>::max()};
    default: return {};
    }
}

// A job that printed no page (the range holds none) is no success either.
void PrintRichEdit(const TRichEdit& edit, const TRichEditPrintRange& range, const QString& title)
{
    TPrinter& printer = Printer();
    if (!printer.BeginDoc(title)) {
        ShowPrintError();
        return;
    }
    const int pages = edit.Print(printer.Canvas(), range);
    if (!printer.EndDoc() || pages == 0)
        ShowPrintError();
}

// Back to All, so that no later job meets a range that was not chosen for it.
void ResetPrintRange()
{
    QPrinter& device = Printer().Device();
    device.setPrintRange(QPrinter::AllPages);
    device.setFromTo(0, 0);
}

// While the print dialog shows, greys its page-number choice when the dialog's options leave
// page numbers out. Qt's dialog would offer them anyway, as a range for the print server.
class TPageNumbersGreyed : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The dialog sets its controls up as it is shown; they are greyed after that.
        if (event->type() == QEvent::Show) {
            if (auto* pages = watched->findChild<QRadioButton*>(QStringLiteral("printRange")))
                pages->setEnabled(false);
        }
        return QObject::eventFilter(watched, event);
    }
};

// The clipboard of the class library takes no icons.
void RefuseIcon(const TImage& image)
{
    if (image.Format() == TPictureFormat::Icon)
        throw EClipboardError(QStringLiteral("Clipboard does not support Icons"));
}

// False when the control holds no picture: the clipboard then keeps what it had.
bool CopyPicture(TImage& image)
{
    RefuseIcon(image);
    if (!image.CopyToClipboard())
        return false;
    CheckClipboardPut();
    return true;
}

}  // namespace

void TMainForm::ConnectPrintCommands()
{
    const std::pair<QAction*, void (TMainForm::*)()> handlers[] = {
        {ui->Print1, &TMainForm::Print1Click},
        {ui->PrintSetup1, &TMainForm::PrintSetup1Click},
        {ui->CopytoClipboard1, &TMainForm::SpeedButton3Click},
        {ui->PastefromClipboard1, &TMainForm::PastefromClipboard1Click},
        {ui->Find1, &TMainForm::Find1Click},
        {ui->FindNext1, &TMainForm::FindDialog1Find},
        {ui->SaveanImageasBitmap1, &TMainForm::SaveanImageasBitmap1Click},
    };
    for (const auto& [action, handler] : handlers)
        connect(action, &QAction::triggered, this,
                [this, handler = handler] { RunGuarded([&] { (this->*handler)(); }); });
}

TFindDialog* TMainForm::FindDialog1()
{
    // Made at the first find, not with the window: most sessions never search a page.
    if (!findDialog1_) {
        findDialog1_ = new TFindDialog(this);
        connect(findDialog1_, &TFindDialog::Find, this, [this] { RunGuarded([this] { FindDialog1Find(); }); });
    }
    return findDialog1_;
}

bool TMainForm::ExecPrintDialog1()
{
    QPrinter& device = Printer().Device();
    QPrintDialog dialog(&device, this);
    dialog.setObjectName(QStringLiteral("PrintDialog1"));
    // Printing to a file is always offered: without a print server it is the only destination.
    // The dialog always reports chosen page numbers as its range: without that option Qt hands
    // them to the print server instead, which never sees a PDF file, and every page would print.
    // Without the page-numbers option the choice is greyed.
    QAbstractPrintDialog::PrintDialogOptions options =
        QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange;
    if (printDialog1Options_ & kPoSelection)
        options |= QAbstractPrintDialog::PrintSelection;
    dialog.setOptions(options);
    TPageNumbersGreyed greyed;
    if (!(printDialog1Options_ & kPoPageNums))
        dialog.installEventFilter(&greyed);
    // A range the dialog does not offer is not chosen.
    const QPrinter::PrintRange range = device.printRange();
    if ((range == QPrinter::PageRange && !(printDialog1Options_ & kPoPageNums)) ||
        (range == QPrinter::Selection && !(options & QAbstractPrintDialog::PrintSelection)) ||
        range == QPrinter::CurrentPage)
        ResetPrintRange();
    return ExecModal(dialog) == QDialog::Accepted;
}

void TMainForm::Print1Click()
{
    QWidget* page = ui->PageControl1->ActivePage();
    for (QWidget* child : PageChildren(page)) {
        auto* label = qobject_cast<QLabel*>(child);
        if (label && label->property(kHintProperty).toString() == kPanelHint) {
            printTitle_ = label->text();
            continue;
        }
        if (!IsShown(child))
            continue;
        if (auto* list = qobject_cast<TExtlistView*>(child)) {
            printDialog1Options_ = kListPrintOptions;
            if (ExecPrintDialog1()) {
                ResetPrintRange();
                const QString panelText = ui->StatusBar1->PanelText(2);
                PrintListView(QStringLiteral("Contents of ") + printTitle_, *list, ui->StatusBar1, 2);
                // The panel names the page's file again: the view commands load the file it names.
                ui->StatusBar1->SetPanelText(2, panelText);
            }
        } else if (auto* edit = qobject_cast<TRichEdit*>(child)) {
            printDialog1Options_ = kListPrintOptions;
            // The rich text's print takes the chosen range from the printer, as the text print does.
            if (ExecPrintDialog1()) {
                PrintRichEdit(*edit, ChosenRichEditRange(Printer().Device()), printTitle_);
            }
        } else if (auto* image = qobject_cast<TImage*>(child)) {
            // Through the clipboard, as every picture print goes; the page's own pixels.
            // A control without a picture prints nothing, not what the clipboard held before.
            if (!CopyPicture(*image))
                continue;
            try {
                PrintClipboardPicture();
            } catch (const EInOutError&) {
                ShowPrintError();
            }
        } else if (auto* editor = qobject_cast<TOvcTextFileEditor*>(child)) {
            printDialog1Options_ |= kPoSelection;
            if (ExecPrintDialog1())
                PrintViewText(EditorLines(*editor), printTitle_);
        } else if (auto* viewer = qobject_cast<TOvcFileViewer*>(child)) {
            printDialog1Options_ |= kPoSelection;
            if (ExecPrintDialog1()) {
                TPrintLines lines = ViewerLines(*viewer);
                // Settles the line count when the file's end is not yet known.
                viewer->ClampLineForPrint(std::numeric_limits<TLineIndex>::max());
                lines.last = viewer->GetLineCount() - 1;
                PrintViewText(lines, printTitle_);
            }
        }
    }
}

void TMainForm::PrintSetup1Click()
{
    if (!printerSetupDialog1_)
        printerSetupDialog1_ = new TPrintSetupForm(Printer().Device(), this);
    printerSetupDialog1_->LoadFromPrinter();
    ExecModal(*printerSetupDialog1_);
}

void TMainForm::SpeedButton3Click()
{
    for (QWidget* child : PageChildren(ui->PageControl1->ActivePage())) {
        if (!IsShown(child))
            continue;
        if (auto* edit = qobject_cast<TRichEdit*>(child)) {
            if (edit->SelLength() > 0) {
                edit->CopyToClipboard();
                CheckClipboardPut();
            }
        } else if (auto* image = qobject_cast<TImage*>(child)) {
            CopyPicture(*image);
        } else if (auto* editor = qobject_cast<TOvcTextFileEditor*>(child)) {
            int startLine = 0, startCol = 0, endLine = 0, endCol = 0;
            if (editor->GetSelection(startLine, startCol, endLine, endCol)) {
                editor->CopyToClipboard();
                CheckClipboardPut();
            }
        } else if (auto* viewer = qobject_cast<TOvcFileViewer*>(child)) {
            TLineIndex startLine = 0, endLine = 0;
            TColIndex startCol = 0, endCol = 0;
            const bool selected = viewer->GetSelection(startLine, startCol, endLine, endCol);
            viewer->CopyToClipboard();
            if (selected)
                CheckClipboardPut();
        }
    }
    ShowMessage(QStringLiteral("Data from this page copied to the clipboard"));
}

void TMainForm::PastefromClipboard1Click()
{
    for (QWidget* child : PageChildren(ui->PageControl1->ActivePage())) {
        if (auto* edit = qobject_cast<TRichEdit*>(child)) {
            edit->PasteFromClipboard();
        } else if (auto* image = qobject_cast<TImage*>(child)) {
            // A clipboard without a picture leaves the page's picture as it is.
            if (image->PasteFromClipboard())
                ShowMessage(QStringLiteral("Image pasted from clipboard"));
        }
    }
}

void TMainForm::Find1Click()
{
    for (QWidget* child : PageChildren(ui->PageControl1->ActivePage())) {
        if (!IsShown(child))
            continue;
        auto* edit = qobject_cast<TRichEdit*>(child);
        if (edit && edit->SelLength() > 0 && edit->SelLength() < 30)
            FindDialog1()->SetFindText(edit->SelText());
        if (edit || qobject_cast<TOvcFileViewer*>(child) || qobject_cast<TOvcTextFileEditor*>(child))
            FindDialog1()->Execute();
    }
}

void TMainForm::FindDialog1Find()
{
    TFindDialog* const dialog = FindDialog1();
    const QString text = dialog->FindText();
    for (QWidget* child : PageChildren(ui->PageControl1->ActivePage())) {
        if (!IsShown(child))
            continue;
        if (auto* edit = qobject_cast<TRichEdit*>(child)) {
            // From the end of the selection to the end of the text; the direction is not used.
            const int start = edit->SelStart() + edit->SelLength();
            int types = 0;
            if (dialog->MatchCase())
                types |= RichEditFind::MatchCase;
            if (dialog->WholeWord())
                types |= RichEditFind::WholeWord;
            const int found = edit->FindText(text, start, edit->GetTextLen() - start, types);
            if (found < 0) {
                QApplication::beep();
            } else {
                edit->SetSelStart(found);
                edit->SetSelLength(static_cast<int>(text.size()));
            }
        } else if (auto* viewer = qobject_cast<TOvcFileViewer*>(child)) {
            viewer->SearchText(TextToCp1252(text), kFindNextOptions);
        } else if (auto* editor = qobject_cast<TOvcTextFileEditor*>(child)) {
            editor->Search(text);
        }
    }
    ui->FindNext1->setEnabled(!text.isEmpty());
}

void TMainForm::SaveanImageasBitmap1Click()
{
    QWidget* page = ui->PageControl1->ActivePage();
    if (GetPageState(page).kind != vkPicture) {
        ShowMessage(QStringLiteral("Active page is not an image..."));
        return;
    }
    QFileDialog dialog(this, ApplicationTitle() + QStringLiteral(" Bitmap Save Selection"));
    dialog.setObjectName(QStringLiteral("SaveDialog1"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.selectFile(ui->StatusBar1->PanelText(2));
    if (ExecModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString name = dialog.selectedFiles().constFirst();
    for (QWidget* child : PageChildren(page)) {
        auto* image = qobject_cast<TImage*>(child);
        QString error;
        if (image && !image->SaveToFile(name, &error))
            throw std::runtime_error(error.toStdString());
    }
}
