#include "RtfTextDocument.h"
#include "TextViewLayout.h"
#include "ViewFixtures.h"

#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextDocument>
#include <QTextImageFormat>

#include <string>

namespace {

int ImageCount(const QTextDocument& document)
{
    int images = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                ++images;
    return images;
}

// A BITMAPINFOHEADER of the given size, 8 bits per pixel, RLE8, with one colour, as hex.
std::string RleDibHex(unsigned width, unsigned height, const std::string& bitsHex)
{
    auto u32 = [](unsigned v) {
        static const char digits[] = "0123456789abcdef";
        std::string out;
        for (int i = 0; i < 4; ++i, v >>= 8) {
            out += digits[(v >> 4) & 0xF];
            out += digits[v & 0xF];
        }
        return out;
    };
    auto u16 = [&u32](unsigned v) { return u32(v).substr(0, 4); };
    return u32(40) + u32(width) + u32(height) + u16(1) + u16(8) + u32(1) + u32(0) + u32(0) + u32(0) + u32(1) + u32(0) +
           "0000ff00" + bitsHex;
}

void Build(const std::string& rtf, QTextDocument& document)
{
    TRtfDocument doc;
    ReadRtf({reinterpret_cast<const std::uint8_t*>(rtf.data()), rtf.size()}, doc);
    BuildRtfTextDocument(doc, document);
}

TEST(RtfTextDocument, PicturePixelsAreBounded)
{
    // Run-length bitmaps of 65535 x 512 pixels that hold 2048 deltas by nothing and then break
    // off in a delta cost their pixels although they show nothing; four fit the document's
    // bound with room for a 1 x 1 bitmap after them, five do not.
    std::string deltas;
    for (int i = 0; i < 2048; ++i)
        deltas += "00020000";
    const std::string cut = "{\\pict\\dibitmap0 " + RleDibHex(65535, 512, deltas + "0002") + "}";
    const std::string dot = "{\\pict\\dibitmap0 " + RleDibHex(1, 1, "01000001") + "}";
    for (const auto& [cuts, shown] : {std::pair{0, 1}, std::pair{4, 1}, std::pair{5, 0}}) {
        SCOPED_TRACE(cuts);
        std::string rtf = "{\\rtf1 ";
        for (int i = 0; i < cuts; ++i)
            rtf += cut;
        rtf += dot + "}";
        QTextDocument document;
        Build(rtf, document);
        EXPECT_EQ(ImageCount(document), shown);
    }
}

TEST(RtfTextDocument, APictureIsShownAtMost8192PixelsASide)
{
    // 60 x 12,000,000 pixels asked for: laid out at that size, the text took minutes.
    const std::string dot = RleDibHex(1, 1, "01000001");
    struct TCase {
        const char* goals;
        QSizeF shown;
    };
    const TCase cases[] = {
        {"\\picwgoal900\\pichgoal180000000", QSizeF(1, 8192)},
        {"\\picwgoal180000000\\pichgoal1800", QSizeF(8192, 1)},
        {"\\picwgoal900\\pichgoal600", QSizeF(60, 40)},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.goals);
        QTextDocument document;
        Build(std::string("{\\rtf1 {\\pict\\dibitmap0") + c.goals + " " + dot + "}}", document);
        ASSERT_EQ(ImageCount(document), 1);
        for (auto it = document.begin().begin(); !it.atEnd(); ++it) {
            const QTextImageFormat format = it.fragment().charFormat().toImageFormat();
            if (format.isValid()) {
                // Checked before the layout, which would otherwise run for minutes.
                ASSERT_EQ(QSizeF(format.width(), format.height()), c.shown);
            }
        }
        document.setTextWidth(200);
        EXPECT_GT(document.size().height(), 0);
    }
}

