#pragma once

#include "host/window_system.h"
#include "host/x11/x11_key_hold.h"
#include "host/x11/x11_window_picture.h"

#include <xcb/xcb.h>

namespace host {

class X11WindowSystem : public WindowSystem {
public:
    // `reads` is the screen whose shared memory pictures are attached from.
    X11WindowSystem(xcb_connection_t* connection, const xcb_screen_t& screen,
                    const X11Screen& reads)
        : connection_(connection)
        , root_(screen.root)
        , keyHold_(connection, screen.root)
        , picture_(connection, screen, reads) {}

    void waitUntilHidden(QWidget* window) override;
    bool holdKeysWhileAway(const QList<QAction*>& actions) override {
        return keyHold_.hold(actions);
    }
    void releaseHeldKeys() override { keyHold_.release(); }
    bool canMovePointer() const override { return true; }
    void movePointer(QPoint devicePixel) override;
    bool attachPicture(QWidget* window, const QImage& picture) override;
    void detachPicture(QWidget* window) override;

private:
    xcb_connection_t* connection_;
    xcb_window_t root_;
    X11KeyHold keyHold_;
    X11WindowPicture picture_;
};

} // namespace host
