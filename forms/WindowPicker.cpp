#include "WindowPicker.h"

#include "ScreenCapture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWindow>

namespace {

// Off every screen, so that it is never the window under the pointer.
const QRect kPickerGeometry(-100, -100, 1, 1);

}  // namespace

TWindowPicker::TWindowPicker(QWidget* parent) : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("WindowPicker"));
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    setGeometry(kPickerGeometry);
}

TWindowPicker::~TWindowPicker()
{
    Stop();
}

bool TWindowPicker::Start()
{
    if (active_)
        return true;
    setGeometry(kPickerGeometry);
    show();
    setCursor(Qt::CrossCursor);
    if (!ScreenGrabInput(*this)) {
        unsetCursor();
        hide();
        return false;
    }
    active_ = true;
    // Presses on the program's own windows reach those windows, not the grab's: all of them
    // end the pick just the same.
    qApp->installEventFilter(this);
    return true;
}

void TWindowPicker::Finish()
{
    qApp->removeEventFilter(this);
    if (active_)
        ScreenReleaseInput(*this);
    active_ = false;
    unsetCursor();
    hide();
}

void TWindowPicker::Stop()
{
    Finish();
}

bool TWindowPicker::eventFilter(QObject* watched, QEvent* event)
{
    if (!active_)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const QPoint at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        Finish();
        emit Picked(at);
        return true;
    }
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            Finish();
            emit Canceled();
            return true;
        }
        return false;
    case QEvent::Expose:
        // Unmapped by someone else: the server has ended the grabs with it.
        if (watched == windowHandle() && !windowHandle()->isExposed()) {
            Finish();
            emit Canceled();
        }
        return false;
    default: return false;
    }
}
