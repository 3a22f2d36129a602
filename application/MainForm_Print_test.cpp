// The main window's print, copy, paste, find and save commands, under an X server of their own
// so that the clipboard is a real one; prints are read back from the PDF files they make.
#include "MainForm_Pages_test.h"

#include "ui_MainForm.h"

#include "Clipboard.h"
#include "ExtListView.h"
#include "FindDialog.h"
#include "OvcFileViewer.h"
#include "OvcTextFileEditor.h"
#include "PictureControl.h"
#include "PrintReadBack_test.h"
#include "PrintRoutines.h"
#include "PrintSetupForm.h"
#include "Printer.h"
#include "RichEdit.h"

#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPageSize>
#include <QPrintDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QTest>

namespace {

using namespace printtest;

// Fixture whose modal dialog hook plays the user. A test sets range_, fromPage_, toPage_, accept_
// or saveAs_ before it triggers a command, then reads back what the hook recorded (dialogs_,
// printOptions_, saveTitle_, proposed_) and fetches the printed job with NewPdf(). The hook
// captures this, so it reads those fields when a dialog opens, and a test may change them between
// two prints.
class PrintTest : public PagesTest {
protected:
    void SetUp() override
    {
        PagesTest::SetUp();
        // A fatal failure here makes GoogleTest skip the test body, so no test runs without a
        // folder to print into.
        ASSERT_TRUE(pdfFolder_.isValid());
        // Set before any form command runs; NewPdf() accepts only files whose path starts with
        // this folder.
        qputenv("ORBELANE_PRINT_TO_PDF", pdfFolder_.path().toLocal8Bit());
        // The print dialog is answered with the range a test chooses.
        SetModalDialogHook([this](QDialog& dialog) {
            // Recorded before the dialog is answered, so rejected dialogs are listed too, and an
            // empty list proves that a command asked nothing.
            dialogs_ << dialog.objectName();
            if (auto* print = qobject_cast<QPrintDialog*>(&dialog)) {
                printOptions_ = print->options();
                // The print dialog is not run here: the hook writes the answer straight onto the
                // dialog's printer, as if the user had chosen it. From 0 to 0 is QPrinter's way of
                // saying that no page limits are set.
                print->printer()->setPrintRange(range_);
                print->printer()->setFromTo(fromPage_, toPage_);
                // Every return in the lambda is an int, because a lambda without a declared return
                // type must deduce the same type from each of them.
                return int(accept_ ? QDialog::Accepted : QDialog::Rejected);
            }
            if (auto* save = qobject_cast<QFileDialog*>(&dialog)) {
                // Title and proposed name are read before selectFile() replaces the selection;
                // afterwards the name the command had proposed would be lost. An empty saveAs_
                // means the user cancels, and the two values are still recorded.
                saveTitle_ = save->windowTitle();
                proposed_ = save->selectedFiles().value(0);
                if (!saveAs_.isEmpty())
                    save->selectFile(saveAs_);
                return int(saveAs_.isEmpty() ? QDialog::Rejected : QDialog::Accepted);
            }
            // Dialogs that are neither print nor file dialogs go to the test's own handler, and
            // are cancelled when it has set none.
            return otherDialog_ ? otherDialog_(dialog) : int(QDialog::Rejected);
        });
    }
    void TearDown() override
    {
        qunsetenv("ORBELANE_PRINT_TO_PDF");
        // The range stays on the printer between jobs. A Selection or PageRange left by one test
        // would be met by a later print that opens no dialog, such as a picture's.
        Printer().Device().setPrintRange(QPrinter::AllPages);
        PagesTest::TearDown();
    }

    // The PDF of the job the command printed, or empty when it printed none.
    QString NewPdf()
    {
        // LastPdfFile() may still name an earlier job, so the name alone does not prove that the
        // last command printed. A file outside this test's folder, or one already handed out,
        // counts as no new job.
        const QString pdf = Printer().LastPdfFile();
        if (pdf.isEmpty() || !pdf.startsWith(pdfFolder_.path()) || printed_.contains(pdf))
            return {};
        // Marks the file as seen, so a second call without a print in between returns an empty
        // string. Tests therefore keep the result when they need it twice, and call this once for
        // each print.
        printed_ << pdf;
        return pdf;
    }
    // Goes through the QAction rather than the form's handler, so the enabled state counts:
    // triggering a disabled action does nothing. The name must exist on the form, as the pointer
    // is not checked.
    void Trigger(const char* action) { Form().findChild<QAction*>(QString::fromLatin1(action))->trigger(); }
    QString WriteLines(const QString& name, int count, const char* format, const char* end)
    {
        QByteArray bytes;
        for (int line = 0; line < count; ++line)
            bytes += QByteArray(format).replace("%", QByteArray::number(line)) + end;
        return WriteFile(name, bytes);
    }
    // The active page's view as a T, or null when the page shows another kind of widget; callers
    // assert on it before use.
    template <class T>
    T* Shown()
    {
        return qobject_cast<T*>(ShownView(ActivePage()));
    }

