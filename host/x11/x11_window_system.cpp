#include "host/x11/x11_window_system.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QThread>
#include <QWidget>

#include <cstdlib>

namespace host {

namespace {

constexpr int kMaxWaitMs = 500;

// The window's outermost ancestor below the root: the window manager's frame, or the window
// itself when nothing framed it.
xcb_window_t topAncestor(xcb_connection_t* c, xcb_window_t window) {
    for (int depth = 0; depth < 16; ++depth) {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
        if (tree == nullptr) {
            return XCB_WINDOW_NONE;
        }
        const xcb_window_t parent = tree->parent;
        const xcb_window_t root = tree->root;
        std::free(tree);
        if (parent == root || parent == XCB_WINDOW_NONE) {
            return window;
        }
        window = parent;
    }
    return window;
}

bool isViewable(xcb_get_window_attributes_reply_t* attrs) {
    const bool viewable = attrs != nullptr && attrs->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attrs);
    return viewable;
}

bool isViewable(xcb_connection_t* c, xcb_window_t window) {
    return isViewable(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
}

// Whether the window or the frame around it is still on the screen. A window hidden a while
// ago is no longer framed: then both questions go out together and one answer does.
bool stillShown(xcb_connection_t* c, xcb_window_t window) {
    const xcb_query_tree_cookie_t tree = xcb_query_tree(c, window);
    const xcb_get_window_attributes_cookie_t attrs = xcb_get_window_attributes(c, window);
    xcb_query_tree_reply_t* place = xcb_query_tree_reply(c, tree, nullptr);
    const bool unframed = place != nullptr && place->parent == place->root;
    std::free(place);
    if (unframed) {
        return isViewable(xcb_get_window_attributes_reply(c, attrs, nullptr));
    }
    xcb_discard_reply(c, attrs.sequence);
    const xcb_window_t frame = topAncestor(c, window);
    return frame != XCB_WINDOW_NONE && isViewable(c, frame);
}

} // namespace

void OffScreenWindows::add(QWidget* window) {
    found_.insert(window);
    if (!watched_.contains(window)) {
        watched_.insert(window);
        window->installEventFilter(this);
        connect(window, &QObject::destroyed, this, [this](QObject* gone) {
            found_.remove(gone);
            watched_.remove(gone);
        });
    }
}

bool OffScreenWindows::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show) {
        found_.remove(watched);
    }
    return false;
}

void X11WindowSystem::waitUntilHidden(QWidget* window) {
    if (window != nullptr && offScreen_.contains(window)) {
        return;
    }
    QCoreApplication::processEvents();
    if (window == nullptr || !window->testAttribute(Qt::WA_WState_Created)) {
        return;
    }
    const QDeadlineTimer deadline(kMaxWaitMs);
    while (!deadline.hasExpired()) {
        if (!stillShown(connection_, window->winId())) {
            offScreen_.add(window);
            return;
        }
        QCoreApplication::processEvents();
        QThread::msleep(2);
    }
}

void X11WindowSystem::movePointer(QPoint devicePixel) {
    // Root coordinates are the desktop's device pixels.
    xcb_warp_pointer(connection_, XCB_WINDOW_NONE, root_, 0, 0, 0, 0,
                     static_cast<int16_t>(devicePixel.x()), static_cast<int16_t>(devicePixel.y()));
    xcb_flush(connection_);
}

bool X11WindowSystem::attachPicture(QWidget* window, const QImage& picture) {
    return picture_.attach(static_cast<xcb_window_t>(window->winId()), picture);
}

void X11WindowSystem::detachPicture(QWidget* window) {
    if (window->testAttribute(Qt::WA_WState_Created)) {
        picture_.detach(static_cast<xcb_window_t>(window->winId()));
    }
}

bool X11WindowSystem::putOnScreenWith(QWidget* window, const QImage& picture) {
    const auto id = static_cast<xcb_window_t>(window->winId());
    const std::optional<X11WindowPicture::Sent> sent = picture_.send(id, picture);
    if (!sent) {
        return false;
    }
    // The children first: mapped below a window not yet mapped, they show with it.
    for (QObject* child : window->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget != nullptr && widget->internalWinId() != 0 && !widget->isHidden()) {
            xcb_map_window(connection_, static_cast<xcb_window_t>(widget->internalWinId()));
        }
    }
    const std::uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(connection_, id, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    xcb_map_window(connection_, id);
    // The answer comes after the map: the window is on the screen by then.
    return picture_.settle(id, *sent);
}

} // namespace host
