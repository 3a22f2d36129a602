/*
 * Checks the list and picture routines by printing to PDF files in a temporary folder and reading
 * the text, images and placement back. The fixture redirects the printer through the environment
 * variable and records message box requests through a hook, so failed prints can be checked
 * without a user. The printer object is shared by all the tests here that print, while the folder
 * and the recorded messages belong to one test. The placement arithmetic is also tested alone,
 * without a printer.
 */
#include "PrintRoutines.h"

#include "Clipboard.h"
#include "ExtListView.h"
#include "MessageBox.h"
#include "PrintReadBack_test.h"
#include "Printer.h"
#include "StatusBar.h"

#include <QFileInfo>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

using namespace printtest;

class PrintRoutinesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("ORBELANE_PRINT_TO_PDF", folder_.path().toLocal8Bit());
        // Answers Ok at once and keeps the text and icon for the test to compare.
        SetMessageBoxHook([this](const TMessageBoxRequest& request) {
            messages_ << request.text;
            icons_.push_back(request.icon);
            return TMsgResult::Ok;
        });
    }
    void TearDown() override
    {
        qunsetenv("ORBELANE_PRINT_TO_PDF");
        // The hook captured this fixture's address, so it must be replaced before the fixture is
        // destroyed.
        SetMessageBoxHook({});
    }
    QString LastPdf() const { return Printer().LastPdfFile(); }
    // The shared printer still remembers the file of an earlier test, so the file must also lie in
    // this test's own folder to count.
    bool Printed() const { return QFileInfo(LastPdf()).dir() == QDir(folder_.path()) && QFileInfo::exists(LastPdf()); }

    QTemporaryDir folder_;
    QStringList messages_;
    std::vector<TMsgIcon> icons_;
};

TEST(ScaledPictureRect, DoublesWhileUnderHalfThePageAndCentres)
{
    // The cases pin the edges of the doubling rule. A width of 2400 is not under half of 4800, so
    // that bitmap stays as it is although its height of 10 is far below the limit. One pixel
    // doubles twelve times to 4096, the first power of two not under 2400, and is centred at (4800
    // - 4096) / 2 = 352 and (6600 - 4096) / 2 = 1252.
    struct Row {
        const char* name;
        QSize bitmap, page;
        QRect expected;
    } const rows[] = {
        {"vga on a 600 dpi page", {640, 480}, {4800, 6600}, {1120, 2340, 2560, 1920}},
        {"half the width already", {2400, 10}, {4800, 6600}, {1200, 3295, 2400, 10}},
        {"larger than the page", {6000, 7000}, {4800, 6600}, {-600, -200, 6000, 7000}},
        {"zero width is not enlarged", {0, 10}, {4800, 6600}, {2400, 3295, 0, 10}},
        {"one pixel", {1, 1}, {4800, 6600}, {352, 1252, 4096, 4096}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ScaledPictureRect(row.bitmap, row.page), row.expected);
    }
}