    // Deleted with its files when the fixture is destroyed, so PDFs must be read within the test
    // that made them.
    QTemporaryDir pdfFolder_;
    // PDFs that NewPdf() has already returned.
    QStringList printed_;
    QStringList dialogs_;
    // The answer given to the next print dialog; the page numbers below matter when it is
    // PageRange.
    QPrinter::PrintRange range_ = QPrinter::AllPages;
    int fromPage_ = 0, toPage_ = 0;
    bool accept_ = true;
    QAbstractPrintDialog::PrintDialogOptions printOptions_;
    QString saveTitle_, proposed_, saveAs_;
    // Answers dialogs other than print and file dialogs; its return value becomes the dialog's
    // result.
    std::function<int(QDialog&)> otherDialog_;
};

TEST_F(PrintTest, AllOfABreakByteViewReadsTheFileToItsEnd)
{
    const QString file = WriteLines(QStringLiteral("many.txt"), 3000, "line % of the file", "\n");
    TMainForm& form = Form();
    // The last argument is the break byte, here 10, the line feed. The argument before it is the
    // record length, which this kind of view leaves at 0.
    form.OpenFilePage(vkBreakByte, file, 0, 10);
    auto* viewer = Shown<TOvcFileViewer>();
    ASSERT_NE(viewer, nullptr);
    form.Print1Click();
    EXPECT_EQ(dialogs_, QStringList{QStringLiteral("PrintDialog1")});
    // Only the selection option is added before a list or rich text has printed; printing to a
    // file is always offered.
    EXPECT_EQ(form.PrintDialog1Options(), 4);
    EXPECT_TRUE(printOptions_.testFlag(QAbstractPrintDialog::PrintSelection));
    EXPECT_TRUE(printOptions_.testFlag(QAbstractPrintDialog::PrintToFile));
    // Qt's dialog reports chosen page numbers as its range only with this option; the choice
    // itself is greyed while the options above leave page numbers out.
    EXPECT_TRUE(printOptions_.testFlag(QAbstractPrintDialog::PrintPageRange));
    // Counted after the print: printing everything has to bring the viewer to the end of the file,
    // so the count is then the full 3000.
    EXPECT_EQ(viewer->GetLineCount(), 3000);
    const QString pdf = NewPdf();
    ASSERT_FALSE(pdf.isEmpty());
    const QStringList lines = PdfLines(pdf);
    ASSERT_EQ(lines.size(), 3000);
    // The viewer shows the break byte at a line's end as an unprintable character.
    EXPECT_EQ(lines.first(), QStringLiteral("line 0 of the file."));
    EXPECT_EQ(lines.last(), QStringLiteral("line 2999 of the file."));
    EXPECT_GT(PdfPages(pdf), 20);
    EXPECT_EQ(form.PrintTitle(), file);
}

TEST_F(PrintTest, ASelectionPrintsFromItsFirstColumnToItsLast)
{
    const QString file = WriteLines(QStringLiteral("sel.txt"), 8, "%bcdefghij", "\n");
    TMainForm& form = Form();
    form.OpenFilePage(vkBreakByte, file, 0, 10);
    auto* viewer = Shown<TOvcFileViewer>();
    ASSERT_NE(viewer, nullptr);
    viewer->SetSelection(3, 5, 5, 2, true);
    range_ = QPrinter::Selection;
    form.Print1Click();
    const QStringList lines = PdfLines(NewPdf());
    // Monospaced: the five blanks keep the rest of line 3 in its column.
    EXPECT_EQ(lines, (QStringList{QStringLiteral("     fghij."), QStringLiteral("4bcdefghij."), QStringLiteral("5b")}));

    // Without a selection: the caret's line as blanks up to the caret column, so no text.
    viewer->SetCaretPosition(2, 4, false);
    form.Print1Click();
    // An empty job still makes a PDF. The check that a file exists tells "printed without text"
    // apart from "did not print", since PdfLines() alone could not.
    const QString pdf = NewPdf();
    ASSERT_FALSE(pdf.isEmpty());
    EXPECT_TRUE(PdfLines(pdf).isEmpty());
}

TEST_F(PrintTest, ThePageRangeSendsAnEmptyJobAndLongLinesPrintTheirFirst1024)
{
    QByteArray longLine;
    // 1500 characters cycling through a to z, longer than the 1024 that are printed, so the cut
    // shows in the text.
    for (int i = 0; i < 1500; ++i)
        longLine += char('a' + i % 26);
    const QString file = WriteFile(QStringLiteral("long.txt"), "short\n" + longLine + "\n");
    TMainForm& form = Form();
    form.OpenFilePage(vkBreakByte, file, 0, 10);
    // The file viewer has no page numbers to go by, so a page range yields a job with one blank
    // page rather than the pages asked for.
    range_ = QPrinter::PageRange;
    form.Print1Click();
    const QString empty = NewPdf();
    ASSERT_FALSE(empty.isEmpty());
    EXPECT_EQ(PdfPages(empty), 1);
    EXPECT_TRUE(PdfLines(empty).isEmpty());
    // The current page is a page number too.
    range_ = QPrinter::CurrentPage;
    form.Print1Click();
    const QString current = NewPdf();
    ASSERT_FALSE(current.isEmpty());
    EXPECT_TRUE(PdfLines(current).isEmpty());

    range_ = QPrinter::AllPages;
    form.Print1Click();
    const QStringList lines = PdfLines(NewPdf());
    ASSERT_EQ(lines.size(), 2);
    // Exactly the first 1024 characters, with no dot at the end: the break byte stands at column
    // 1500, beyond the cut.
    EXPECT_EQ(lines[1], QString::fromLatin1(longLine.left(1024)));
}

TEST_F(PrintTest, AllOfARecordLengthViewPrintsEveryLineItsFirstIncluded)
{
    TMainForm& form = Form();
    // The third argument is the record length: the file is shown in lines of 80 characters.
    form.OpenFilePage(vkRecordLength, Fixture("records.txt"), 80, 0);
    auto* editor = Shown<TOvcTextFileEditor>();
    ASSERT_NE(editor, nullptr);
    ASSERT_GT(editor->LineCount(), 2);
    form.Print1Click();
    const QStringList lines = PdfLines(NewPdf());
    ASSERT_EQ(lines.size(), editor->LineCount());
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("word000 word001")));
    // LineText() counts lines from 1, so LineCount() is the last line's number. Blanks at both
    // ends are trimmed, so padding does not decide the comparison.
    EXPECT_EQ(lines.last(), editor->LineText(editor->LineCount()).trimmed());
}

