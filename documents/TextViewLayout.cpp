#include "TextViewLayout.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextImageFormat>
#include <QTextLayout>
#include <QTextObjectInterface>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// No paragraph keeps more space above or below it than this: a file may ask for billions of
// pixels.
constexpr qreal kMaxMargin = 1 << 16;
// A change of at most this many blocks is laid out at once, so that typing and small pastes keep
// exact heights; a larger one (a load's next piece) is estimated.
constexpr int kBlocksLaidOutAtOnce = 4;
// A line asked to be no narrower than this still takes a character, as the view at one pixel.
constexpr qreal kNarrowestLine = 1;
// Wide enough for any line that is not wrapped.
constexpr qreal kUnwrappedWidth = 1e7;
// A new width estimates again the blocks below the view of a text up to this long, which takes a
// few milliseconds; a longer text keeps its estimates until its blocks are laid out.
constexpr int kReestimatedChars = 1 << 22;
// How far below the end of a changed text the view is drawn again.
constexpr qreal kRepaintBelowEnd = 1 << 16;
// QTextLine keeps widths as 26.6 fixed point numbers.
constexpr qreal kWidthTolerance = 1.0 / 32;

qreal Margin(qreal value)
{
    return std::clamp(value, qreal{0}, kMaxMargin);
}

// The lines a line of text wraps into at perLine characters a line, breaking after blanks as the
// text layout does (blanks at a line's end take no room) and inside a word longer than a line.
qsizetype WrappedLines(QStringView line, qsizetype perLine)
{
    if (line.size() <= perLine)
        return 1;
    qsizetype lines = 1, column = 0;
    for (qsizetype i = 0; i < line.size();) {
        qsizetype word = 0;
        while (i < line.size() && line[i] != u' ') {
            ++word;
            ++i;
        }
        qsizetype blanks = 0;
        while (i < line.size() && line[i] == u' ') {
            ++blanks;
            ++i;
        }
        if (column > 0 && column + word > perLine) {
            ++lines;
            column = 0;
        }
        if (word > perLine) {
            lines += (word - 1) / perLine;
            word = (word - 1) % perLine + 1;
        }
        column += word + blanks;
    }
    return lines;
}

// Draws the pictures that the RTF document builder puts in as image resources of the document.
class TImageObject : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    using QObject::QObject;

    QSizeF intrinsicSize(QTextDocument* doc, int, const QTextFormat& format) override
    {
        const QTextImageFormat image = format.toImageFormat();
        QSizeF size(image.width(), image.height());
        if (size.width() <= 0 || size.height() <= 0) {
            const QImage picture = Picture(doc, image);
            if (size.width() <= 0)
                size.setWidth(picture.width());
            if (size.height() <= 0)
                size.setHeight(picture.height());
        }
        return size;
    }

    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* doc, int, const QTextFormat& format) override
    {
        const QImage picture = Picture(doc, format.toImageFormat());
        if (!picture.isNull())
            painter->drawImage(rect, picture);
    }

private:
    static QImage Picture(QTextDocument* doc, const QTextImageFormat& format)
    {
        return doc->resource(QTextDocument::ImageResource, QUrl(format.name())).value<QImage>();
    }
};

}  // namespace

TTextViewLayout::TTextViewLayout(QTextDocument* doc) : QAbstractTextDocumentLayout(doc)
{
    registerHandler(QTextFormat::ImageObject, new TImageObject(this));
    // The document says what changed just before it asks for a new layout; a request with no
    // change before it (a new width, font or text option) keeps the heights known so far.
    connect(doc, &QTextDocument::contentsChange, this, &TTextViewLayout::NoteContentsChange);
    metrics_ = DefaultMetrics();
}

void TTextViewLayout::SetViewHeight(int height)
{
    viewHeight_ = std::max(0, height);
}

TTextViewLayout::TMetrics TTextViewLayout::DefaultMetrics() const
{
    const QFontMetricsF fm(document()->defaultFont());
    // A laid-out line is as tall as this, rounded up to a whole pixel.
    return {std::ceil(fm.ascent() + fm.descent() + std::max<qreal>(0, fm.leading())),
            std::max<qreal>(1, fm.averageCharWidth())};
}