TEST_F(PrintRoutinesTest, ListPrintsTitleDateRowsAndEmptiesThePanel)
{
    TExtlistView list;
    list.setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Size"), QStringLiteral("Date")});
    list.AddRow(QStringLiteral("alpha.txt"), {QStringLiteral("120"), QStringLiteral("01/02/99")});
    list.AddRow(QStringLiteral("beta.doc"), {QStringLiteral("7"), QStringLiteral("12/31/98")});
    // The text before the last column is cut at 255 characters; the last column stays whole.
    const QString longName = QString(300, QLatin1Char('n'));
    list.AddRow(longName, {QStringLiteral("1"), QStringLiteral("LASTCOLUMN")});
    TStatusBar panels;
    panels.SetPanelLayout(QStringLiteral("50 left;50 left;300 left"));
    // Filled beforehand, so that the empty text checked later shows that the routine cleared the
    // panel.
    panels.SetPanelText(2, QStringLiteral("/tmp/a.zip"));

    ASSERT_TRUE(PrintListView(QStringLiteral("Contents of /tmp/a.zip"), list, &panels, 2));
    EXPECT_TRUE(messages_.isEmpty());
    EXPECT_EQ(panels.PanelText(2), QString());
    ASSERT_TRUE(Printed());
    const QStringList lines = PdfLines(LastPdf());
    // The title and three rows; the blank line written after the title is not among the lines
    // expected back.
    ASSERT_EQ(lines.size(), 4) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Contents of /tmp/a.zip (")));
    EXPECT_TRUE(lines[0].endsWith(QLatin1Char(')')));
    EXPECT_EQ(lines[1].simplified(), QStringLiteral("alpha.txt 120 01/02/99"));
    EXPECT_EQ(lines[2].simplified(), QStringLiteral("beta.doc 7 12/31/98"));
    // The head was 300 letters, a space, "1" and a space. Cut to 255 it keeps letters only, so the
    // size and both separators are gone and the last column follows directly.
    EXPECT_EQ(lines[3].simplified(), QString(255, QLatin1Char('n')) + QStringLiteral("LASTCOLUMN"));
}

TEST_F(PrintRoutinesTest, EmptyListPrintsTheTitleOnlyAndOneColumnListsTheirCaptions)
{
    TExtlistView empty;
    empty.setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Size")});
    ASSERT_TRUE(PrintListView(QStringLiteral("Contents of empty.zip"), empty, nullptr, 2));
    const QStringList emptyLines = PdfLines(LastPdf());
    ASSERT_EQ(emptyLines.size(), 1);
    EXPECT_TRUE(emptyLines[0].startsWith(QStringLiteral("Contents of empty.zip (")));

    // The row holds an item beyond its single column, which must not be printed: the line follows
    // the list's column count. With an empty title neither the title line nor the blank line is
    // written.
    TExtlistView single;
    single.setColumnCount(1);
    single.AddRow(QStringLiteral("only"), {QStringLiteral("hidden")});
    ASSERT_TRUE(PrintListView(QString(), single, nullptr, 2));
    EXPECT_EQ(PdfLines(LastPdf()), QStringList{QStringLiteral("only")});
}

TEST_F(PrintRoutinesTest, AJobThatCannotBeginShowsTheErrorAndEmptiesThePanel)
{
    // Replaces the folder set in SetUp; the printer reads the variable anew at the start of each
    // job.
    qputenv("ORBELANE_PRINT_TO_PDF", folder_.filePath(QStringLiteral("missing/folder")).toLocal8Bit());
    TExtlistView list;
    list.AddRow(QStringLiteral("a"), {});
    TStatusBar panels;
    panels.SetPanelLayout(QStringLiteral("50 left;50 left;300 left"));
    panels.SetPanelText(2, QStringLiteral("file"));
    EXPECT_FALSE(PrintListView(QStringLiteral("t"), list, &panels, 2));
    EXPECT_EQ(messages_, QStringList{QStringLiteral("Error Printing text.")});
    EXPECT_EQ(icons_, std::vector<TMsgIcon>{TMsgIcon::Stop});
    EXPECT_EQ(panels.PanelText(2), QString());
    // The clipboard needs a picture here, or the routine would return false before trying to begin
    // a job.
    ClipboardSetImage(QImage(8, 8, QImage::Format_RGB32));
    EXPECT_THROW(PrintClipboardPicture(), EInOutError);
}

TEST_F(PrintRoutinesTest, ClipboardPictureLiesCentredAtAPowerOfTwo)
{
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(QColor(200, 30, 30));
    {
        // One blue quarter at the top left of a red picture makes a flipped or turned image show
        // up in the two pixels sampled below. The painter's scope ends before the picture is
        // handed to the clipboard.
        QPainter painter(&picture);
        painter.fillRect(0, 0, 32, 24, QColor(20, 20, 220));
    }
    ClipboardSetImage(picture);
    ASSERT_TRUE(PrintClipboardPicture());
    ASSERT_TRUE(Printed());
    EXPECT_EQ(PdfPages(LastPdf()), 1);

    const QList<QImage> images = PdfImages(LastPdf());
    ASSERT_EQ(images.size(), 1);
    // The picture is stored with its own 64 x 48 pixels; the enlargement lies only in how it is
    // placed on the page.
    EXPECT_EQ(images[0].size(), picture.size());
    // Stored as JPEG: colours within a tolerance.
    const QColor topLeft = images[0].pixelColor(8, 6), bottomRight = images[0].pixelColor(56, 42);
    EXPECT_LT(std::abs(topLeft.blue() - 220) + std::abs(topLeft.red() - 20), 60);
    EXPECT_LT(std::abs(bottomRight.red() - 200) + std::abs(bottomRight.blue() - 30), 60);

    // Placement: the page rendered independently, compared with where the routine meant it.
    const QPrinter& device = Printer().Device();
    const QSize pagePixels = device.pageLayout().paintRectPixels(device.resolution()).size();
    const QRect planned = ScaledPictureRect(picture.size(), pagePixels);
    EXPECT_GE(planned.width(), pagePixels.width() / 2 - 1 - planned.width() / 2);
    const int dpi = 50;
    QSize rendered;
    const QRect ink = PdfInkBox(LastPdf(), dpi, &rendered);
    // Converts device pixels to pixels of the rendered page: at a resolution of 1200, for example,
    // 2400 device pixels become 100.
    const double scale = double(dpi) / device.resolution();
    // The planned rectangle counts from the printable area's corner but the ink is measured from
    // the paper's edge, so the margin is added to left and top.
    const QPointF margin = device.pageLayout().paintRectPixels(device.resolution()).topLeft() * scale;
    EXPECT_NEAR(ink.width(), planned.width() * scale, 2);
    EXPECT_NEAR(ink.height(), planned.height() * scale, 2);
    EXPECT_NEAR(ink.left(), margin.x() + planned.left() * scale, 2);
    EXPECT_NEAR(ink.top(), margin.y() + planned.top() * scale, 2);
}

TEST_F(PrintRoutinesTest, AClipboardWithoutAPicturePrintsNothing)
{
    // Text alone gives a null image, so the routine returns before a job begins and no file
    // appears.
    ClipboardSetText(QStringLiteral("no picture"));
    EXPECT_FALSE(PrintClipboardPicture());
    EXPECT_FALSE(Printed());
}

}  // namespace