TEST_F(PrintTest, APicturePagePrintsWithoutADialogAndLeavesItsPictureOnTheClipboard)
{
    TMainForm& form = Form();
    form.OpenFilePage(vkPicture, Fixture("logo.bmp"), 0, 0);
    auto* image = Shown<TImage>();
    ASSERT_NE(image, nullptr);
    form.Print1Click();
    EXPECT_TRUE(dialogs_.isEmpty());
    // Both pictures are brought to RGB32 first, because QImage compares formats as well as pixels
    // and the clipboard may hand back another format.
    EXPECT_EQ(ClipboardImage().convertToFormat(QImage::Format_RGB32),
              image->ToImage().convertToFormat(QImage::Format_RGB32));
    const QString pdf = NewPdf();
    ASSERT_FALSE(pdf.isEmpty());
    const QList<QImage> images = PdfImages(pdf);
    ASSERT_EQ(images.size(), 1);
    EXPECT_EQ(images[0].size(), QSize(24, 16));
    const QPrinter& device = Printer().Device();
    // The size expected on paper, in device pixels. The ink box is measured at 50 dots per inch,
    // so the planned size is scaled by 50 / resolution: 2400 pixels at 1200 dpi would be 100. The
    // tolerance of 2 allows for rounding and soft edges.
    const QRect planned = ScaledPictureRect({24, 16}, device.pageLayout().paintRectPixels(device.resolution()).size());
    const QRect ink = PdfInkBox(pdf, 50);
    EXPECT_NEAR(ink.width(), planned.width() * 50.0 / device.resolution(), 2);
    EXPECT_NEAR(ink.height(), planned.height() * 50.0 / device.resolution(), 2);
}

TEST_F(PrintTest, AnArchiveListPrintsItsHeadingAndRowsAndThePanelNamesTheFileAgain)
{
    TMainForm& form = Form();
    form.OpenFilePage(vkArchive, Fixture("three.zip"), 0, 0);
    auto* list = Shown<TExtlistView>();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->RowCount(), 3);
    range_ = QPrinter::Selection;  // the range is not used for lists
    form.Print1Click();
    EXPECT_EQ(form.PrintDialog1Options(), 31);
    EXPECT_TRUE(printOptions_.testFlag(QAbstractPrintDialog::PrintPageRange));
    const QStringList lines = PdfLines(NewPdf());
    // One heading and three rows, although the dialog answered Selection.
    ASSERT_EQ(lines.size(), 4) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Contents of ") + Fixture("three.zip") + QStringLiteral(" (")))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith(list->Caption(0)));
    EXPECT_EQ(Panel(2), Fixture("three.zip"));
    // The dialog answered Selection, so finding AllPages here shows that the list print put the
    // range back itself, which keeps the next job from inheriting it.
    EXPECT_EQ(Printer().Device().printRange(), QPrinter::AllPages);
}

TEST_F(PrintTest, RichTextPrintsWholeAndTheSearchPagePrintsNothing)
{
    TMainForm& form = Form();
    // The form starts on its search page. Printing there opens no dialog, makes no file and gives
    // no message; the later check for exactly one message, the copy command's, covers the last
    // point.
    form.Print1Click();
    EXPECT_TRUE(dialogs_.isEmpty());
    EXPECT_TRUE(NewPdf().isEmpty());
    form.SpeedButton3Click();
    EXPECT_EQ(messages_, QStringList{QStringLiteral("Data from this page copied to the clipboard")});

    form.OpenFilePage(vkPlainText, Fixture("notes.txt"), 0, 0);
    form.Print1Click();
    EXPECT_EQ(form.PrintDialog1Options(), 31);
    const QStringList lines = PdfLines(NewPdf());
    EXPECT_EQ(lines, (QStringList{QStringLiteral("First line of the notes"), QStringLiteral("Second line"),
                                  QStringLiteral("Third line")}));

    // Cancel prints nothing.
    accept_ = false;
    form.Print1Click();
    EXPECT_TRUE(NewPdf().isEmpty());
}

TEST_F(PrintTest, RichTextPrintsThePagesOrTheSelectionChosen)
{
    TMainForm& form = Form();
    form.OpenFilePage(vkPlainText, WriteLines(QStringLiteral("numbered.txt"), 300, "line %", "\n"), 0, 0);
    form.Print1Click();
    const QString all = NewPdf();
    const int pages = PdfPages(all);
    ASSERT_EQ(PdfLines(all).size(), 300);
    ASSERT_GE(pages, 3);
    // Text of a single page: pdftotext gets the same number as first and last page and writes to
    // standard output. Pages count from 1.
    const auto pageText = [](const QString& pdf, int page) {
        return QString::fromUtf8(
            RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                                  QString::number(page), pdf, QStringLiteral("-")}));
    };

    // "Pages from 2 to 2": page 2 alone, as all pages print it.
    range_ = QPrinter::PageRange;
    // The page printed alone is page 1 of its own PDF, so it is compared with page 2 of the full
    // print. Equal text shows that the pages break at the same places in both jobs.
    fromPage_ = toPage_ = 2;
    form.Print1Click();
    const QString second = NewPdf();
    EXPECT_EQ(PdfPages(second), 1);
    EXPECT_EQ(pageText(second, 1), pageText(all, 2));
    EXPECT_TRUE(pageText(second, 1).startsWith(QStringLiteral("line ")));
    EXPECT_FALSE(pageText(second, 1).contains(QStringLiteral("line 0\n")));
    EXPECT_TRUE(messages_.isEmpty());

    // Pages past the end: nothing to print, and the user is told.
    fromPage_ = toPage_ = pages + 1;
    form.Print1Click();
    // Called for its side effect: if the failed job left a PDF behind, it is marked as seen and
    // cannot be taken for the next job's.
    NewPdf();
    EXPECT_EQ(messages_, QStringList{QStringLiteral("Error Printing text.")});
    messages_.clear();

    // The selection: its lines only.
    auto* edit = Shown<TRichEdit>();
    ASSERT_NE(edit, nullptr);
    const QString text = edit->toPlainText();
    edit->SetSelStart(static_cast<int>(text.indexOf(QStringLiteral("line 7\n"))));
    edit->SetSelLength(static_cast<int>(text.indexOf(QStringLiteral("line 9\n")) - edit->SelStart()));
    range_ = QPrinter::Selection;
    form.Print1Click();
    EXPECT_EQ(PdfLines(NewPdf()), (QStringList{QStringLiteral("line 7"), QStringLiteral("line 8")}));
    EXPECT_TRUE(messages_.isEmpty());
}

