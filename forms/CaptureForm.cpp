#include "CaptureForm.h"

#include "ui_CaptureForm.h"

#include "ScreenCapture.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>

bool BandDragging = false;
bool BandAnchorPending = true;
QPoint BandStart;
QPoint BandCurrent;
QPoint BandAnchor;
QPoint PickPoint;

TBandRect CaptureBandRect(QPoint a, QPoint b)
{
    if (b.x() > a.x() && b.y() > a.y())
        return {a.x(), a.y(), b.x(), b.y()};
    if (b.x() > a.x() && b.y() < a.y())
        return {a.x(), b.y(), b.x(), a.y()};
    if (b.x() < a.x() && b.y() > a.y())
        return {b.x(), a.y(), a.x(), b.y()};
    if (b.x() < a.x() && b.y() < a.y())
        return {b.x(), b.y(), a.x(), a.y()};
    return {a.x(), a.y(), b.x(), b.y()};
}

void TCaptureImage::SetBand(QPoint from, QPoint to)
{
    from_ = from;
    to_ = to;
    update();
}

void TCaptureImage::paintEvent(QPaintEvent* event)
{
    TImage::paintEvent(event);
    if (from_ == to_)
        return;
    // The outline inverts what lies under it, as the band drawn on the screen did; right and
    // bottom are exclusive, so the inside starts one pixel in from each corner.
    const int left = std::min(from_.x(), to_.x());
    const int top = std::min(from_.y(), to_.y());
    const int right = std::max(from_.x(), to_.x());
    const int bottom = std::max(from_.y(), to_.y());
    QPainter painter(this);
    painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(left, top, std::max(0, right - left - 1), std::max(0, bottom - top - 1));
}

TCaptureForm::TCaptureForm(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TCaptureForm>())
{
    ui->setupUi(this);
    // Over everything and outside the window manager's control, so that no title, border or
    // panel of the desktop comes between the user and the picture.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint | Qt::WindowStaysOnTopHint);
    setModal(true);
    ui->Image1->SetCenter(false);
}

TCaptureForm::~TCaptureForm() = default;

void TCaptureForm::FormShow()
{
    const QRect desktop = ScreenDesktopRect();
    origin_ = desktop.topLeft();
    setGeometry(desktop);
    // The desktop just copied, drawn at its own size: what the user drags on is what the screen
    // showed, pixel for pixel.
    desktop_ = QApplication::clipboard()->image();
    ui->Image1->SetBitmap(desktop_);
    ui->Image1->SetBand({}, {});
    BandDragging = false;
    BandAnchorPending = true;
    BandStart = BandCurrent = BandAnchor = QPoint(0, 0);
    // The grabs need the window on the screen; it is once the show is over.
    QTimer::singleShot(0, this, &TCaptureForm::TakeGrabs);
}

void TCaptureForm::TakeGrabs()
{
    if (!isVisible() || grabbing_)
        return;
    if (!ScreenGrabInput(*this)) {
        done(kGrabRefused);
        return;
    }
    grabbing_ = true;
    setCursor(Qt::CrossCursor);
}

void TCaptureForm::ReleaseGrabs()
{
    unsetCursor();
    if (grabbing_)
        ScreenReleaseInput(*this);
    grabbing_ = false;
}

QPoint TCaptureForm::OnPicture(QPoint screenPos) const
{
    return screenPos - origin_;
}

void TCaptureForm::FormMouseDown(QPoint screenPos)
{
    BandDragging = true;
    PickPoint = screenPos;
    BandStart = BandCurrent = PickPoint;
    if (BandAnchorPending) {
        BandAnchor = PickPoint;
        BandAnchorPending = false;
    }
}

void TCaptureForm::FormMouseMove(QPoint screenPos)
{
    if (!BandDragging)
        return;
    PickPoint = screenPos;
    if (PickPoint == BandCurrent)
        return;
    BandCurrent = PickPoint;
    ui->Image1->SetBand(OnPicture(BandAnchor), OnPicture(BandCurrent));
}

void TCaptureForm::FormMouseUp(QPoint screenPos)
{
    if (!BandDragging)
        return;
    BandAnchorPending = true;
    PickPoint = screenPos;
    BandDragging = false;
    ReleaseGrabs();
    const TBandRect band = CaptureBandRect(BandStart, BandCurrent);
    // Off the screen before the copy: a failed copy's message must not open beneath a window
    // that covers the screen. The copy reads the picture shown, which is the screen's.
    hide();
    const QPoint at = -origin_;
    CopyScreenRectToClipboard(band.left + 1 + at.x(), band.top + 1 + at.y(), band.right - 1 + at.x(),
                              band.bottom - 1 + at.y(), &desktop_);
    done(QDialog::Accepted);
}

void TCaptureForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TCaptureForm::hideEvent(QHideEvent* event)
{
    // However the window goes, it keeps no grab.
    ReleaseGrabs();
    QDialog::hideEvent(event);
}

void TCaptureForm::mousePressEvent(QMouseEvent* event)
{
    FormMouseDown(event->globalPosition().toPoint());
}

void TCaptureForm::mouseMoveEvent(QMouseEvent* event)
{
    FormMouseMove(event->globalPosition().toPoint());
}

void TCaptureForm::mouseReleaseEvent(QMouseEvent* event)
{
    FormMouseUp(event->globalPosition().toPoint());
}
