#pragma once

#include "host/window_system.h"
#include "host/x11/x11_key_hold.h"
#include "host/x11/x11_window_picture.h"

#include <QObject>
#include <QSet>

#include <xcb/xcb.h>

namespace host {

// The windows found off the screen since they were last shown: asked again, the answer is
// known without asking the server.
class OffScreenWindows : public QObject {
public:
    bool contains(const QWidget* window) const { return found_.contains(window); }
    void add(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QSet<const QObject*> found_;
    QSet<const QObject*> watched_; // told of their shows and their end
};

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
    bool putOnScreenWith(QWidget* window, const QImage& picture) override;

private:
    xcb_connection_t* connection_;
    xcb_window_t root_;
    X11KeyHold keyHold_;
    X11WindowPicture picture_;
    OffScreenWindows offScreen_;
};

} // namespace host