TEST_F(PrintTest, AJobThatCannotBeginSaysSoAndPrintsNothing)
{
    // Replaces the folder set in SetUp() by a path that does not exist, so no PDF can be created
    // there. One text view and one picture are printed, as both paths must report the failure with
    // the same text.
    qputenv("ORBELANE_PRINT_TO_PDF", pdfFolder_.filePath(QStringLiteral("missing/folder")).toLocal8Bit());
    TMainForm& form = Form();
    form.OpenFilePage(vkBreakByte, Fixture("lines_lf.txt"), 0, 10);
    form.Print1Click();
    form.OpenFilePage(vkPicture, Fixture("logo.bmp"), 0, 0);
    form.Print1Click();
    EXPECT_EQ(messages_, (QStringList{kPrintErrorText, kPrintErrorText}));
}

TEST_F(PrintTest, CopyAndPasteGoThroughTheSystemClipboard)
{
    TMainForm& form = Form();
    form.OpenFilePage(vkPlainText, Fixture("notes.txt"), 0, 0);
    auto* edit = Shown<TRichEdit>();
    ASSERT_NE(edit, nullptr);
    edit->SetSelStart(0);
    edit->SetSelLength(5);
    Trigger("CopytoClipboard1");
    // XclipRead() fetches the text through the X selection, so the copy must really have reached
    // the system clipboard and not just the application's own state.
    EXPECT_EQ(XclipRead(QStringLiteral("UTF8_STRING")), QByteArray("First"));
    EXPECT_EQ(messages_.value(0), QStringLiteral("Data from this page copied to the clipboard"));

    {
        // The owner holds the clipboard while it is in scope, so the paste has to happen inside
        // this block.
        TXclipOwner owner("pasted ", QStringLiteral("UTF8_STRING"));
        edit->SetSelStart(0);
        // An empty selection at position 0 makes the paste an insertion: nothing is replaced, and
        // the old text follows directly after "pasted ".
        edit->SetSelLength(0);
        Trigger("PastefromClipboard1");
    }
    EXPECT_TRUE(edit->toPlainText().startsWith(QStringLiteral("pasted First line")));

    form.OpenFilePage(vkPicture, Fixture("logo.bmp"), 0, 0);
    auto* image = Shown<TImage>();
    ASSERT_NE(image, nullptr);
    // The same action as above, now with a picture page active: what is copied depends on the
    // active page.
    Trigger("CopytoClipboard1");
    const QImage out = QImage::fromData(XclipRead(QStringLiteral("image/png")), "PNG");
    EXPECT_EQ(out.convertToFormat(QImage::Format_RGB32), image->ToImage().convertToFormat(QImage::Format_RGB32));

    QImage other(9, 7, QImage::Format_RGB32);
    other.fill(QColor(0, 180, 90));
    // The picture is encoded as PNG in memory because the clipboard owner serves raw bytes. PNG is
    // lossless, so the pasted pixels can be compared exactly.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    other.save(&buffer, "PNG");
    messages_.clear();
    {
        TXclipOwner owner(png, QStringLiteral("image/png"));
        Trigger("PastefromClipboard1");
    }
    EXPECT_EQ(messages_, QStringList{QStringLiteral("Image pasted from clipboard")});
    EXPECT_EQ(image->ToImage().convertToFormat(QImage::Format_RGB32), other);
}

TEST_F(PrintTest, FindTakesShortSelectionsAndFindNextSelectsTheNextMatch)
{
    TMainForm& form = Form();
    // The test's numbers come from this text: 26 letters and 4 digits fill columns 0 to 29, then
    // "Line" starts at 31, "line" at 36 and "LINE" at 41.
    const QByteArray text = "abcdefghijklmnopqrstuvwxyz0123 Line line LINE\n";
    const QString file = WriteFile(QStringLiteral("find.txt"), text);
    form.OpenFilePage(vkPlainText, file, 0, 0);
    auto* edit = Shown<TRichEdit>();
    ASSERT_NE(edit, nullptr);
    auto* findNext = Form().findChild<QAction*>(QStringLiteral("FindNext1"));
    TFindDialog* dialog = form.FindDialog1();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->objectName(), QStringLiteral("FindDialog1"));
    EXPECT_FALSE(findNext->isEnabled());

    edit->SetSelStart(0);
    // The limit lies between 29 and 30 characters: a selection of 30 leaves the find text empty,
    // one of 29 is taken over as it stands.
    edit->SetSelLength(30);
    Trigger("Find1");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->FindText(), QString());
    EXPECT_FALSE(findNext->isEnabled());
    edit->SetSelLength(29);
    Trigger("Find1");
    EXPECT_EQ(dialog->FindText(), QStringLiteral("abcdefghijklmnopqrstuvwxyz012"));

    dialog->SetFindText(QStringLiteral("line"));
    edit->SetSelStart(0);
    edit->SetSelLength(0);
    Trigger("FindNext1");  // disabled: nothing
    EXPECT_EQ(edit->SelLength(), 0);
    // A search from the dialog is what enables Find Next; setting the find text, as above, does
    // not.
    form.FindDialog1Find();
    EXPECT_TRUE(findNext->isEnabled());
    EXPECT_EQ(edit->SelStart(), 31);  // case ignored: "Line"
    Trigger("FindNext1");
    EXPECT_EQ(edit->SelStart(), 36);
    // With case respected, the search from 0 passes "Line" at 31 and stops at 36. The next one
    // finds nothing, since only "LINE" at 41 follows, and that differs in case.
    dialog->findChild<QCheckBox*>(QStringLiteral("MatchCase"))->setChecked(true);
    edit->SetSelStart(0);
    form.FindDialog1Find();
    EXPECT_EQ(edit->SelStart(), 36);
    // A miss beeps and leaves the selection where it was.
    form.FindDialog1Find();
    EXPECT_EQ(edit->SelStart(), 36);
    EXPECT_EQ(edit->SelLength(), 4);

    // The file viewer searches from its caret, ignoring case.
    form.OpenFilePage(vkBreakByte, WriteFile(QStringLiteral("find2.txt"), text), 0, 10);
    auto* viewer = Shown<TOvcFileViewer>();
    ASSERT_NE(viewer, nullptr);
    // MatchCase is still checked from above, yet "LINE" finds "Line" at 31: the viewer does not
    // follow that option. The end column 35 is one past the last matched character.
    dialog->SetFindText(QStringLiteral("LINE"));
    form.FindDialog1Find();
    TLineIndex sl = 0, el = 0;
    TColIndex sc = 0, ec = 0;
    ASSERT_TRUE(viewer->GetSelection(sl, sc, el, ec));
    EXPECT_EQ(sc, 31);
    EXPECT_EQ(ec, 35);
}

