#pragma once
// A caret that a control paints and blinks itself: Qt has no system caret. TOvcCaret is the
// shape (what the caret looks like and how fast it blinks); TOvcSingleCaret is the one caret of
// a control, placed in that widget's pixels and painted by the widget's paint handler through
// Paint(), after everything else, by inverting the pixels under it.

#include <QObject>
#include <QPoint>
#include <QRect>

#include <functional>

class QPainter;
class QTimer;
class QWidget;

enum class TCaretShape {
    Bar,        // a vertical bar at the left of the character cell
    Block,      // the whole character cell
    HalfBlock,  // the lower half of the cell
    Underline,  // a line at the bottom of the cell
};

class TOvcCaret {
public:
    TCaretShape Shape() const { return shape_; }
    void SetShape(TCaretShape value);
    // Pixels of a bar or an underline.
    int Thickness() const { return thickness_; }
    void SetThickness(int value);
    // Half period of the blink in milliseconds; 0 follows the desktop's cursor flash time, and a
    // negative value keeps the caret on.
    int BlinkTime() const { return blinkTime_; }
    void SetBlinkTime(int value);

    // The caret's rectangle for a character cell at pos of the given height and width.
    QRect CaretRect(QPoint pos, int height, int width) const;

    std::function<void()> OnChange;

private:
    void Changed();
    TCaretShape shape_ = TCaretShape::Bar;
    int thickness_ = 2;
    int blinkTime_ = 0;
};

class TOvcSingleCaret : public QObject {
    Q_OBJECT
public:
    // The caret lives in owner's pixels and repaints owner where it shows.
    explicit TOvcSingleCaret(QWidget* owner);
    ~TOvcSingleCaret() override;

    // Height of a cell and width basis (one character); values not positive are ignored.
    void SetHeight(int value);
    void SetWidthBasis(int value);
    int Height() const { return height_; }
    int WidthBasis() const { return width_; }
    // Top left of the caret's cell in the owner's pixels; (32767, 32767) puts it out of sight.
    void SetPos(QPoint pos);
    QPoint Pos() const { return pos_; }
    void SetVisible(bool value);
    bool Visible() const { return visible_; }
    // Linked: the caret exists for the owner (while the owner has the focus). Showing needs both
    // Linked and Visible.
    void SetLinked(bool value);
    bool Linked() const { return linked_; }

    // The shape in use. The single caret owns the shape it was created with; a shape set from
    // outside stays its owner's and must outlive its use here.
    TOvcCaret* Caret() const { return caret_; }
    void SetCaret(TOvcCaret* value);

    // Where the caret shows now in the owner's pixels; empty while it does not show.
    QRect ShownRect() const;
    // Called by the owner's paint handler last.
    void Paint(QPainter& painter) const;
    // True when the paint of clip was asked for only by the blink (nothing else changed there);
    // clears the record either way. Lets the owner skip work a blink does not need.
    bool ConsumeBlinkPaint(const QRect& clip);

private:
    void Restart();
    void Blink();
    void RepaintCaret();
    QWidget* owner_;
    TOvcCaret ownShape_;
    TOvcCaret* caret_;
    QTimer* timer_;
    QPoint pos_{32767, 32767};
    int height_ = 12;
    int width_ = 12;
    bool visible_ = true;
    bool linked_ = false;
    bool phaseOn_ = true;
    QRect painted_;
    QRect blinkDirty_;
};
