#pragma once
// The region-capture window: a borderless window over the whole desktop showing the picture of
// the desktop just put on the clipboard, on which the user drags a band. The release copies the
// inside of the band to the clipboard and closes the window. It holds the pointer and keyboard
// grabs while shown; Escape closes it without a copy.

#include "PictureControl.h"

#include <QDialog>
#include <QImage>
#include <QPoint>

#include <memory>

namespace Ui {
class TCaptureForm;
}

// The band's corners put in order (a the press, b the moving corner), right and bottom
// exclusive: when the two share an x or a y they stay as they are, and the inside is empty.
struct TBandRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    friend bool operator==(const TBandRect&, const TBandRect&) = default;
};
TBandRect CaptureBandRect(QPoint a, QPoint b);

// The desktop picture with the band's outline inverted over it.
class TCaptureImage : public TImage {
    Q_OBJECT
public:
    explicit TCaptureImage(QWidget* parent = nullptr) : TImage(parent) {}
    // No outline when from equals to.
    void SetBand(QPoint from, QPoint to);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPoint from_;
    QPoint to_;
};

class TCaptureForm : public QDialog {
    Q_OBJECT
public:
    // The result of a showing that could not take the grabs: nothing was copied.
    static constexpr int kGrabRefused = 2;

    explicit TCaptureForm(QWidget* parent = nullptr);
    ~TCaptureForm() override;

    bool Grabbing() const { return grabbing_; }

public:  // handlers
    void FormShow();
    void FormMouseDown(QPoint screenPos);
    void FormMouseMove(QPoint screenPos);
    void FormMouseUp(QPoint screenPos);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void TakeGrabs();
    void ReleaseGrabs();
    // Widget coordinates of a screen point on the picture.
    QPoint OnPicture(QPoint screenPos) const;

    std::unique_ptr<Ui::TCaptureForm> ui;
    QImage desktop_;  // the picture shown, 1:1 with the screen
    QPoint origin_;   // the desktop's top-left corner on the screen
    bool grabbing_ = false;
};

// The band's state, program-wide as the capture's other values.
extern bool BandDragging;
extern bool BandAnchorPending;
extern QPoint BandStart;
extern QPoint BandCurrent;
extern QPoint BandAnchor;
// The cursor at each mouse event of the window pick and of the band.
extern QPoint PickPoint;
