#include "RtfTextDocument.h"

#include "WmfPlayer.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QStringDecoder>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// Twips are 1/1440 inch; the screen is taken at 96 pixels per inch like the rest of the program.
qreal TwipsToPixels(int twips)
{
    return twips / 15.0;
}

QColor TableColor(const TRtfDocument& doc, int index)
{
    if (index <= 0 || index >= static_cast<int>(doc.colors.size()) || doc.colors[index].isAuto)
        return {};
    const TRtfColor& c = doc.colors[index];
    return QColor(c.red, c.green, c.blue);
}

QTextCharFormat CharFormat(const TRtfDocument& doc, const TRtfCharFormat& f)
{
    QTextCharFormat out;
    const int font = f.font >= 0 ? f.font : doc.defaultFont;
    if (font >= 0 && font < static_cast<int>(doc.fonts.size()) && !doc.fonts[font].name.empty())
        out.setFontFamilies({QString::fromStdString(doc.fonts[font].name)});
    out.setFontPointSize(f.halfPoints / 2.0);
    out.setFontWeight(f.bold ? QFont::Bold : QFont::Normal);
    out.setFontItalic(f.italic);
    out.setFontUnderline(f.underline);
    out.setFontStrikeOut(f.strike);
    if (f.script == TRtfScript::Super)
        out.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else if (f.script == TRtfScript::Sub)
        out.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    if (const QColor fg = TableColor(doc, f.foreground); fg.isValid())
        out.setForeground(fg);
    if (const QColor bg = TableColor(doc, f.background); bg.isValid())
        out.setBackground(bg);
    return out;
}

QTextBlockFormat BlockFormat(const TRtfParagraph& p)
{
    QTextBlockFormat out;
    switch (p.align) {
    case TRtfAlign::Left: out.setAlignment(Qt::AlignLeft); break;
    case TRtfAlign::Center: out.setAlignment(Qt::AlignHCenter); break;
    case TRtfAlign::Right: out.setAlignment(Qt::AlignRight); break;
    case TRtfAlign::Justify: out.setAlignment(Qt::AlignJustify); break;
    }
    out.setLeftMargin(std::max(0.0, TwipsToPixels(p.leftTwips)));
    out.setRightMargin(std::max(0.0, TwipsToPixels(p.rightTwips)));
    out.setTextIndent(TwipsToPixels(p.firstTwips));
    out.setTopMargin(std::max(0.0, TwipsToPixels(p.spaceBeforeTwips)));
    out.setBottomMargin(std::max(0.0, TwipsToPixels(p.spaceAfterTwips)));
    if (!p.tabsTwips.empty()) {
        QList<QTextOption::Tab> tabs;
        for (int t : p.tabsTwips)
            if (t > 0)
                tabs.append(QTextOption::Tab(TwipsToPixels(t), QTextOption::LeftTab));
        std::sort(tabs.begin(), tabs.end(), [](const auto& a, const auto& b) { return a.position < b.position; });
        out.setTabPositions(tabs);
    }
    return out;
}

// No side of a picture is shown longer than this: a picture asking for millions of pixels in
// one direction makes the text layout run for minutes.
constexpr qreal kMaxPictureSide = 8192;

// The size a picture asks for, in screen pixels, scaled down with its proportions to at most
// kMaxPictureSide a side; (0, 0) when the file gives none.
QSizeF PictureSize(const TRtfPicture& pic)
{
    const qreal sx = std::clamp(pic.scaleX, 1, 1000) / 100.0;
    const qreal sy = std::clamp(pic.scaleY, 1, 1000) / 100.0;
    if (pic.widthTwips <= 0 || pic.heightTwips <= 0)
        return {};
    QSizeF size(TwipsToPixels(pic.widthTwips) * sx, TwipsToPixels(pic.heightTwips) * sy);
    const qreal longest = std::max(size.width(), size.height());
    if (longest > kMaxPictureSide)
        size = QSizeF(std::max<qreal>(1, size.width() * kMaxPictureSide / longest),
                      std::max<qreal>(1, size.height() * kMaxPictureSide / longest));
    return size;
}

// Decoded pictures stay in the document as long as it lives, and a few bytes of a picture can
// claim millions of pixels (a metafile drawn at its full size, a run-length bitmap, a PNG of one
// colour): past this many pixels in all, the document's further pictures are left out.
constexpr qint64 kMaxPicturePixels = qint64{128} << 20;

// Takes area pixels from what is left, or refuses them without taking any.
bool TakePixels(qint64& pixelsLeft, qint64 area)
{
    if (area > pixelsLeft)
        return false;
    pixelsLeft -= area;
    return true;
}