TEST_F(PrintTest, FindOpensBesideTheMainWindowNotOverItsText)
{
    TMainForm& form = Form();
    const QRect screen = form.screen()->availableGeometry();
    // Half the screen's size near its top left corner leaves room to the right, so the dialog can
    // stand beside the window without leaving the screen.
    form.setGeometry(screen.left() + 20, screen.top() + 20, screen.width() / 2, screen.height() / 2);
    QCoreApplication::processEvents();
    form.OpenFilePage(vkPlainText, WriteFile(QStringLiteral("beside.txt"), "one two three\n"), 0, 0);
    Trigger("Find1");
    TFindDialog* dialog = form.FindDialog1();
    ASSERT_TRUE(dialog->isVisible());
    // The frame around a window is known only once the window system has shown it, so the geometry
    // is compared after this wait.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    EXPECT_FALSE(dialog->frameGeometry().intersects(form.frameGeometry()));
    // QRect::right() is left + width - 1, the last column inside the frame, so a dialog directly
    // next to the window has a left edge one greater and passes.
    EXPECT_GT(dialog->frameGeometry().left(), form.frameGeometry().right() - 1);
    EXPECT_TRUE(screen.contains(dialog->frameGeometry()));
    dialog->close();
}

TEST_F(PrintTest, SaveWritesThePictureInItsOwnFormatUnderTheNameAsTyped)
{
    TMainForm& form = Form();
    form.OpenFilePage(vkPlainText, Fixture("notes.txt"), 0, 0);
    // On a text page the command stops with a message before any file dialog opens.
    form.SaveanImageasBitmap1Click();
    EXPECT_EQ(messages_, QStringList{QStringLiteral("Active page is not an image...")});
    EXPECT_TRUE(dialogs_.isEmpty());

    form.OpenFilePage(vkPicture, Fixture("logo.bmp"), 0, 0);
    // The result is opened under precisely this name below, so an extension added by the save
    // command would make the test fail.
    saveAs_ = temp_.filePath(QStringLiteral("copy-without-extension"));
    form.SaveanImageasBitmap1Click();
    EXPECT_EQ(saveTitle_, QStringLiteral("Orbelane for Windows 95\\NT Bitmap Save Selection"));
    EXPECT_EQ(proposed_, Fixture("logo.bmp"));
    QFile saved(saveAs_), original(Fixture("logo.bmp"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    // Compared byte for byte, not as pixels: the saved file has to equal the loaded one.
    EXPECT_EQ(saved.readAll(), original.readAll());

    form.OpenFilePage(vkCapture, QString(), 0, 0);
    // An empty name makes the hook cancel the dialog; here only the proposed name is of interest,
    // and a capture has no file to take it from.
    saveAs_.clear();
    form.SaveanImageasBitmap1Click();
    EXPECT_TRUE(proposed_.endsWith(QStringLiteral("/Screen Capture"))) << proposed_.toStdString();
}

TEST_F(PrintTest, PrintSetupOffersPrintingToAPdfFile)
{
    TMainForm& form = Form();
    // The settings changed through the dialog land on this device, which later prints use as well,
    // so format, file name and page layout are kept and put back at the end.
    QPrinter& device = Printer().Device();
    const QPrinter::OutputFormat format = device.outputFormat();
    const QString fileName = device.outputFileName();
    const QPageLayout layout = device.pageLayout();
    QStringList entries;
    const QString target = temp_.filePath(QStringLiteral("setup.pdf"));
    // Runs inside PrintSetup1Click(), when the hook passes on a dialog it does not know. It
    // captures the test's locals by reference, so it may be called only while this test is
    // running.
    otherDialog_ = [&](QDialog& dialog) {
        auto* list = dialog.findChild<QComboBox*>(QStringLiteral("PrinterList"));
        for (int i = 0; list && i < list->count(); ++i)
            entries << list->itemText(i);
        list->setCurrentIndex(list->findText(TPrintSetupForm::kPdfEntry));
        dialog.findChild<QLineEdit*>(QStringLiteral("PdfFileName"))->setText(target);
        auto* paper = dialog.findChild<QComboBox*>(QStringLiteral("PaperSize"));
        paper->setCurrentIndex(paper->findData(int(QPageSize::Letter)));
        dialog.findChild<QRadioButton*>(QStringLiteral("Landscape"))->setChecked(true);
        // The platform's page setup serves no PDF output.
        EXPECT_FALSE(dialog.findChild<QPushButton*>(QStringLiteral("PageSetup"))->isEnabled());
        // accept() runs the form's own closing step, which must come after all the controls are
        // set.
        dialog.accept();
        return int(QDialog::Accepted);
    };
    form.PrintSetup1Click();
    EXPECT_EQ(dialogs_, QStringList{QStringLiteral("PrinterSetupDialog1")});
    EXPECT_TRUE(entries.contains(TPrintSetupForm::kPdfEntry));
    EXPECT_EQ(device.outputFormat(), QPrinter::PdfFormat);
    EXPECT_EQ(device.outputFileName(), target);
    // The next print is on that paper.
    form.OpenFilePage(vkPlainText, Fixture("notes.txt"), 0, 0);
    form.Print1Click();
    // NewPdf() returns a file only from the test's print folder, so the job went there even though
    // the setup names another target; the paper and its direction still come from the setup.
    const QString info = QString::fromUtf8(RunTool(QStringLiteral("pdfinfo"), {NewPdf()}));
    // Letter is 8.5 by 11 inches, at 72 points per inch 612 by 792; landscape swaps the two.
    EXPECT_TRUE(info.contains(QStringLiteral("792 x 612 pts"))) << info.toStdString();
    device.setOutputFormat(format);
    device.setOutputFileName(fileName);
    device.setPageLayout(layout);
}

TEST_F(PrintTest, IconsAreNeitherCopiedNorPrintedAndSaveAsTheirBytes)
{
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(QColor(40, 160, 40));
    const QString file = temp_.filePath(QStringLiteral("small.ico"));
    ASSERT_TRUE(icon.save(file, "ICO"));
    TMainForm& form = Form();
    form.OpenFilePage(vkPicture, file, 0, 0);
    ASSERT_NE(Shown<TImage>(), nullptr);
    ASSERT_EQ(Shown<TImage>()->Format(), TPictureFormat::Icon);
    // Cleared so that the count below covers just the two commands that follow.
    messages_.clear();
    Trigger("CopytoClipboard1");
    Trigger("Print1");
    // Copying and printing each give the same message, one per command, and the missing PDF shows
    // that the print stopped there.
    EXPECT_EQ(messages_, QStringList(2, QStringLiteral("Clipboard does not support Icons")));
    EXPECT_TRUE(NewPdf().isEmpty());

    // Saved as the bytes that were loaded.
    saveAs_ = temp_.filePath(QStringLiteral("saved.ico"));
    form.SaveanImageasBitmap1Click();
    QFile saved(saveAs_), original(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), original.readAll());
}

// A metafile page prints its picture drawn at its own size, and saves as the bytes it was loaded from.
TEST_F(PrintTest, AMetafilePrintsAsItsDrawnPictureAndSavesItsOwnBytes)
{
    const QString file = QStringLiteral(ORBELANE_SOURCE_DIR "/tests/fixtures/views/dibstretchblt.wmf");
    TMainForm& form = Form();
    form.OpenFilePage(vkPicture, file, 0, 0);
    auto* image = Shown<TImage>();
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->Format(), TPictureFormat::Metafile);
    form.Print1Click();
    const QList<QImage> images = PdfImages(NewPdf());
    ASSERT_EQ(images.size(), 1);
    EXPECT_EQ(images[0].size(), QSize(100, 100));
    // The middle of the picture's top left quarter, away from its edges. The bounds ask for a
    // mostly red pixel rather than an exact value, so small colour shifts on the way through the
    // PDF do not matter.
    const QColor topLeft = images[0].pixelColor(25, 25);
    EXPECT_GT(topLeft.red(), 180);
    EXPECT_LT(topLeft.green() + topLeft.blue(), 120);

    saveAs_ = temp_.filePath(QStringLiteral("saved.wmf"));
    form.SaveanImageasBitmap1Click();
    QFile saved(saveAs_), original(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), original.readAll());
}

