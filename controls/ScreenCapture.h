#pragma once
// Reading the screen for the capture commands, and the few window-system questions they ask.
// Qt answers what it can (a screen rectangle's pixels, the pointer and keyboard grabs); the X
// server is asked directly where Qt has no call (is a window still on the screen, which window
// lies under a point). Without an X server (the offscreen platform, Wayland) those questions
// have no answer: no window is on the screen and none lies under any point.

#include <QImage>
#include <QRect>

#include <optional>

class QWidget;

// The whole desktop: every screen together, in screen coordinates.
QRect ScreenDesktopRect();

// The pixels of rect as the screen shows them, rect.size() big; parts outside every screen are
// black, as a screen copy of them is. Null when rect is empty or the screen cannot be read.
QImage ScreenGrabRect(const QRect& rect);

// True while the window, or the window manager's frame around it, is mapped on the X server.
bool ScreenWindowShown(const QWidget& window);

// Hides nothing itself: pumps the event loop until window is off the screen (at most a few
// seconds, for a window manager that never answers), then for a fixed settle time in which the
// windows beneath repaint. The screen read after this shows no pixel of window.
void ScreenWaitUntilGone(const QWidget& window);

// The rectangle of the window under point as the window pick takes it: the deepest viewable X
// window there, then its parent (one level, never further); a client window and the window
// manager's frame around it count as one window with the frame's rectangle. Nothing on the
// bare root window.
std::optional<QRect> ScreenPickWindowRect(QPoint point);

// The pointer and keyboard grabs of a shown top-level window: every press and key of the
// system then reaches it. False (and nothing held) when the window system refuses either.
bool ScreenGrabInput(QWidget& window);
void ScreenReleaseInput(QWidget& window);

// Copies the rectangle (Left, Top) to (Right, Bottom), right and bottom exclusive, of the
// screen, or of source where one is given (a picture of the screen taken earlier), and puts it
// on the clipboard. The image put there, or a null image when the copy failed: its message
// ("Error Clearing Clipboard for copy...", "Error copying image to clipboard") has then been
// shown. A rectangle of no width or no height copies nothing and fails.
QImage CopyScreenRectToClipboard(int left, int top, int right, int bottom, const QImage* source = nullptr);
