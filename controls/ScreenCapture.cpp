#include "ScreenCapture.h"

#include "Application.h"
#include "Clipboard.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// How long a hidden window may take to leave the screen, and how long the windows beneath get
// to repaint once it has.
constexpr int kGoneDeadlineMs = 3000;
constexpr int kSettleMs = 250;
// A window tree deeper than this is a fault of the server; the walks stop there.
constexpr int kMaxTreeDepth = 64;
// The largest picture a copy makes: more than any screen of today, less than QImage's limit.
constexpr std::int64_t kMaxCopyPixels = std::int64_t{32768} * 16384;

template <class T>
using TReply = std::unique_ptr<T, decltype(&std::free)>;

template <class T>
TReply<T> Reply(T* reply)
{
    return TReply<T>(reply, &std::free);
}

xcb_connection_t* XConnection()
{
    auto* app = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return app ? app->connection() : nullptr;
}

xcb_window_t XRoot(xcb_connection_t* c)
{
    const xcb_setup_t* setup = xcb_get_setup(c);
    const xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
    return it.rem > 0 ? it.data->root : xcb_window_t{XCB_WINDOW_NONE};
}

// The window's parent, or XCB_WINDOW_NONE for the root or a window that went away.
xcb_window_t XParent(xcb_connection_t* c, xcb_window_t window)
{
    const auto tree = Reply(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
    return tree ? tree->parent : xcb_window_t{XCB_WINDOW_NONE};
}

// The ancestor of window that is a child of the root (window itself when it is one).
xcb_window_t XTopLevel(xcb_connection_t* c, xcb_window_t root, xcb_window_t window)
{
    for (int depth = 0; depth < kMaxTreeDepth && window != XCB_WINDOW_NONE; ++depth) {
        const xcb_window_t parent = XParent(c, window);
        if (parent == root || parent == XCB_WINDOW_NONE)
            return window;
        window = parent;
    }
    return window;
}

bool XViewable(xcb_connection_t* c, xcb_window_t window)
{
    const auto attributes = Reply(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

xcb_atom_t XAtom(xcb_connection_t* c, const char* name)
{
    const auto reply = Reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// A client window: one that the window manager (or the program itself) has given WM_STATE.
bool XIsClient(xcb_connection_t* c, xcb_window_t window, xcb_atom_t wmState)
{
    if (wmState == XCB_ATOM_NONE)
        return false;
    const auto property =
        Reply(xcb_get_property_reply(c, xcb_get_property(c, 0, window, wmState, XCB_ATOM_ANY, 0, 0), nullptr));
    return property && property->type != XCB_ATOM_NONE;
}

// True when a client window lies below window: window is then a window manager's frame. The
// search stops after a few levels and windows, as frames are shallow.
bool XHoldsClient(xcb_connection_t* c, xcb_window_t window, xcb_atom_t wmState)
{
    constexpr int kMaxFrameDepth = 4;
    constexpr std::size_t kMaxFrameWindows = 256;
    std::vector<xcb_window_t> level{window};
    std::size_t seen = 0;
    for (int depth = 0; depth < kMaxFrameDepth && !level.empty(); ++depth) {
        std::vector<xcb_window_t> next;
        for (const xcb_window_t parent : level) {
            const auto tree = Reply(xcb_query_tree_reply(c, xcb_query_tree(c, parent), nullptr));
            if (!tree)
                continue;
            const xcb_window_t* children = xcb_query_tree_children(tree.get());
            const int count = xcb_query_tree_children_length(tree.get());
            for (int i = 0; i < count && seen < kMaxFrameWindows; ++i, ++seen) {
                if (XIsClient(c, children[i], wmState))
                    return true;
                next.push_back(children[i]);
            }
        }
        level = std::move(next);
    }
    return false;
}

// The window's outer rectangle (border included) in root coordinates.
std::optional<QRect> XWindowRect(xcb_connection_t* c, xcb_window_t root, xcb_window_t window)
{
    const auto geometry = Reply(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    if (!geometry)
        return std::nullopt;
    const auto origin =
        Reply(xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, root, 0, 0), nullptr));
    if (!origin)
        return std::nullopt;
    const int border = geometry->border_width;
    return QRect(origin->dst_x - border, origin->dst_y - border, geometry->width + 2 * border,
                 geometry->height + 2 * border);
}

void PumpFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

QRect ScreenDesktopRect()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->virtualGeometry() : QRect();
}

QImage ScreenGrabRect(const QRect& rect)
{
    if (rect.isEmpty() || std::int64_t{rect.width()} * rect.height() > kMaxCopyPixels)
        return {};
    QImage picture(rect.size(), QImage::Format_RGB32);
    if (picture.isNull())
        return {};
    picture.fill(Qt::black);
    bool read = false;
    QPainter painter(&picture);
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect screenRect = screen->geometry();
        const QRect part = rect & screenRect;
        if (part.isEmpty())
            continue;
        // Window 0 is the whole screen; its coordinates are the screen's own.
        QPixmap pixels =
            screen->grabWindow(0, part.x() - screenRect.x(), part.y() - screenRect.y(), part.width(), part.height());
        if (pixels.isNull())
            continue;
        pixels.setDevicePixelRatio(1);
        painter.drawPixmap(part.topLeft() - rect.topLeft(), pixels);
        read = true;
    }
    painter.end();
    return read ? picture : QImage();
}

bool ScreenWindowShown(const QWidget& window)
{
    xcb_connection_t* c = XConnection();
    const QWindow* handle = window.windowHandle();
    if (!c || !handle || !handle->handle())
        return false;
    const auto id = static_cast<xcb_window_t>(handle->winId());
    // Qt's unmap goes first on the same connection, so the server has done it before it
    // answers; the frame follows once the window manager has seen the unmap.
    return XViewable(c, id) || XViewable(c, XTopLevel(c, XRoot(c), id));
}

void ScreenWaitUntilGone(const QWidget& window)
{
    QElapsedTimer waited;
    waited.start();
    while (ScreenWindowShown(window) && waited.elapsed() < kGoneDeadlineMs)
        PumpFor(10);
    PumpFor(kSettleMs);
}

std::optional<QRect> ScreenPickWindowRect(QPoint point)
{
    xcb_connection_t* c = XConnection();
    if (!c)
        return std::nullopt;
    const xcb_window_t root = XRoot(c);
    if (root == XCB_WINDOW_NONE)
        return std::nullopt;
    // The deepest viewable window under the point: the pointer's child, level by level. The
    // pointer stands at the point when a press is picked; a caller's other point is answered
    // from the tree's rectangles all the same, as a pointer there would see it.
    std::vector<xcb_window_t> chain{root};
    for (int depth = 0; depth < kMaxTreeDepth; ++depth) {
        const xcb_window_t parent = chain.back();
        const auto tree = Reply(xcb_query_tree_reply(c, xcb_query_tree(c, parent), nullptr));
        if (!tree)
            break;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        const int count = xcb_query_tree_children_length(tree.get());
        xcb_window_t hit = XCB_WINDOW_NONE;
        // Children come bottom to top: the last one that holds the point is the one seen.
        for (int i = count - 1; i >= 0 && hit == XCB_WINDOW_NONE; --i) {
            const auto attributes =
                Reply(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr));
            if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE ||
                attributes->_class == XCB_WINDOW_CLASS_INPUT_ONLY)
                continue;
            const std::optional<QRect> rect = XWindowRect(c, root, children[i]);
            if (rect && rect->contains(point))
                hit = children[i];
        }
        if (hit == XCB_WINDOW_NONE)
            break;
        chain.push_back(hit);
    }
    if (chain.size() < 2)
        return std::nullopt;  // the bare root

    // One level up, never further, and never to the root itself.
    std::size_t picked = chain.size() - 1;
    if (picked >= 2)
        --picked;
    // A client and its frame are one window: when the pick is the client or lies between it and
    // the root, the frame (the top-level window) is taken.
    // A press on the frame's own title or border, beside the client, takes the frame too.
    const xcb_atom_t wmState = XAtom(c, "WM_STATE");
    bool clientInChain = false;
    for (std::size_t i = 1; i < chain.size() && !clientInChain; ++i) {
        if (XIsClient(c, chain[i], wmState)) {
            clientInChain = true;
            if (picked <= i)
                picked = 1;
        }
    }
    if (!clientInChain && XHoldsClient(c, chain[1], wmState))
        picked = 1;
    return XWindowRect(c, root, chain[picked]);
}