// A capture page prints, copies and saves the pixels its picture holds, at their own size.
TEST_F(PrintTest, ACapturePageUsesItsOwnPixels)
{
    TMainForm& form = Form();
    form.OpenFilePage(vkCapture, QString(), 0, 0);
    auto* image = Shown<TImage>();
    ASSERT_NE(image, nullptr);
    // A capture page without a picture prints nothing, whatever the clipboard holds.
    image->Clear();
    // Something for the print to pick up by mistake; only its presence counts, so its pixels are
    // left unset.
    ClipboardSetImage(QImage(10, 10, QImage::Format_RGB32));
    form.Print1Click();
    EXPECT_TRUE(NewPdf().isEmpty());

    // A blue block of 160 by 100 in the middle of a near white 320 by 200 picture: columns 80 to
    // 239 and rows 50 to 149. A picture that is shifted, scaled or taken from the real screen
    // would not compare equal.
    QImage captured(320, 200, QImage::Format_RGB32);
    captured.fill(QColor(250, 250, 250));
    for (int y = 50; y < 150; ++y)
        for (int x = 80; x < 240; ++x)
            captured.setPixelColor(x, y, QColor(30, 60, 200));
    image->SetBitmap(captured);

    form.Print1Click();
    EXPECT_EQ(form.PrintTitle(), QStringLiteral("Screen Capture"));
    const QList<QImage> images = PdfImages(NewPdf());
    ASSERT_EQ(images.size(), 1);
    EXPECT_EQ(images[0].size(), captured.size());

    Trigger("CopytoClipboard1");
    EXPECT_EQ(QImage::fromData(XclipRead(QStringLiteral("image/png")), "PNG").convertToFormat(QImage::Format_RGB32),
              captured);

    saveAs_ = temp_.filePath(QStringLiteral("capture.bmp"));
    form.SaveanImageasBitmap1Click();
    EXPECT_EQ(QImage(saveAs_, "BMP").convertToFormat(QImage::Format_RGB32), captured);
}