qint64 Area(QSize size)
{
    return qint64{size.width()} * size.height();
}

// A PNG or JPEG whose header says how large it is before anything is decoded.
QImage LoadImageWithin(const TRtfPicture& pic, const char* format, qint64& pixelsLeft)
{
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(pic.data.data()),
                                               static_cast<qsizetype>(pic.data.size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    const QSize size = reader.size();
    if (!size.isValid() || !TakePixels(pixelsLeft, Area(size)))
        return {};
    return reader.read();
}

QImage PictureImage(const TRtfPicture& pic, QSizeF size, qint64& pixelsLeft)
{
    QImage image;
    switch (pic.kind) {
    case TRtfPictureKind::Png: image = LoadImageWithin(pic, "PNG", pixelsLeft); break;
    case TRtfPictureKind::Jpeg: image = LoadImageWithin(pic, "JPEG", pixelsLeft); break;
    case TRtfPictureKind::Dib: {
        if (pixelsLeft == 0)
            break;
        TDibImage dib;
        // A bitmap cut short has had all its pixels allocated too: it is charged either way.
        const TDibCode code = DecodeDib(pic.data, false, dib);
        const qint64 area = qint64{dib.width} * dib.height;
        const bool affordable = area <= pixelsLeft;
        pixelsLeft = affordable ? pixelsLeft - area : 0;
        if (code == TDibCode::Ok && affordable)
            image = DibToQImage(dib);
        break;
    }
    case TRtfPictureKind::Wmf: {
        TWmfFile wmf;
        if (ReadWmf(pic.data, wmf) != TWmfCode::BadHeader) {
            QSize px = size.toSize();
            if (px.isEmpty())
                px = QSize(std::clamp(pic.picWidth, 1, 4096), std::clamp(pic.picHeight, 1, 4096));
            px = px.boundedTo(QSize(4096, 4096));
            if (!px.isEmpty() && TakePixels(pixelsLeft, Area(px)))
                image = WmfRenderImage(wmf, px);
        }
        break;
    }
    default: break;
    }
    return image;
}

using TUpperHalf = std::array<char16_t, 128>;

// The converter's name of a code page that may be single-byte; empty for the rest.
QByteArray SingleByteCodePageName(int codePage)
{
    switch (codePage) {
    case 10000: return "macintosh";
    case 850: return "IBM850";
    case 866: return "IBM866";
    case 932:
    case 936:
    case 949:
    case 950:
    case 1361: return {};  // double-byte
    default:
        if (codePage < 874 || codePage > 1258)
            return {};
        return "windows-" + QByteArray::number(codePage);
    }
}

// Bytes 0x80 to 0xFF of a code page, or all zero when no converter knows it as single-byte.
TUpperHalf MakeUpperHalf(const QByteArray& name)
{
    TUpperHalf table{};
    for (int b = 0x80; b <= 0xFF; ++b) {
        QStringDecoder decoder(name.constData());
        if (!decoder.isValid())
            return TUpperHalf{};
        const char byte = static_cast<char>(b);
        const QString c = decoder.decode(QByteArrayView(&byte, 1));
        if (c.size() == 1 && !decoder.hasError() && c[0] != QChar(0xFFFD))
            table[static_cast<std::size_t>(b - 0x80)] = c[0].unicode();
    }
    return table;
}

}  // namespace

char16_t RtfDecodeCodePageByte(int codePage, std::uint8_t byte)
{
    if (byte < 0x80)
        return byte;
    // Each table is made once and kept (GUI thread only). Only the few hundred numbers that can
    // name a single-byte code page get one: a file can name any number, and the tables outlive it.
    static QHash<int, TUpperHalf> tables;
    auto it = tables.find(codePage);
    if (it == tables.end()) {
        const QByteArray name = SingleByteCodePageName(codePage);
        if (name.isEmpty())
            return 0;
        it = tables.insert(codePage, MakeUpperHalf(name));
    }
    return (*it)[static_cast<std::size_t>(byte - 0x80)];
}

namespace {

// A picture costs a step about as much as this many characters of text.
constexpr std::size_t kPictureChars = 4096;

}  // namespace

struct TRtfTextDocumentBuilder::TState {
    TState(const TRtfDocument& d, QTextDocument& t) : doc(d), target(t), cursor(&t) {}
    const TRtfDocument& doc;
    QTextDocument& target;
    QTextCursor cursor;
    bool layoutEnabled = true;
    // The next thing to put in: a run of a paragraph and a character of its text.
    std::size_t paragraph = 0;
    std::size_t run = 0;
    std::size_t offset = 0;
    bool blockMade = false;  // the paragraph's block is in the target
    int pictureNumber = 0;
    qint64 pixelsLeft = kMaxPicturePixels;

