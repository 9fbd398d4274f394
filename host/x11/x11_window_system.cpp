#include "host/x11/x11_window_system.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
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

bool isViewable(xcb_connection_t* c, xcb_window_t window) {
    xcb_get_window_attributes_reply_t* attrs =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    if (attrs == nullptr) {
        return false;
    }
    const bool viewable = attrs->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attrs);
    return viewable;
}

} // namespace

void X11WindowSystem::waitUntilHidden(QWidget* window) {
    QCoreApplication::processEvents();
    if (window == nullptr || !window->testAttribute(Qt::WA_WState_Created)) {
        return;
    }
    const QDeadlineTimer deadline(kMaxWaitMs);
    while (!deadline.hasExpired()) {
        const xcb_window_t frame = topAncestor(connection_, window->winId());
        if (frame == XCB_WINDOW_NONE || !isViewable(connection_, frame)) {
            return;
        }
        QCoreApplication::processEvents();
        QThread::msleep(2);
    }
}

} // namespace host
