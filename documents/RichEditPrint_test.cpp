// The rich edit's print, read back from the PDF it writes with poppler's pdftotext and pdfinfo:
// the range chosen prints only its pages or its selection, and long texts print every line.
#include "../controls/PrintReadBack_test.h"
#include "RichEdit.h"
#include "ViewFixtures.h"

#include <gtest/gtest.h>

#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextBlock>

#include <climits>

namespace {

using Range = TRichEditPrintRange;
using Kind = TRichEditPrintRange::TKind;

QByteArray NumberedLines(int count)
{
    QByteArray text;
    for (int line = 0; line < count; ++line)
        text += "line " + QByteArray::number(line) + "\n";
    return text;
}

// Prints edit's range into a new PDF of A4 pages at dpi; the file, and the pages Print reported.
QString PrintToPdf(const TRichEdit& edit, const Range& range, const char* name, int* printed = nullptr, int dpi = 300)
{
    const QString path = ViewsTempPath(name);
    QFile::remove(path);
    QPdfWriter pdf(path);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setResolution(dpi);
    const int pages = edit.Print(pdf, QStringLiteral("a title"), range);
    if (printed)
        *printed = pages;
    return path;
}

// The numbers of the "line N" lines of a PDF's pages from first to last, in order.
QList<int> PrintedLines(const QString& pdf, int first = 0, int last = 0)
{
    QStringList arguments{QStringLiteral("-layout")};
    if (first > 0)
        arguments << QStringLiteral("-f") << QString::number(first) << QStringLiteral("-l") << QString::number(last);
    arguments << pdf << QStringLiteral("-");
    const QString text = QString::fromUtf8(printtest::RunTool(QStringLiteral("pdftotext"), arguments));
    QList<int> numbers;
    static const QRegularExpression lineNumber(QStringLiteral("line (\\d+)"));
    for (auto it = lineNumber.globalMatch(text); it.hasNext();)
        numbers << it.next().captured(1).toInt();
    return numbers;
}

QList<int> Sequence(int from, int count)
{
    QList<int> numbers;
    for (int i = 0; i < count; ++i)
        numbers << from + i;
    return numbers;
}

TEST(TRichEditPrint, APageRangePrintsOnlyItsPages)
{
    TRichEdit edit;
    edit.SetPlainTextMode(true);
    edit.LoadFromBytes(NumberedLines(300));
    int pages = 0;
    const QString all = PrintToPdf(edit, {}, "range_all.pdf", &pages);
    ASSERT_GE(pages, 4);
    EXPECT_EQ(printtest::PdfPages(all), pages);
    EXPECT_EQ(PrintedLines(all), Sequence(0, 300));
    const int perPage = static_cast<int>(PrintedLines(all, 1, 1).size());
    ASSERT_GT(perPage, 10);

    const struct {
        const char* name;
        int first, last;
        int pages;
    } cases[] = {
        {"2_to_2", 2, 2, 1},
        {"2_to_3", 2, 3, 2},
        {"last_and_past_it", pages, pages + 5, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int printed = 0;
        const QString pdf = PrintToPdf(edit, {Kind::Pages, c.first, c.last}, "range.pdf", &printed);
        EXPECT_EQ(printed, c.pages);
        EXPECT_EQ(printtest::PdfPages(pdf), c.pages);
        EXPECT_EQ(PrintedLines(pdf), PrintedLines(all, c.first, c.first + c.pages - 1));
        EXPECT_EQ(PrintedLines(pdf).value(0), (c.first - 1) * perPage);
    }
    // Pages past the end print nothing, and say so.
    int printed = -1;
    PrintToPdf(edit, {Kind::Pages, pages + 1, pages + 2}, "past.pdf", &printed);
    EXPECT_EQ(printed, 0);
}

TEST(TRichEditPrint, TheSelectionPrintsOnlyWhatIsSelected)
{
    TRichEdit edit;
    edit.SetPlainTextMode(true);
    edit.LoadFromBytes(NumberedLines(300));
    const QString text = edit.toPlainText();
    edit.SetSelStart(static_cast<int>(text.indexOf(QStringLiteral("line 100\n"))));
    edit.SetSelLength(static_cast<int>(text.indexOf(QStringLiteral("line 103\n")) - edit.SelStart()));
    int printed = 0;
    const QString pdf = PrintToPdf(edit, {Kind::Selection}, "selection.pdf", &printed);
    EXPECT_EQ(printed, 1);
    EXPECT_EQ(PrintedLines(pdf), Sequence(100, 3));
    edit.SetSelLength(0);
    PrintToPdf(edit, {Kind::Selection}, "no_selection.pdf", &printed);
    EXPECT_EQ(printed, 0);
}

TEST(TRichEditPrint, AVeryLongTextPrintsEveryLine)
{
    // Far more lines than the text document's own pagination can place on its pages.
    constexpr int kLines = 200000;
    TRichEdit edit;
    edit.SetPlainTextMode(true);
    edit.LoadFromBytes(NumberedLines(kLines));
    int first = 0;
    const QString one = PrintToPdf(edit, {Kind::Pages, 1, 1}, "long_first.pdf", &first);
    const int perPage = static_cast<int>(PrintedLines(one).size());
    ASSERT_EQ(first, 1);
    ASSERT_GT(perPage, 10);
    const int pages = (kLines + perPage - 1) / perPage;
    // A page deep inside, and the last page with the last line.
    const struct {
        int first, last;
        QList<int> lines;
    } cases[] = {
        {pages / 2, pages / 2, Sequence((pages / 2 - 1) * perPage, perPage)},
        {pages, INT_MAX, Sequence((pages - 1) * perPage, kLines - (pages - 1) * perPage)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        int printed = 0;
        const QString pdf = PrintToPdf(edit, {Kind::Pages, c.first, c.last}, "long.pdf", &printed);
        EXPECT_EQ(printed, 1);
        EXPECT_EQ(PrintedLines(pdf), c.lines);
    }
    // And all of it: every page, the last one ending with the last line.
    int printed = 0;
    const QString all = PrintToPdf(edit, {}, "long_all.pdf", &printed);
    EXPECT_EQ(printed, pages);
    EXPECT_EQ(printtest::PdfPages(all), pages);
    EXPECT_EQ(PrintedLines(all, pages, pages), cases[1].lines);
    EXPECT_EQ(PrintedLines(all, 1, 1), Sequence(0, perPage));
}

TEST(TRichEditPrint, ParagraphsSpacedFurtherThanAPagePrintOnePageEach)
{
    // Each paragraph asks for more space after it than a page holds: it ends its page.
    QByteArray rtf = "{\\rtf1\\sa32767 ";
    for (int i = 0; i < 500; ++i)
        rtf += "line " + QByteArray::number(i) + "\\par ";
    TRichEdit edit;
    edit.LoadFromBytes(rtf + "}");
    int printed = 0;
    // At a printer's resolution, where the space after each is tens of thousands of pixels.
    const QString pdf = PrintToPdf(edit, {}, "spaced.pdf", &printed, 1200);
    EXPECT_EQ(printed, 500);
    EXPECT_EQ(printtest::PdfPages(pdf), 500);
    EXPECT_EQ(PrintedLines(pdf), Sequence(0, 500));
    EXPECT_EQ(PrintedLines(pdf, 2, 2), Sequence(1, 1));
}

TEST(TRichEditPrint, RichTextPrintsItsTextAndPictures)
{
    TRichEdit edit;
    ASSERT_TRUE(edit.LoadFromFile(ViewsFixture("pandoc_styled.rtf")));
    int printed = 0;
    const QString pdf = PrintToPdf(edit, {}, "styled.pdf", &printed);
    EXPECT_GE(printed, 1);
    // Every word of the text, wherever the read-back puts the columns of a tabbed line.
    const QString text = printtest::PdfText(pdf, false).simplified();
    for (const QString& word : edit.toPlainText().simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (!word.contains(QChar::ObjectReplacementCharacter)) {
            EXPECT_TRUE(text.contains(word)) << word.toStdString();
        }
    }
    // A picture in the text prints as a picture.
    const QByteArray png = ViewsPngBytes(40, 30, Qt::red).toHex();
    TRichEdit pictured;
    pictured.LoadFromBytes("{\\rtf1 before {\\pict\\pngblip\\picwgoal600\\pichgoal450 " + png + "} after}");
    const QString withPicture = PrintToPdf(pictured, {}, "picture.pdf", &printed);
    EXPECT_EQ(printed, 1);
    EXPECT_EQ(printtest::PdfImages(withPicture).size(), 1);
    EXPECT_EQ(printtest::PdfText(withPicture, false).simplified(), QStringLiteral("before after"));
}

}  // namespace