void TTextViewLayout::NoteContentsChange(int from, int removed, int added)
{
    const int end = from + added;
    if (dirtyFrom_ < 0) {
        dirtyFrom_ = from;
        dirtyTo_ = end;
        return;
    }
    // The range noted before moves with this change; the union of both may take in more blocks
    // than changed, which costs only their estimate.
    if (dirtyTo_ > from)
        dirtyTo_ = std::max(from, dirtyTo_ - removed + added);
    dirtyFrom_ = std::min(dirtyFrom_, from);
    dirtyTo_ = std::max(dirtyTo_, end);
}

void TTextViewLayout::documentChanged(int, int, int)
{
    if (!document()->isLayoutEnabled())
        return;
    const TMetrics metrics = DefaultMetrics();
    if (metrics.lineHeight != metrics_.lineHeight || metrics.charWidth != metrics_.charWidth) {
        metrics_ = metrics;
        dirtyFrom_ = 0;
        dirtyTo_ = std::numeric_limits<int>::max();
    }
    // What lies above the first block changed is drawn as before: a piece put in at the end of
    // a text coming in repaints nothing of a view above it.
    qreal changedTop = 0;
    if (dirtyFrom_ >= 0) {
        const int from = dirtyFrom_, to = dirtyTo_;
        dirtyFrom_ = dirtyTo_ = -1;
        changedTop = Top(document()->findBlock(std::max(0, from)));
        Estimate(from, to);
    } else if (TextWidth() != estimatedWidth_ && document()->characterCount() <= kReestimatedChars) {
        // Blocks above the view keep their heights, so that the text in view stays where it is.
        const QTextBlock below = BlockAt(paintedBottom_).next();
        if (below.isValid())
            Estimate(below.position(), std::numeric_limits<int>::max());
    }
    estimatedWidth_ = TextWidth();
    const QSizeF size = documentSize();
    emit documentSizeChanged(size);
    // Down to the end and a good screen below it, where text that went away was drawn.
    emit update(QRectF(0, changedTop, std::max<qreal>(size.width(), kUnwrappedWidth),
                       size.height() - changedTop + kRepaintBelowEnd));
}

void TTextViewLayout::EstimateChangedSoFar()
{
    if (dirtyFrom_ < 0)
        return;
    const QTextDocument& doc = *document();
    const QTextBlock last = doc.findBlock(std::max(0, std::min(dirtyTo_, doc.characterCount() - 1)));
    if (!last.isValid() || last.position() <= dirtyFrom_)
        return;
    Estimate(dirtyFrom_, last.position() - 1, true);
    dirtyFrom_ = last.position();
}

void TTextViewLayout::Estimate(int from, int to, bool estimateOnly)
{
    const QTextDocument& doc = *document();
    to = std::min(to, doc.characterCount() - 1);
    const QTextBlock first = doc.findBlock(std::max(0, from));
    const QTextBlock last = doc.findBlock(std::max(0, to));
    const bool few = !estimateOnly && last.blockNumber() - first.blockNumber() < kBlocksLaidOutAtOnce;
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        block.clearLayout();
        if (few)
            LayOut(block);
        else {
            StoreHeight(block, EstimatedHeight(block));
            ++estimated_;
        }
        if (block == last)
            break;
    }
}

qreal TTextViewLayout::TextWidth() const
{
    return document()->pageSize().width();
}

qreal TTextViewLayout::LineWidth(const QTextBlock& block, int line) const
{
    if (TextWidth() <= 0)
        return kUnwrappedWidth;
    const QTextBlockFormat format = block.blockFormat();
    const qreal indent = format.indent() * document()->indentWidth() + (line == 0 ? format.textIndent() : 0);
    const qreal width =
        TextWidth() - 2 * document()->documentMargin() - format.leftMargin() - format.rightMargin() - indent;
    return std::max(kNarrowestLine, width);
}

