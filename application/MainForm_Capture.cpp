// Screen capture: the whole screen, one window picked with the mouse, or a region dragged on a
// picture of the desktop. Each goes to the clipboard and opens as a new capture page.
//
// The main window is hidden, not moved off the screen, while the screen is read or a window is
// picked: window managers clamp a window moved off the screen and leave a strip of it visible.
// Its Left still reads as the parked value while a pick waits, and the parked-window timer
// leaves a picking window alone.
#include "MainForm.h"

#include "ui_MainForm.h"

#include "Application.h"
#include "CaptureForm.h"
#include "MessageBox.h"
#include "ScreenCapture.h"
#include "WindowPicker.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QMenu>

#include <functional>

bool PickingWindow = false;
TCaptureBounds CaptureSavedBounds;

namespace {

// Runs its action when the scope ends, by an exception too.
struct TAtScopeEnd {
    std::function<void()> action;
    ~TAtScopeEnd() { action(); }
};

const QString kGrabRefused =
    QStringLiteral("The screen cannot be captured now: another program holds the mouse or the keyboard.");

}  // namespace

void TMainForm::ConnectCaptureCommands()
{
    windowPicker_ = new TWindowPicker(this);
    connect(windowPicker_, &TWindowPicker::Picked, this, [this] { RunGuarded([this] { FormMouseDown(); }); });
    connect(windowPicker_, &TWindowPicker::Canceled, this, [this] { RunGuarded([this] { EndWindowPick(); }); });
    // A program ended while a pick waits stores the window's own place, not the parked one.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { RunGuarded([this] { EndWindowPick(); }); });
    connect(ui->SpeedButton7, &QAbstractButton::clicked, this, [this] { RunGuarded([this] { SpeedButton7Click(); }); });
    const std::pair<QAction*, void (TMainForm::*)()> handlers[] = {
        {ui->CaptureEntireScreen1, &TMainForm::CaptureEntireScreen1Click},
        {ui->CaptureaSpecificWindow1, &TMainForm::CaptureaSpecificWindow1Click},
        {ui->CaptureaPortionoftheScreen1, &TMainForm::CaptureaPortionoftheScreen1Click},
        {ui->CaptureEntireDesktop1, &TMainForm::CaptureEntireDesktop1Click},
        {ui->CaptureaSpecificWindow2, &TMainForm::CaptureaSpecificWindow2Click},
        {ui->CaptureaPortionoftheScreen2, &TMainForm::CaptureaPortionoftheScreen2Click},
    };
    for (const auto& [action, handler] : handlers)
        connect(action, &QAction::triggered, this,
                [this, handler = handler] { RunGuarded([&] { (this->*handler)(); }); });
}

TCaptureForm* TMainForm::CaptureForm()
{
    // Made at the first region capture, and kept.
    if (!captureForm_)
        captureForm_ = new TCaptureForm(this);
    return captureForm_;
}

void TMainForm::CaptureEntireScreen1Click()
{
    StartCapture(cmEntireScreen);
}

void TMainForm::CaptureaSpecificWindow1Click()
{
    StartCapture(cmSpecificWindow);
}

void TMainForm::CaptureaPortionoftheScreen1Click()
{
    StartCapture(cmScreenPortion);
}

void TMainForm::SpeedButton7Click()
{
    ui->EdittheFileExtensionRegistry1->setEnabled(false);
    popupMenu1_->popup(QCursor::pos() - QPoint(0, 100));
}

void TMainForm::CaptureEntireDesktop1Click()
{
    RestoreFromTray();
    StartCapture(cmEntireScreen);
}

void TMainForm::CaptureaSpecificWindow2Click()
{
    RestoreFromTray();
    StartCapture(cmSpecificWindow);
}

void TMainForm::CaptureaPortionoftheScreen2Click()
{
    RestoreFromTray();
    StartCapture(cmScreenPortion);
}

void TMainForm::PutCaptureBoundsBack()
{
    SetLeft(CaptureSavedBounds.left);
    move(CaptureSavedBounds.left, CaptureSavedBounds.top);
    resize(CaptureSavedBounds.width, CaptureSavedBounds.height);
}

void TMainForm::ShowAfterCapture()
{
    show();
    raise();
    activateWindow();
}

void TMainForm::StartCapture(TCaptureMode mode)
{
    // One capture at a time: the waits below pump messages, and a second capture started in
    // them would hide, grab and restore over the first.
    if (capturing_)
        return;
    capturing_ = true;
    bool keepCapturing = false;
    const TAtScopeEnd end{[&] { capturing_ = keepCapturing; }};

    CaptureSavedBounds = {Left(), y(), width(), height()};
    hide();
    ScreenWaitUntilGone(*this);
    const QRect desktop = ScreenDesktopRect();
    const int right = desktop.left() + desktop.width();
    const int bottom = desktop.top() + desktop.height();
    switch (mode) {
    case cmEntireScreen: CaptureScreenRect(desktop.left(), desktop.top(), right, bottom); break;
    case cmSpecificWindow:
        SetLeft(kParkedLeft);
        if (!windowPicker_->Start()) {
            PutCaptureBoundsBack();
            ShowAfterCapture();
            ShowMessage(kGrabRefused);
            break;
        }
        QCoreApplication::processEvents();
        PickingWindow = true;
        keepCapturing = true;  // the pick ends the capture: FormMouseDown or EndWindowPick
        break;
    case cmScreenPortion: {
        if (CopyScreenRectToClipboard(desktop.left(), desktop.top(), right, bottom).isNull()) {
            PutCaptureBoundsBack();
            ShowAfterCapture();
            break;
        }
        // The main window comes back after the band: a window manager raising the returning
        // window could put it over the band.
        const int result = ExecModal(*CaptureForm());
        PutCaptureBoundsBack();
        ShowAfterCapture();
        if (result == TCaptureForm::kGrabRefused)
            ShowMessage(kGrabRefused);
        else
            OpenFilePage(vkCapture, QString(), 0, 0);
        PickingWindow = false;
        break;
    }
    }
}

void TMainForm::FormMouseDown()
{
    if (!PickingWindow)
        return;
    const TAtScopeEnd end{[this] {
        PickingWindow = false;
        capturing_ = false;
    }};
    windowPicker_->Stop();
    PickPoint = QCursor::pos();
    const std::optional<QRect> window = ScreenPickWindowRect(PickPoint);
    if (!window) {
        ShowMessage(QStringLiteral("no window under the cursor"));
        PutCaptureBoundsBack();
        ShowAfterCapture();
    } else {
        CaptureScreenRect(window->left(), window->top(), window->left() + window->width(),
                          window->top() + window->height());
    }
}

void TMainForm::EndWindowPick()
{
    if (!PickingWindow)
        return;
    windowPicker_->Stop();
    PutCaptureBoundsBack();
    ShowAfterCapture();
    PickingWindow = false;
    capturing_ = false;
}

void TMainForm::CaptureScreenRect(int left, int top, int right, int bottom)
{
    // The window is still hidden: its place comes back before the copy, the window after it.
    PutCaptureBoundsBack();
    if (CopyScreenRectToClipboard(left, top, right, bottom).isNull()) {
        ShowAfterCapture();
        return;
    }
    QCoreApplication::processEvents();
    ShowAfterCapture();
    OpenFilePage(vkCapture, QString(), 0, 0);
    ShowMessage(QStringLiteral("%1 x %2 image has been captured to the clipboard").arg(right - left).arg(bottom - top));
}
