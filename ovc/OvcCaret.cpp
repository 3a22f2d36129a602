/*
 * Shows a blinking caret in a widget by inverting pixels. An effective change to the shape or to
 * the caret's own state ends in Restart(), which lights the caret and rearms the timer, while the
 * timer flips the phase through Blink(). Both use RepaintCaret(), which merely asks the owner for
 * updates; the pixels change later, when the owner's paint handler calls Paint(). painted_ holds
 * the rectangle last recorded, so the old place is repainted along with the new one.
 */
#include "OvcCaret.h"

#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <algorithm>

void TOvcCaret::SetShape(TCaretShape value)
{
    if (value != shape_) {
        shape_ = value;
        Changed();
    }
}

void TOvcCaret::SetThickness(int value)
{
    // Clamped before the comparison, so a value of 0 on a thickness of 1 is no change and sends no
    // notice.
    value = std::max(value, 1);
    if (value != thickness_) {
        thickness_ = value;
        Changed();
    }
}

void TOvcCaret::SetBlinkTime(int value)
{
    if (value != blinkTime_) {
        blinkTime_ = value;
        Changed();
    }
}

QRect TOvcCaret::CaretRect(QPoint pos, int height, int width) const
{
    switch (shape_) {
    case TCaretShape::Bar: return QRect(pos.x(), pos.y(), std::min(thickness_, width), height);
    case TCaretShape::Block: return QRect(pos.x(), pos.y(), width, height);
    // An odd height leaves the extra row to the upper half: height 15 at y 0 gives top 8 and 7
    // rows.
    case TCaretShape::HalfBlock: return QRect(pos.x(), pos.y() + height - height / 2, width, height / 2);
    case TCaretShape::Underline:
        return QRect(pos.x(), pos.y() + height - std::min(thickness_, height), width, std::min(thickness_, height));
    }
    return {};
}

void TOvcCaret::Changed()
{
    if (OnChange)
        OnChange();
}

TOvcSingleCaret::TOvcSingleCaret(QWidget* owner)
    : QObject(owner), owner_(owner), caret_(&ownShape_), timer_(new QTimer(this))
{
    ownShape_.OnChange = [this] { Restart(); };
    connect(timer_, &QTimer::timeout, this, &TOvcSingleCaret::Blink);
}

TOvcSingleCaret::~TOvcSingleCaret()
{
    // The callback captures this, and an outside shape lives on after the caret, so it has to be
    // dropped here.
    if (caret_ != &ownShape_)
        caret_->OnChange = nullptr;
}

void TOvcSingleCaret::SetHeight(int value)
{
    if (value > 0 && value != height_) {
        height_ = value;
        Restart();
    }
}

void TOvcSingleCaret::SetWidthBasis(int value)
{
    if (value > 0 && value != width_) {
        width_ = value;
        Restart();
    }
}

void TOvcSingleCaret::SetPos(QPoint pos)
{
    if (pos != pos_) {
        pos_ = pos;
        Restart();
    }
}

void TOvcSingleCaret::SetVisible(bool value)
{
    if (value != visible_) {
        visible_ = value;
        Restart();
    }
}

void TOvcSingleCaret::SetLinked(bool value)
{
    if (value != linked_) {
        linked_ = value;
        Restart();
    }
}

void TOvcSingleCaret::SetCaret(TOvcCaret* value)
{
    if (!value)
        value = &ownShape_;
    if (value == caret_)
        return;
    if (caret_ != &ownShape_)
        caret_->OnChange = nullptr;
    caret_ = value;
    if (caret_ != &ownShape_)
        caret_->OnChange = [this] { Restart(); };
    Restart();
}

QRect TOvcSingleCaret::ShownRect() const
{
    if (!linked_ || !visible_ || !phaseOn_)
        return {};
    // The clip to the owner is what makes a position such as (32767, 32767) come out empty.
    return caret_->CaretRect(pos_, height_, width_).intersected(owner_->rect());
}

void TOvcSingleCaret::Paint(QPainter& painter) const
{
    const QRect r = ShownRect();
    if (r.isEmpty())
        return;
    painter.save();
    painter.setClipping(false);
    // This raster operation inverts what is there whatever the source colour, so the black below
    // has no influence.
    painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    painter.fillRect(r, Qt::black);
    painter.restore();
}

// Every change shows the caret at once and starts the blink anew, so a moving caret never
// disappears while it moves.
void TOvcSingleCaret::Restart()
{
    // A restart is more than a blink, so the record is emptied and ConsumeBlinkPaint() does not
    // report the coming paint as one.
    blinkDirty_ = QRect();
    RepaintCaret();
    phaseOn_ = true;
    RepaintCaret();
    // The desktop's flash time is a full period, hence the half: 1000 ms gives 500 ms per phase. A
    // negative time stops the timer with phaseOn_ raised.
    const int blink = caret_->BlinkTime() == 0 ? QApplication::cursorFlashTime() / 2 : caret_->BlinkTime();
    if (linked_ && visible_ && blink > 0)
        timer_->start(blink);
    else
        timer_->stop();
}

void TOvcSingleCaret::Blink()
{
    phaseOn_ = !phaseOn_;
    // Saved first because RepaintCaret() overwrites painted_; when the caret goes dark, its place
    // survives only here.
    const QRect before = painted_;
    RepaintCaret();
    blinkDirty_ = blinkDirty_.united(before).united(painted_);
}

bool TOvcSingleCaret::ConsumeBlinkPaint(const QRect& clip)
{
    const bool onlyBlink = !blinkDirty_.isEmpty() && blinkDirty_.contains(clip);
    blinkDirty_ = QRect();
    return onlyBlink;
}

void TOvcSingleCaret::RepaintCaret()
{
    if (!painted_.isEmpty())
        owner_->update(painted_);
    painted_ = ShownRect();
    if (!painted_.isEmpty())
        owner_->update(painted_);
}