// The record-length editor prints the lines of its selection, numbered from 1.
TEST_F(PrintTest, ARecordLengthSelectionPrintsItsLines)
{
    TMainForm& form = Form();
    form.OpenFilePage(vkRecordLength, Fixture("records.txt"), 40, 0);
    auto* editor = Shown<TOvcTextFileEditor>();
    ASSERT_NE(editor, nullptr);
    range_ = QPrinter::Selection;
    form.Print1Click();  // nothing selected: an empty job
    EXPECT_TRUE(PdfLines(NewPdf()).isEmpty());

    // The first call sets the anchor, the second, with true, extends the selection to position 50
    // of the same paragraph. With lines of 40 characters this runs from column 10 of the first
    // line to column 10 of the second.
    editor->SetCaretPosition({0, 10});
    editor->SetCaretPosition({0, 50}, true);
    int startLine = 0, startCol = 0, endLine = 0, endCol = 0;
    ASSERT_TRUE(editor->GetSelection(startLine, startCol, endLine, endCol));
    form.Print1Click();
    const QStringList lines = PdfLines(NewPdf());
    ASSERT_EQ(lines.size(), endLine - startLine + 1);
    // The first line counts from its start column, the last up to its end column. Trimming drops
    // the blanks that stand in for the unselected part in front.
    EXPECT_EQ(lines.first().trimmed(), editor->LineText(startLine).mid(startCol).trimmed());
    EXPECT_EQ(lines.last().trimmed(), editor->LineText(endLine).left(endCol).trimmed());
}

// The range a user chooses on the print dialog's own controls, as each print path prints it.
// The dialog runs its own accept step, so the range reaches the print as the dialog reports it.
struct TRangeCase {
    // Becomes the last part of the test's name, so it must be unique in the list and free of
    // blanks and punctuation.
    const char* name;
    TViewKind kind;
    const char* choice;  // the dialog's radio button: printAll, printRange ("Pages from"), printSelection
    // Typed into the dialog's page fields. For rich text, a from above 0 also selects the long
    // file of several pages.
    int from = 0, to = 0;
    // An archive list printed first (a rich text before a picture), so the dialog offers page numbers.
    bool afterList = false;
    // Checked for the file viewer and the record-length editor; lists, rich text and pictures have
    // their own checks, so 0 there carries no meaning.
    int lines = 0;           // the lines the job prints; -1: every line of the view
    bool manyPages = false;  // the job fills more than one page
};

// Replaces the base fixture's answer by one that works the real dialog: the hook shows it, sets
// its controls and runs its accept step, so the range is what Qt makes of those controls. The
// fields range_, fromPage_, toPage_ and accept_ have no effect here.
class PrintRangeTest : public PrintTest, public testing::WithParamInterface<TRangeCase> {
protected:
    void SetUp() override
    {
        // The base must come first, as it installs a hook of its own that would otherwise replace
        // the one below.
        PrintTest::SetUp();
        SetModalDialogHook([this](QDialog& dialog) {
            auto* print = qobject_cast<QPrintDialog*>(&dialog);
            if (!print)
                return int(QDialog::Rejected);
            print->show();
            QCoreApplication::processEvents();
            auto* pagesChoice = print->findChild<QRadioButton*>(QStringLiteral("printRange"));
            // Noted before any control is touched, one entry per print dialog.
            pageNumbersOffered_ << (pagesChoice && pagesChoice->isEnabled());
            const TRangeCase& c = GetParam();
            // Taken from choice_ and not from the case, because a case with a preceding print may
            // need another choice there. A greyed button can still be checked from code, so page
            // ranges are also tried where a user could not pick them.
            auto* choice = print->findChild<QRadioButton*>(choice_);
            // EXPECT and not ASSERT: the latter returns without a value, which a lambda returning
            // int does not allow.
            EXPECT_NE(choice, nullptr) << choice_.toStdString();
            if (choice)
                choice->setChecked(true);
            if (auto* from = print->findChild<QSpinBox*>(QStringLiteral("from")))
                from->setValue(c.from);
            if (auto* to = print->findChild<QSpinBox*>(QStringLiteral("to")))
                to->setValue(c.to);
            // A file name not yet taken, so the dialog asks nothing more.
            if (auto* file = print->findChild<QLineEdit*>(QStringLiteral("filename")))
                file->setText(pdfFolder_.filePath(QStringLiteral("dialog-%1.pdf").arg(pageNumbersOffered_.size())));
            print->accept();
            // The result as the dialog's accept step left it; had the dialog refused to close,
            // this would be Rejected and no job would follow.
            return print->result();
        });
    }
    QList<bool> pageNumbersOffered_;
    // Object name of the radio button to check in the next print dialog; it must be set before
    // each print that opens one.
    QString choice_;
};

