// The rich edit's print: the text laid out on the device's pages by this code, a line at a time,
// rather than by the text document's own pagination. That one lays the whole text out at once on
// one tall page of fixed-point coordinates, so a long text overflows them (200,000 lines print as
// one empty page) and a paragraph spaced further than a page sends it looking for a page that
// fits for ever. Here the text goes a few hundred paragraphs at a time into a document of its
// own, laid out at the printer's resolution; each line is placed below the last and starts a new
// page when it does not fit; space that runs past a page's end is dropped. Only the pages of the
// chosen range are drawn, and the layout stops after the last of them.

#include "RichEdit.h"

#include <QAbstractTextDocumentLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Paragraphs and characters copied into one piece: enough that a piece's overhead is small,
// few enough that a piece costs little memory beside the shown text.
constexpr int kPieceBlocks = 512;
constexpr int kPieceChars = 1 << 16;
// The screen resolution that the text's measures in pixels (margins, indents, pictures) are for.
constexpr qreal kScreenDpi = 96;

// A piece of the text to lay out; its pictures come from the text's own document.
class TPrintPiece : public QTextDocument {
public:
    explicit TPrintPiece(const QTextDocument& source) : source_(source)
    {
        setDefaultFont(source.defaultFont());
        setUndoRedoEnabled(false);
        // Laid out here a line at a time; the document's own layout must never run.
        setLayoutEnabled(false);
    }

protected:
    QVariant loadResource(int type, const QUrl& name) override { return source_.resource(type, name); }

private:
    const QTextDocument& source_;
};

// Copies [from, to) of one block of source to the end of piece, as a new block unless it is the
// piece's first.
void CopyBlock(const QTextBlock& block, int from, int to, QTextCursor& piece, bool first)
{
    if (first) {
        piece.setBlockFormat(block.blockFormat());
        piece.setBlockCharFormat(block.charFormat());
    } else {
        piece.insertBlock(block.blockFormat(), block.charFormat());
    }
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const int start = std::max(from, fragment.position());
        const int end = std::min(to, fragment.position() + fragment.length());
        if (start >= end)
            continue;
        const QTextCharFormat format = fragment.charFormat();
        if (format.isImageFormat()) {
            for (int i = start; i < end; ++i)
                piece.insertImage(format.toImageFormat());
            continue;
        }
        piece.insertText(fragment.text().mid(start - fragment.position(), end - start), format);
    }
}

class TPagePrinter {
public:
    TPagePrinter(QPainter& canvas, QPagedPaintDevice& device, int firstPage, int lastPage, qreal tabStop)
        : canvas_(canvas), device_(device), firstPage_(firstPage), lastPage_(lastPage),
          scale_(device.logicalDpiY() / kScreenDpi), tabStop_(tabStop * scale_)
    {}

    // Lays out and draws the blocks of a piece; false once the range is printed or the device
    // refused a page.
    bool Print(TPrintPiece& piece, qreal documentMargin)
    {
        piece.documentLayout()->setPaintDevice(&device_);
        const qreal margin = documentMargin * scale_;
        const qreal width = device_.width() - 2 * margin;
        bottom_ = device_.height() - margin;
        if (y_ < 0)
            y_ = top_ = margin;
        for (QTextBlock block = piece.begin(); block.isValid(); block = block.next()) {
            if (!PrintBlock(block, margin, width))
                return false;
        }
        return true;
    }