bool ScreenGrabInput(QWidget& window)
{
    QWindow* handle = window.windowHandle();
    if (!handle)
        return false;
    if (!handle->setMouseGrabEnabled(true))
        return false;
    if (!handle->setKeyboardGrabEnabled(true)) {
        handle->setMouseGrabEnabled(false);
        return false;
    }
    return true;
}

void ScreenReleaseInput(QWidget& window)
{
    if (QWindow* handle = window.windowHandle()) {
        handle->setKeyboardGrabEnabled(false);
        handle->setMouseGrabEnabled(false);
    }
}

QImage CopyScreenRectToClipboard(int left, int top, int right, int bottom, const QImage* source)
{
    const std::int64_t width = std::int64_t{right} - left;
    const std::int64_t height = std::int64_t{bottom} - top;
    QImage picture;
    if (width > 0 && height > 0 && width <= INT32_MAX && height <= INT32_MAX) {
        const QRect rect(left, top, static_cast<int>(width), static_cast<int>(height));
        if (source) {
            // Only the part inside the picture; the rest is black, as off the screen.
            picture = QImage(rect.size(), QImage::Format_RGB32);
            const QRect inside = rect & source->rect();
            if (!picture.isNull()) {
                picture.fill(Qt::black);
                QPainter painter(&picture);
                if (!inside.isEmpty())
                    painter.drawImage(inside.topLeft() - rect.topLeft(), *source, inside);
            }
        } else {
            picture = ScreenGrabRect(rect);
        }
    }
    // Nothing to put leaves the clipboard as it was.
    if (picture.isNull()) {
        ShowMessage(QStringLiteral("Error copying image to clipboard"));
        return {};
    }
    switch (ClipboardPutPicture(picture)) {
    case TClipboardPut::Ok: return picture;
    case TClipboardPut::ClearFailed: ShowMessage(QStringLiteral("Error Clearing Clipboard for copy...")); break;
    case TClipboardPut::PutFailed: ShowMessage(QStringLiteral("Error copying image to clipboard")); break;
    }
    return {};
}
