/*
 * Checks the printer by running real jobs into PDF files and reading them back with the pdftotext
 * and pdfinfo programs, which must be installed. Each test gets its own temporary folder, so file
 * numbering starts again at 001, while the printer object itself is shared and each job must be
 * over before the next begins. The tests cover line and document paging, file numbering and a job
 * that cannot begin.
 */
#include "Printer.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

// Points the printer at a fresh PDF folder for one test.
class PrinterTest : public ::testing::Test {
protected:
    void SetUp() override { qputenv("ORBELANE_PRINT_TO_PDF", folder_.path().toLocal8Bit()); }
    void TearDown() override { qunsetenv("ORBELANE_PRINT_TO_PDF"); }

    // Returns what the program wrote to standard output. One that does not finish within 60
    // seconds, or cannot be started, fails the test under its name.
    static QString Run(const QString& program, const QStringList& arguments)
    {
        QProcess process;
        process.start(program, arguments);
        EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
        return QString::fromUtf8(process.readAllStandardOutput());
    }
    static QString Text(const QString& pdf)
    {
        // The final "-" sends the text to standard output, where Run collects it.
        return Run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    }
    static int Pages(const QString& pdf)
    {
        const QString info = Run(QStringLiteral("pdfinfo"), {pdf});
        // Reads the count after the six characters of "Pages:". Without such a line the result is
        // -1, which matches no page count the tests expect.
        for (const QString& line : info.split(QLatin1Char('\n')))
            if (line.startsWith(QStringLiteral("Pages:")))
                return line.mid(6).trimmed().toInt();
        return -1;
    }

    QTemporaryDir folder_;
};

TEST_F(PrinterTest, LinesGoOneBelowTheOtherAndOntoNewPages)
{
    TPrinter& printer = Printer();
    ASSERT_TRUE(printer.BeginDoc(QStringLiteral("lines")));
    EXPECT_TRUE(printer.Printing());
    EXPECT_GT(printer.PageWidth(), 1000);  // high resolution: thousands of pixels a page
    EXPECT_GT(printer.PageHeight(), printer.PageWidth());
    {
        TPrinterText text(printer, QFont(QStringLiteral("DejaVu Sans Mono"), 10));
        for (int line = 1; line <= 150; ++line)
            text.WriteLine(QStringLiteral("line %1 of the job").arg(line));
    }
    ASSERT_TRUE(printer.EndDoc());
    EXPECT_FALSE(printer.Printing());
    const QString pdf = printer.LastPdfFile();
    EXPECT_EQ(QFileInfo(pdf).fileName(), QStringLiteral("print-001.pdf"));
    // At about 60 lines a page, 150 lines fill two pages and run onto a third.
    EXPECT_EQ(Pages(pdf), 3);  // about 60 lines of 10-point text fit an A4 or Letter page
    const QString text = Text(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("line 1 of the job")));
    EXPECT_TRUE(text.contains(QStringLiteral("line 150 of the job")));
    EXPECT_LT(text.indexOf(QStringLiteral("line 9 of")), text.indexOf(QStringLiteral("line 10 of")));
}

TEST_F(PrinterTest, EachJobHasAFileOfItsOwnAndAnEmptyJobIsAPage)
{
    TPrinter& printer = Printer();
    ASSERT_TRUE(printer.BeginDoc(QString()));
    ASSERT_TRUE(printer.EndDoc());
    ASSERT_TRUE(printer.BeginDoc(QString()));
    ASSERT_TRUE(printer.EndDoc());
    // The first job's file exists by the time the second begins, so the search for a free number
    // passes over 001.
    EXPECT_EQ(QFileInfo(printer.LastPdfFile()).fileName(), QStringLiteral("print-002.pdf"));
    EXPECT_EQ(Pages(printer.LastPdfFile()), 1);
    EXPECT_FALSE(printer.EndDoc());  // no job runs
}

TEST_F(PrinterTest, AJobThatCannotBeginIsRefusedAndWritingThenFails)
{
    // The folder does not exist, so the PDF file cannot be opened and the job is refused.
    qputenv("ORBELANE_PRINT_TO_PDF", (folder_.path() + QStringLiteral("/missing/folder")).toLocal8Bit());
    TPrinter& printer = Printer();
    EXPECT_FALSE(printer.BeginDoc(QStringLiteral("nowhere")));
    EXPECT_FALSE(printer.Printing());
    EXPECT_THROW(printer.Canvas(), EInOutError);
}

TEST_F(PrinterTest, ADocumentPrintsItsTextAcrossPages)
{
    QTextDocument document;
    QString text;
    // Each newline ends a paragraph, so the text makes 120 numbered lines, too many for one page
    // at 12 points.
    for (int paragraph = 1; paragraph <= 120; ++paragraph)
        text += QStringLiteral("Paragraph %1 of the document\n").arg(paragraph);
    document.setPlainText(text);
    document.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 12));
    ASSERT_TRUE(Printer().PrintDocument(document, QStringLiteral("a document")));
    const QString pdf = Printer().LastPdfFile();
    // Only a lower bound, as the exact count depends on the paper and the font.
    EXPECT_GE(Pages(pdf), 2);
    const QString printed = Text(pdf);
    EXPECT_TRUE(printed.contains(QStringLiteral("Paragraph 1 of the document")));
    // Finding the last paragraph shows that the pages after the first were drawn with their own
    // part of the document.
    EXPECT_TRUE(printed.contains(QStringLiteral("Paragraph 120 of the document")));
}

} // namespace