TEST(RtfTextDocument, TextTallerThanQtsOnePageIsKeptWhole)
{
    // Paragraphs with the most space after them a page holds, in numbers that pass the one page
    // of 8,388,607 pixels Qt's own layout puts a text edit's text on; and lines of the largest
    // font in one paragraph. All of it stays, and the view's layout takes all of it.
    auto repeat = [](const std::string& unit, int count) {
        std::string out;
        for (int i = 0; i < count; ++i)
            out += unit;
        return out;
    };
    constexpr qreal kQtPageHeight = 8388607;
    struct TCase {
        const char* name;
        std::string rtf;
        int xs;        // the x characters the text holds
        qreal taller;  // the least height it lays out at
    };
    const TCase cases[] = {
        {"spaced_paragraphs_fit", "{\\rtf1\\sa32767 " + repeat("x\\par ", 1000) + "}", 1000, 0},
        {"spaced_paragraphs_past", "{\\rtf1\\sa32767 " + repeat("x\\par ", 4000) + "}", 4000, kQtPageHeight},
        {"spaced_empty_paragraphs_past", "{\\rtf1\\sb32767\\sa32767 " + repeat("\\par ", 4000) + "x}", 1,
         kQtPageHeight},
        {"large_lines_past", "{\\rtf1\\fs3276 " + repeat("x\\line ", 4000) + "}", 4000, kQtPageHeight},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument document;
        auto* layout = new TTextViewLayout(&document);
        document.setDocumentLayout(layout);
        Build(c.rtf, document);
        const QString text = document.toRawText();
        EXPECT_EQ(text.count(QLatin1Char('x')), c.xs);
        EXPECT_EQ(text.trimmed().back(), QLatin1Char('x'));
        document.setTextWidth(RtfMinLayoutWidth);
        layout->LayOutAll();
        EXPECT_GT(document.size().height(), c.taller);
        EXPECT_LE(document.size().height(), TTextViewLayout::kMaxHeight);
    }
}

TEST(RtfTextDocument, DecodesSingleByteCodePages)
{
    struct Case {
        int codePage;
        std::uint8_t byte;
        char16_t expected;
    };
    const Case cases[] = {
        {1251, 0xC0, u'\u0410'},   // Cyrillic A
        {1250, 0xA5, u'\u0104'},   // A with ogonek
        {10000, 0x80, u'\u00C4'},  // Mac Roman A with diaeresis
        {866, 0x80, u'\u0410'},
        {1251, 0x41, u'A'},
        {932, 0x82, 0},     // double-byte: not ours to decode byte by byte
        {123456, 0x80, 0},  // no code page at all
        {-5, 0x80, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.codePage << " " << int(c.byte));
        EXPECT_EQ(RtfDecodeCodePageByte(c.codePage, c.byte), c.expected);
    }
    // Unknown numbers are asked again and again without harm.
    for (int codePage = 2000; codePage < 12000; ++codePage) {
        if (codePage != 10000) {
            ASSERT_EQ(RtfDecodeCodePageByte(codePage, 0x80), 0) << codePage;
        }
    }
}

// Reads and builds a piece at a time, as the rich edit loads a file; how many pieces it took.
int BuildInPieces(const std::string& rtf, QTextDocument& document, std::size_t readBytes, std::size_t buildChars)
{
    TRtfDocument doc;
    TRtfReader reader({reinterpret_cast<const std::uint8_t*>(rtf.data()), rtf.size()}, doc);
    TRtfTextDocumentBuilder builder(doc, document);
    bool read = false, caughtUp = true;
    int pieces = 1;
    for (;; ++pieces) {
        if (caughtUp && !read)
            read = reader.Read(readBytes);
        caughtUp = builder.Build(reader.FinishedParagraphs(), buildChars);
        if (read && caughtUp)
            break;
        EXPECT_FALSE(document.isLayoutEnabled());
    }
    builder.Finish();
    return pieces;
}

