#pragma once
// The layout of the rich edit's document: it lays out (shapes and breaks into lines) only the
// paragraphs that are shown or asked about, and gives every other paragraph a height estimated
// from its length, corrected once it is laid out. Qt's own document layout lays out every
// paragraph from the first, which for a large text takes far longer than reading it, and puts the
// whole text on one page of 8,388,607 pixels that a tall text overflows.
//
// Heights are whole pixels and are kept in the document's own block index, as each block's line
// count, so that the top of a block and the block at a height are found in logarithmic time
// however many blocks there are.

#include <QAbstractTextDocumentLayout>

#include <cstdint>

class QTextBlock;

class TTextViewLayout : public QAbstractTextDocumentLayout {
    Q_OBJECT

public:
    explicit TTextViewLayout(QTextDocument* doc);

    // The tallest the document is made, in pixels, as a scroll bar counts in int. Blocks past it
    // get the height that is left (so none, at worst) rather than lose their text.
    static constexpr int kMaxHeight = 1 << 30;

    // How tall the view is: a block asked for its place also lays out the blocks a view's height
    // above it, so that a jump to a block shows it among blocks that have their real heights.
    void SetViewHeight(int height);
    // Blocks laid out since the layout was made, for tests that check how little a step lays out.
    std::int64_t BlocksLaidOut() const { return laidOut_; }
    // Blocks whose height was estimated since the layout was made, for the same tests.
    std::int64_t BlocksEstimated() const { return estimated_; }
    // Lays out every block, as scrolling through all of the text would.
    void LayOutAll() const;
    // Estimates now the heights of the blocks changed so far but the last of them (which may
    // still grow), also while the document's layout is off: a document built a piece at a time
    // then costs only its last piece when its layout is turned on.
    void EstimateChangedSoFar();

public:  // QAbstractTextDocumentLayout
    void draw(QPainter* painter, const PaintContext& context) override;
    int hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const override;
    int pageCount() const override { return 1; }
    QSizeF documentSize() const override;
    QRectF frameBoundingRect(QTextFrame* frame) const override;
    QRectF blockBoundingRect(const QTextBlock& block) const override;

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    struct TMetrics {
        qreal lineHeight = 0;
        qreal charWidth = 0;
    };
    void NoteContentsChange(int from, int removed, int added);
    TMetrics DefaultMetrics() const;
    qreal TextWidth() const;
    qreal LineWidth(const QTextBlock& block, int line) const;
    bool IsLaidOut(const QTextBlock& block) const;
    // Lays block out at the present width unless it already is, and keeps its height.
    void LayOut(const QTextBlock& block) const;
    void LayOutAround(const QTextBlock& block) const;
    int EstimatedHeight(const QTextBlock& block) const;
    // Lays out the blocks from..to when they are few (an edit), else estimates them; always
    // estimates when estimateOnly.
    void Estimate(int from, int to, bool estimateOnly = false);
    void StoreHeight(const QTextBlock& block, qreal height) const;
    qreal Top(const QTextBlock& block) const;
    QTextBlock BlockAt(qreal y) const;
    void SizeMayHaveChanged() const;

    int viewHeight_ = 0;
    mutable std::int64_t laidOut_ = 0;
    std::int64_t estimated_ = 0;
    mutable qreal widest_ = 0;
    TMetrics metrics_;
    // The range of characters changed since the blocks were last estimated; -1: none.
    int dirtyFrom_ = -1;
    int dirtyTo_ = -1;
    bool painting_ = false;
    // The width the estimates were made at, and the bottom of the last painted area.
    qreal estimatedWidth_ = -1;
    qreal paintedBottom_ = 0;
    mutable bool sizeSignalQueued_ = false;
};