    int PagesPrinted() const { return printed_; }

private:
    bool PrintBlock(const QTextBlock& block, qreal margin, qreal width)
    {
        const QTextBlockFormat format = block.blockFormat();
        const qreal left = std::max<qreal>(0, format.leftMargin()) * scale_;
        const qreal right = std::max<qreal>(0, format.rightMargin()) * scale_;
        const qreal indent = format.textIndent() * scale_;
        QTextOption option(format.alignment());
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        option.setTextDirection(format.layoutDirection());
        option.setTabStopDistance(tabStop_);
        QList<QTextOption::Tab> tabs = format.tabPositions();
        for (QTextOption::Tab& tab : tabs)
            tab.position *= scale_;
        option.setTabs(tabs);
        QTextLayout& layout = *block.layout();
        layout.setTextOption(option);
        y_ += std::max<qreal>(0, format.topMargin()) * scale_;
        bool going = true;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid() && going; line = layout.createLine()) {
            line.setLeadingIncluded(true);
            const qreal x = line.lineNumber() == 0 ? indent : 0;
            // A line narrower than nothing still takes one character, as at one pixel.
            line.setLineWidth(std::max<qreal>(1, width - left - right - x));
            line.setPosition(QPointF(left + x, 0));
            going = PlaceLine(line, margin);
        }
        layout.endLayout();
        y_ += std::max<qreal>(0, format.bottomMargin()) * scale_;
        layout.clearLayout();
        return going;
    }

    // Puts the line below the last one, on a new page when it does not fit; draws it when its
    // page is in the range. False once the range is printed or the device refused a page.
    bool PlaceLine(const QTextLine& line, qreal margin)
    {
        const qreal height = std::ceil(line.height());
        if (pageUsed_ && y_ + height > bottom_) {
            ++page_;
            y_ = margin;
            pageUsed_ = false;
        } else if (!pageUsed_) {
            // Space before the first line of a page is kept only as far as the page goes.
            y_ = std::min(y_, std::max(top_, bottom_ - height));
        }
        if (page_ > lastPage_)
            return false;
        if (page_ >= firstPage_) {
            if (page_ != drawnPage_) {
                if (printed_ > 0 && !device_.newPage())
                    return false;
                drawnPage_ = page_;
                ++printed_;
            }
            line.draw(&canvas_, QPointF(margin, y_));
        }
        pageUsed_ = true;
        y_ += height;
        return true;
    }

    QPainter& canvas_;
    QPagedPaintDevice& device_;
    const int firstPage_;
    const int lastPage_;
    const qreal scale_;
    const qreal tabStop_;  // between tab stops the text sets none of its own, in device pixels
    qreal y_ = -1;
    qreal top_ = 0;
    qreal bottom_ = 0;
    int page_ = 1;
    bool pageUsed_ = false;
    int drawnPage_ = 0;
    int printed_ = 0;
};

}  // namespace

int TRichEdit::Print(QPainter& canvas, const TRichEditPrintRange& range) const
{
    auto* device = dynamic_cast<QPagedPaintDevice*>(canvas.device());
    if (!device || !canvas.isActive())
        return 0;
    // The whole file, also while it is still coming in.
    const_cast<TRichEdit*>(this)->CompleteLoad();
    const QTextDocument& source = *document();
    int from = 0, to = GetTextLen();
    int firstPage = 1, lastPage = INT_MAX;
    switch (range.kind) {
    case TRichEditPrintRange::TKind::All: break;
    case TRichEditPrintRange::TKind::Selection:
        from = SelStart();
        to = from + SelLength();
        if (from >= to)
            return 0;
        break;
    case TRichEditPrintRange::TKind::Pages:
        firstPage = std::max(1, range.firstPage);
        lastPage = range.lastPage;
        if (lastPage < firstPage)
            return 0;
        break;
    }
    // Line breaks that end the text begin no line of their own: a text ending in one would
    // otherwise print an empty line, maybe on a page of its own.
    const auto isBreak = [&](int position) {
        const QChar c = source.characterAt(position);
        return c == QChar::ParagraphSeparator || c == QChar::LineSeparator || c == u'\n';
    };
    while (to > from && isBreak(to - 1))
        --to;
    TPagePrinter pages(canvas, *device, firstPage, lastPage, source.defaultTextOption().tabStopDistance());
    // A selection that ends where a paragraph starts takes none of that paragraph.
    const auto inRange = [&](const QTextBlock& block) {
        return block.isValid() && (block.position() < to || block.contains(from));
    };
    QTextBlock block = source.findBlock(from);
    while (inRange(block)) {
        TPrintPiece piece(source);
        QTextCursor cursor(&piece);
        int blocks = 0, chars = 0;
        for (; inRange(block) && blocks < kPieceBlocks && chars < kPieceChars; block = block.next(), ++blocks) {
            CopyBlock(block, from, to, cursor, blocks == 0);
            chars += block.length();
        }
        if (!pages.Print(piece, source.documentMargin()))
            break;
    }
    return pages.PagesPrinted();
}

int TRichEdit::Print(QPagedPaintDevice& device, const QString& title, const TRichEditPrintRange& range) const
{
    if (auto* pdf = dynamic_cast<QPdfWriter*>(&device))
        pdf->setTitle(title);
    QPainter canvas;
    if (!canvas.begin(&device))
        return 0;
    const int printed = Print(canvas, range);
    return canvas.end() ? printed : 0;
}