int TTextViewLayout::EstimatedHeight(const QTextBlock& block) const
{
    const QTextBlockFormat format = block.blockFormat();
    const qreal width = LineWidth(block, 1);
    const auto perLine = static_cast<qsizetype>(std::clamp<qreal>(std::floor(width / metrics_.charWidth), 1, 1 << 20));
    // A plain text keeps many lines in a block, apart by line separators.
    const QString text = block.text();
    qsizetype lines = 0;
    qsizetype from = 0;
    for (qsizetype at = text.indexOf(QChar::LineSeparator); at >= 0; at = text.indexOf(QChar::LineSeparator, from)) {
        lines += WrappedLines(QStringView(text).mid(from, at - from), perLine);
        from = at + 1;
    }
    lines += WrappedLines(QStringView(text).mid(from), perLine);
    const qreal height =
        Margin(format.topMargin()) + Margin(format.bottomMargin()) + static_cast<qreal>(lines) * metrics_.lineHeight;
    return static_cast<int>(std::min<qreal>(std::ceil(height), kMaxHeight));
}

bool TTextViewLayout::IsLaidOut(const QTextBlock& block) const
{
    const QTextLayout* layout = block.layout();
    const int lines = layout ? layout->lineCount() : 0;
    if (lines == 0)
        return false;
    // A layout made at another width is redone when the block is next needed.
    const int last = lines - 1;
    return std::abs(layout->lineAt(last).width() - LineWidth(block, last)) < kWidthTolerance;
}

void TTextViewLayout::LayOut(const QTextBlock& block) const
{
    if (IsLaidOut(block))
        return;
    QTextLayout& layout = *block.layout();
    const QTextDocument& doc = *document();
    const QTextBlockFormat format = block.blockFormat();
    QTextOption option = doc.defaultTextOption();
    option.setTextDirection(block.textDirection());
    option.setAlignment(format.alignment());
    if (format.nonBreakableLines() || TextWidth() <= 0)
        option.setWrapMode(QTextOption::NoWrap);
    if (const QList<QTextOption::Tab> tabs = format.tabPositions(); !tabs.isEmpty())
        option.setTabs(tabs);
    layout.setTextOption(option);

    const qreal left = doc.documentMargin() + format.leftMargin() + format.indent() * doc.indentWidth();
    qreal y = Margin(format.topMargin());
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        const int number = line.lineNumber();
        line.setLeadingIncluded(true);
        line.setLineWidth(LineWidth(block, number));
        line.setPosition(QPointF(left + (number == 0 ? format.textIndent() : 0), y));
        y += line.height();
    }
    layout.endLayout();
    ++laidOut_;
    if (TextWidth() <= 0)
        widest_ = std::max(widest_, left + layout.maximumWidth());
    StoreHeight(block, y + Margin(format.bottomMargin()));
}

void TTextViewLayout::LayOutAround(const QTextBlock& block) const
{
    LayOut(block);
    qreal above = 0;
    for (QTextBlock b = block.previous(); b.isValid() && above < viewHeight_; b = b.previous()) {
        LayOut(b);
        above += b.lineCount();
    }
}

void TTextViewLayout::LayOutAll() const
{
    for (QTextBlock block = document()->firstBlock(); block.isValid(); block = block.next())
        LayOut(block);
}

void TTextViewLayout::StoreHeight(const QTextBlock& block, qreal height) const
{
    QTextBlock b = block;
    const int old = b.lineCount();
    const qint64 others = qint64{document()->lineCount()} - old;
    const qint64 wanted = static_cast<qint64>(std::ceil(std::clamp<qreal>(height, 0, kMaxHeight)));
    const int stored = static_cast<int>(std::clamp<qint64>(wanted, 0, std::max<qint64>(0, kMaxHeight - others)));
    if (stored == old)
        return;
    b.setLineCount(stored);
    SizeMayHaveChanged();
}

void TTextViewLayout::SizeMayHaveChanged() const
{
    // Blocks laid out while painting change the size only after the paint: the scroll bars that
    // follow the size must not move the view under the painter.
    if (painting_) {
        if (!sizeSignalQueued_) {
            sizeSignalQueued_ = true;
            auto* self = const_cast<TTextViewLayout*>(this);
            QMetaObject::invokeMethod(
                self,
                [self] {
                    self->sizeSignalQueued_ = false;
                    emit self->documentSizeChanged(self->documentSize());
                    emit self->update();
                },
                Qt::QueuedConnection);
        }
        return;
    }
    auto* self = const_cast<TTextViewLayout*>(this);
    emit self->documentSizeChanged(documentSize());
}