TEST(RtfTextDocument, BuiltInPiecesAsAtOnce)
{
    const QByteArray png = ViewsPngBytes(3, 2, Qt::red).toHex();
    std::string spaced = "{\\rtf1\\sa32767 ";
    for (int i = 0; i < 4000; ++i)
        spaced += "x\\par ";
    const struct {
        const char* name;
        std::string rtf;
    } cases[] = {
        {"wordpad", ViewsFileBytes(ViewsFixture("wordpad_like.rtf")).toStdString()},
        {"pandoc", ViewsFileBytes(ViewsFixture("pandoc_styled.rtf")).toStdString()},
        {"office", ViewsFileBytes(ViewsFixture("office_like.rtf")).toStdString()},
        {"pictures_pairs_rows",
         "{\\rtf1 a{\\pict\\pngblip\\picwgoal300\\pichgoal200 " + png.toStdString() +
             "}b\\u-10179?\\u-8704?c\\par\\qc{\\b centred}\\par\\trowd\\cellx100{\\pard\\intbl a\\par}\\cell "
             "b\\tab\\row\\pard\\li720 {\\i last}}"},
        {"cut_at_the_layout_height", spaced + "}"},
        {"empty", "{\\rtf1}"},
    };
    for (const auto& c : cases) {
        QTextDocument whole;
        Build(c.rtf, whole);
        for (const auto& [readBytes, buildChars] : {std::pair<std::size_t, std::size_t>{1, 1}, {5, 3}, {4096, 64}}) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(readBytes) + " " + std::to_string(buildChars));
            QTextDocument pieces;
            const int count = BuildInPieces(c.rtf, pieces, readBytes, buildChars);
            EXPECT_TRUE(pieces.isLayoutEnabled());
            EXPECT_EQ(pieces.toHtml(), whole.toHtml());
            EXPECT_EQ(pieces.blockCount(), whole.blockCount());
            if (c.rtf.size() > 4096 * 4) {
                EXPECT_GT(count, 4);
            }
        }
    }
}

TEST(RtfTextDocument, HeightsEstimatedPieceByPieceStayWhenTheLayoutIsTurnedOn)
{
    std::string rtf = "{\\rtf1\\ansi ";
    for (int i = 0; i < 3000; ++i)
        rtf += "\\sa" + std::to_string(i % 7 * 20) + " paragraph " + std::to_string(i) + std::string(i % 211, 'w') +
               "\\par ";
    rtf += "}";
    const auto withLayout = [](QTextDocument& doc) {
        auto* layout = new TTextViewLayout(&doc);
        doc.setDocumentLayout(layout);
        doc.setTextWidth(400);
        return layout;
    };
    QTextDocument whole;
    withLayout(whole);
    Build(rtf, whole);

    QTextDocument pieces;
    TTextViewLayout* layout = withLayout(pieces);
    TRtfDocument doc;
    TRtfReader reader({reinterpret_cast<const std::uint8_t*>(rtf.data()), rtf.size()}, doc);
    TRtfTextDocumentBuilder builder(doc, pieces);
    bool read = false, caughtUp = true;
    while (!(read && caughtUp)) {
        if (caughtUp && !read)
            read = reader.Read(4096);
        caughtUp = builder.Build(reader.FinishedParagraphs(), 2048);
        layout->EstimateChangedSoFar();
    }
    const std::int64_t before = layout->BlocksEstimated();
    EXPECT_GT(before, 2900);
    builder.Finish();
    // Turning the layout on estimates only the last block again.
    EXPECT_LE(layout->BlocksEstimated() - before, 1);
    ASSERT_EQ(pieces.blockCount(), whole.blockCount());
    // Every block but that last one has the height estimated for it before (the last one, a change
    // of one block, is laid out).
    for (QTextBlock a = pieces.begin(), b = whole.begin(); a != pieces.lastBlock(); a = a.next(), b = b.next())
        ASSERT_EQ(a.lineCount(), b.lineCount()) << a.blockNumber();
}

}  // namespace