    void MakeBlock(const QTextBlockFormat& format = {})
    {
        if (!blockMade && paragraph > 0)
            cursor.insertBlock(format);
        blockMade = true;
    }
    void PutPicture(const TRtfRun& run);
    // Sets the finished paragraph's block format.
    void EndParagraph(const TRtfParagraph& p);
};

void TRtfTextDocumentBuilder::TState::PutPicture(const TRtfRun& r)
{
    const TRtfPicture& pic = doc.pictures[static_cast<std::size_t>(r.picture)];
    QSizeF size = PictureSize(pic);
    const QImage image = PictureImage(pic, size, pixelsLeft);
    if (image.isNull())
        return;  // a picture format we cannot draw leaves no trace
    if (size.isEmpty())
        size = image.size();
    const QUrl name(QStringLiteral("rtfpicture:%1").arg(++pictureNumber));
    target.addResource(QTextDocument::ImageResource, name, image);
    QTextImageFormat format;
    format.setName(name.toString());
    format.setWidth(size.width());
    format.setHeight(size.height());
    cursor.insertImage(format);
}

void TRtfTextDocumentBuilder::TState::EndParagraph(const TRtfParagraph& p)
{
    const QTextBlockFormat format = BlockFormat(p);
    MakeBlock(format);
    cursor.setBlockFormat(format);
    ++paragraph;
    run = offset = 0;
    blockMade = false;
}

TRtfTextDocumentBuilder::TRtfTextDocumentBuilder(const TRtfDocument& doc, QTextDocument& target)
    : state_(std::make_unique<TState>(doc, target))
{
    // Nothing is laid out while the document is built, piece after piece.
    state_->layoutEnabled = target.isLayoutEnabled();
    target.setLayoutEnabled(false);
    target.clear();
    state_->cursor = QTextCursor(&target);
}

TRtfTextDocumentBuilder::~TRtfTextDocumentBuilder() = default;

bool TRtfTextDocumentBuilder::Build(std::size_t finishedParagraphs, std::size_t maxChars)
{
    TState& s = *state_;
    const std::vector<TRtfParagraph>& paragraphs = s.doc.paragraphs;
    finishedParagraphs = std::min(finishedParagraphs, paragraphs.size());
    std::size_t budget = std::max<std::size_t>(maxChars, 1);
    bool caughtUp = false;
    s.cursor.beginEditBlock();
    while (!(caughtUp = s.paragraph >= paragraphs.size()) && budget > 0) {
        const TRtfParagraph& p = paragraphs[s.paragraph];
        const bool finished = s.paragraph < finishedParagraphs;
        // The last run of a paragraph still being read may grow.
        const std::size_t runs = finished ? p.runs.size() : (p.runs.empty() ? 0 : p.runs.size() - 1);
        if (s.run >= runs) {
            if (!finished) {
                caughtUp = true;
                break;
            }
            s.EndParagraph(p);
            continue;
        }
        s.MakeBlock();
        const TRtfRun& r = p.runs[s.run];
        if (r.picture >= 0) {
            s.PutPicture(r);
            budget -= std::min(budget, kPictureChars);
            ++s.run;
            continue;
        }
        std::size_t take = std::min(budget, r.text.size() - s.offset);
        // A surrogate pair stays in one piece.
        if (s.offset + take < r.text.size() && take > 1 && r.text[s.offset + take - 1] >= 0xD800 &&
            r.text[s.offset + take - 1] < 0xDC00)
            --take;
        s.cursor.insertText(QString::fromUtf16(r.text.data() + s.offset, static_cast<qsizetype>(take)),
                            CharFormat(s.doc, r.format));
        budget -= take;
        s.offset += take;
        if (s.offset >= r.text.size()) {
            ++s.run;
            s.offset = 0;
        }
    }
    s.cursor.endEditBlock();
    return caughtUp;
}

void TRtfTextDocumentBuilder::Finish()
{
    while (!Build(state_->doc.paragraphs.size(), std::size_t{1} << 20)) {}
    Stop();
}

void TRtfTextDocumentBuilder::Stop()
{
    state_->target.setLayoutEnabled(state_->layoutEnabled);
}

void BuildRtfTextDocument(const TRtfDocument& doc, QTextDocument& target)
{
    TRtfTextDocumentBuilder builder(doc, target);
    builder.Finish();
}
