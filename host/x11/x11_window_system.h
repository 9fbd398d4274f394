/*
 * Waits for windows to leave the screen, moves the pointer and holds shortcut keys, all over one
 * borrowed X connection.
 */
#pragma once

#include "host/window_system.h"
#include "host/x11/x11_key_hold.h"

#include <xcb/xcb.h>

namespace host {

class X11WindowSystem : public WindowSystem {
public:
    X11WindowSystem(xcb_connection_t* connection, xcb_window_t root)
        : connection_(connection)
        , root_(root)
        , keyHold_(connection, root) {}

    void waitUntilHidden(QWidget* window) override;
    bool holdKeysWhileAway(const QList<QAction*>& actions) override {
        return keyHold_.hold(actions);
    }
    void releaseHeldKeys() override { keyHold_.release(); }
    bool canMovePointer() const override { return true; }
    void movePointer(QPoint devicePixel) override;

private:
    xcb_connection_t* connection_;
    xcb_window_t root_;
    // Its destructor ungrabs the keys still held, so the connection and the application object
    // must outlive this one.
    X11KeyHold keyHold_;
};

} // namespace host