qreal TTextViewLayout::Top(const QTextBlock& block) const
{
    return document()->documentMargin() + block.firstLineNumber();
}

QTextBlock TTextViewLayout::BlockAt(qreal y) const
{
    const QTextDocument& doc = *document();
    const qreal offset = y - doc.documentMargin();
    if (offset < 0)
        return doc.firstBlock();
    if (offset >= doc.lineCount())
        return doc.lastBlock();
    const QTextBlock block = doc.findBlockByLineNumber(static_cast<int>(offset));
    return block.isValid() ? block : doc.lastBlock();
}

QSizeF TTextViewLayout::documentSize() const
{
    const qreal margin = document()->documentMargin();
    const qreal width = TextWidth() > 0 ? TextWidth() : widest_ + margin;
    return QSizeF(width, 2 * margin + document()->lineCount());
}

QRectF TTextViewLayout::frameBoundingRect(QTextFrame* frame) const
{
    return frame == document()->rootFrame() ? QRectF(QPointF(0, 0), documentSize()) : QRectF();
}

QRectF TTextViewLayout::blockBoundingRect(const QTextBlock& block) const
{
    if (!block.isValid())
        return {};
    LayOutAround(block);
    return QRectF(0, Top(block), documentSize().width(), block.lineCount());
}

int TTextViewLayout::hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const
{
    const QTextBlock block = BlockAt(point.y());
    if (!block.isValid())
        return -1;
    LayOut(block);
    const QTextLayout& layout = *block.layout();
    const QPointF at = point - QPointF(0, Top(block));
    QTextLine hit;
    for (int i = 0; i < layout.lineCount(); ++i) {
        hit = layout.lineAt(i);
        if (at.y() < hit.y() + hit.height())
            break;
    }
    if (!hit.isValid())
        return accuracy == Qt::ExactHit ? -1 : block.position();
    if (accuracy == Qt::ExactHit && !hit.naturalTextRect().contains(at))
        return -1;
    return block.position() + hit.xToCursor(at.x());
}

void TTextViewLayout::draw(QPainter* painter, const PaintContext& context)
{
    const QRectF clip = context.clip.isValid() ? context.clip : QRectF(QPointF(0, 0), documentSize());
    bool ok = false;
    int cursorWidth = property("cursorWidth").toInt(&ok);
    if (!ok)
        cursorWidth = 1;
    painting_ = true;
    paintedBottom_ = clip.bottom();
    painter->save();
    painter->setPen(context.palette.color(QPalette::Text));
    const qreal width = documentSize().width();
    for (QTextBlock block = BlockAt(clip.top()); block.isValid(); block = block.next()) {
        LayOut(block);
        const qreal top = Top(block);
        if (top > clip.bottom())
            break;
        QTextLayout& layout = *block.layout();
        const int start = block.position(), length = block.length();
        if (const QBrush background = block.blockFormat().background(); background.style() != Qt::NoBrush)
            painter->fillRect(QRectF(0, top, width, block.lineCount()), background);
        QList<QTextLayout::FormatRange> selections;
        for (const Selection& s : context.selections) {
            const int from = s.cursor.selectionStart() - start, to = s.cursor.selectionEnd() - start;
            if (s.cursor.hasSelection() && from < length && to > 0) {
                QTextLayout::FormatRange range;
                range.start = std::max(0, from);
                range.length = std::min(length, to) - range.start;
                range.format = s.format;
                selections.append(range);
            } else if (!s.cursor.hasSelection() && s.format.boolProperty(QTextFormat::FullWidthSelection) &&
                       block.contains(s.cursor.position())) {
                const QTextLine line = layout.lineForTextPosition(s.cursor.position() - start);
                if (line.isValid()) {
                    QTextLayout::FormatRange range;
                    range.start = line.textStart();
                    range.length = std::max(1, line.textLength());
                    range.format = s.format;
                    selections.append(range);
                }
            }
        }
        const QPointF offset(0, top);
        layout.draw(painter, offset, selections, clip);
        const int cursor = context.cursorPosition;
        if (cursor >= start && cursor < start + length)
            layout.drawCursor(painter, offset, cursor - start, cursorWidth);
    }
    painter->restore();
    painting_ = false;
}

#include "TextViewLayout.moc"