TEST_P(PrintRangeTest, EachPathPrintsTheRangeAsTheDialogReturnsIt)
{
    const TRangeCase& c = GetParam();
    TMainForm& form = Form();
    // A picture prints without a dialog, so its range can come only from a job before it. The
    // assertion on PageRange makes sure that this condition really holds before the picture is
    // printed.
    if (c.afterList && c.kind == vkPicture) {
        // The rich text leaves its range on the printer: the picture print meets it.
        choice_ = QString::fromLatin1(c.choice);
        form.OpenFilePage(vkPlainText, Fixture("notes.txt"), 0, 0);
        form.Print1Click();
        ASSERT_FALSE(NewPdf().isEmpty());
        ASSERT_EQ(Printer().Device().printRange(), QPrinter::PageRange);
    } else if (c.afterList) {
        // The list is printed just for its effect on the dialog options, so it uses printAll and
        // not the case's own choice.
        choice_ = QStringLiteral("printAll");
        form.OpenFilePage(vkArchive, Fixture("three.zip"), 0, 0);
        form.Print1Click();
        ASSERT_FALSE(NewPdf().isEmpty());
    }
    QString file;
    int param = 0;
    switch (c.kind) {
    case vkHex:
    case vkBreakByte:
        file = WriteLines(QStringLiteral("three-hundred.txt"), 300, "line % of three hundred", "\r\n");
        // 13 is the carriage return of the "\r\n" endings. It is passed on for the break byte view
        // alone; the hex view shares the file but gets 0.
        param = 13;
        break;
    case vkRecordLength:
        file = Fixture("records.txt");
        param = 40;
        break;
    case vkArchive: file = Fixture("three.zip"); break;
    case vkPlainText:
        // Page numbers of a text of several pages: page 2 alone.
        file = c.from > 0 ? WriteLines(QStringLiteral("three-hundred.txt"), 300, "line % of three hundred", "\n")
                          : Fixture("notes.txt");
        break;
    default: file = Fixture("logo.bmp"); break;
    }
    // The third argument is the record length and the fourth the break byte, so param goes to one
    // of them, or to neither, depending on the kind.
    form.OpenFilePage(c.kind, file, c.kind == vkRecordLength ? param : 0, c.kind == vkBreakByte ? param : 0);
    QWidget* view = ShownView(ActivePage());
    ASSERT_NE(view, nullptr);
    int all = 0;
    if (auto* viewer = qobject_cast<TOvcFileViewer*>(view)) {
        viewer->SetSelection(3, 0, 5, 4, true);
        // Asking for a line far beyond the end before counting lets the count cover the whole
        // file; it is the number that a case with lines set to -1 is compared with.
        viewer->ClampLineForPrint(std::numeric_limits<TLineIndex>::max());
        all = viewer->GetLineCount();
    } else if (auto* editor = qobject_cast<TOvcTextFileEditor*>(view)) {
        // Records of 40 characters: lines 3 to 5 of the first paragraph.
        editor->SetCaretPosition({0, 85});
        editor->SetCaretPosition({0, 170}, true);
        all = editor->LineCount();
    }

    // Set only now, after a preceding print may have used another choice.
    choice_ = QString::fromLatin1(c.choice);
    form.Print1Click();
    const QString pdf = NewPdf();
    // Holds for every case, including those expecting no lines: an empty job still produces a
    // file.
    ASSERT_FALSE(pdf.isEmpty());
    const QStringList lines = PdfLines(pdf);
    if (c.kind == vkArchive) {
        // The same four lines whatever range was chosen, as a list print disregards it.
        EXPECT_EQ(lines.size(), 4) << lines.join(QLatin1Char('\n')).toStdString();  // heading and three rows
    } else if (c.kind == vkPlainText && c.from > 0) {
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_LT(lines.size(), 300);
        EXPECT_TRUE(lines.first().startsWith(QStringLiteral("line ")));
        EXPECT_NE(lines.first(), QStringLiteral("line 0 of three hundred"));
        EXPECT_TRUE(lines.last().endsWith(QStringLiteral(" of three hundred")));
    } else if (c.kind == vkPlainText) {
        EXPECT_EQ(lines.size(), 3) << lines.join(QLatin1Char('\n')).toStdString();
    } else if (c.kind == vkPicture) {
        EXPECT_TRUE(lines.isEmpty());
        EXPECT_EQ(PdfImages(pdf).size(), 1);
    } else {
        EXPECT_EQ(lines.size(), c.lines < 0 ? all : c.lines) << lines.join(QLatin1Char('\n')).left(400).toStdString();
    }
    // A job without lines still has one blank page, so 1 is right for the empty jobs too.
    if (c.manyPages)
        EXPECT_GT(PdfPages(pdf), 1);
    else
        EXPECT_EQ(PdfPages(pdf), 1);
    // The page numbers are offered once a list or rich text has printed, as the print
    // dialog's options then hold them; before, the choice is greyed.
    if (c.kind != vkPicture) {
        // Pictures are left out because they open no dialog, so the last entry would belong to the
        // rich text printed before.
        ASSERT_FALSE(pageNumbersOffered_.isEmpty());
        EXPECT_EQ(pageNumbersOffered_.last(), c.afterList || c.kind == vkArchive || c.kind == vkPlainText);
    }
}

// Each case gives name, view kind, choice, from, to, afterList, lines and manyPages. Page ranges
// on hex, break byte and record-length views expect 0 lines, also after a list has made the choice
// available, so both states of the dialog lead to the same empty job. The lambda at the end turns
// the case's name into the test's name, which lets a single case be picked by a filter.
INSTANTIATE_TEST_SUITE_P(
    Ranges, PrintRangeTest,
    testing::Values(TRangeCase{"HexAll", vkHex, "printAll", 0, 0, false, -1, true},
                    TRangeCase{"HexPages2To2", vkHex, "printRange", 2, 2, false, 0, false},
                    TRangeCase{"HexPages2To2AfterAList", vkHex, "printRange", 2, 2, true, 0, false},
                    TRangeCase{"HexSelection", vkHex, "printSelection", 0, 0, false, 3, false},
                    TRangeCase{"BreakBytePages1To1", vkBreakByte, "printRange", 1, 1, false, 0, false},
                    TRangeCase{"BreakByteAll", vkBreakByte, "printAll", 0, 0, false, 300, true},
                    TRangeCase{"RecordLengthPages1To1", vkRecordLength, "printRange", 1, 1, false, 0, false},
                    TRangeCase{"RecordLengthPages1To1AfterAList", vkRecordLength, "printRange", 1, 1, true, 0, false},
                    TRangeCase{"RecordLengthAll", vkRecordLength, "printAll", 0, 0, false, -1, false},
                    TRangeCase{"RecordLengthSelection", vkRecordLength, "printSelection", 0, 0, false, 3, false},
                    TRangeCase{"ArchiveListPages2To2", vkArchive, "printRange", 2, 2, false, 0, false},
                    TRangeCase{"ArchiveListSelection", vkArchive, "printSelection", 0, 0, false, 0, false},
                    TRangeCase{"RichTextPages2To2", vkPlainText, "printRange", 2, 2, false, 0, false},
                    TRangeCase{"PictureAfterRichTextPages2To2", vkPicture, "printRange", 2, 2, true, 0, false}),
    [](const testing::TestParamInfo<TRangeCase>& info) { return std::string(info.param.name); });

}  // namespace
