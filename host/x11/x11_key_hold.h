#pragma once

#include <QAbstractNativeEventFilter>
#include <QList>
#include <QPointer>

#include <xcb/xcb.h>

#include <set>
#include <vector>

class QAction;

namespace host {

// Every key code that gives the key symbol (XK_F12, say) in the server's keyboard map.
std::vector<xcb_keycode_t> keycodesOf(xcb_connection_t* connection, xcb_keysym_t keysym);

// Keys held for the program whichever window has the focus: a grab of each key on the root
// window, with and without Caps Lock and Num Lock, whose presses trigger actions of ours.
class X11KeyHold : public QAbstractNativeEventFilter {
public:
    X11KeyHold(xcb_connection_t* connection, xcb_window_t root)
        : connection_(connection)
        , root_(root) {}
    ~X11KeyHold() override;
    X11KeyHold(const X11KeyHold&) = delete;
    X11KeyHold& operator=(const X11KeyHold&) = delete;

    // Holds the shortcut keys of the actions (function keys alone). Returns false, holding
    // none, when a key cannot be had: another program holds it, or it is no function key.
    bool hold(const QList<QAction*>& actions);
    void release();

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    struct HeldKey {
        xcb_keycode_t code;
        QPointer<QAction> action;
    };

    xcb_connection_t* connection_;
    xcb_window_t root_;
    std::vector<HeldKey> held_;
    // Held keys pressed and not yet released: a key held down repeats its press.
    std::set<xcb_keycode_t> down_;
};

} // namespace host
