#include "host/x11/x11_key_hold.h"

#include "host/x11/xcb_reply.h"

#include <QAction>
#include <QCoreApplication>

#include <array>
#include <cstdlib>
#include <memory>

namespace host {

namespace {

constexpr xcb_keysym_t kKeysymF1 = 0xffbe; // XK_F1; XK_F2 to XK_F35 follow it

// The modifiers a key is held with: none, Caps Lock, Num Lock (Mod2) and both, so that the
// keys work whatever the locks.
constexpr std::array<std::uint16_t, 4> kLockStates{0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2,
                                                   XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};

// The key symbol of a shortcut that is one function key alone, or 0.
xcb_keysym_t functionKeysym(const QKeySequence& shortcut) {
    if (shortcut.count() != 1 || shortcut[0].keyboardModifiers() != Qt::NoModifier) {
        return 0;
    }
    const Qt::Key key = shortcut[0].key();
    if (key < Qt::Key_F1 || key > Qt::Key_F35) {
        return 0;
    }
    return kKeysymF1 + static_cast<xcb_keysym_t>(key - Qt::Key_F1);
}

} // namespace

std::vector<xcb_keycode_t> keycodesOf(xcb_connection_t* connection, xcb_keysym_t keysym) {
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const int first = setup->min_keycode;
    const int count = setup->max_keycode - first + 1;
    const XcbReply<xcb_get_keyboard_mapping_reply_t> map(xcb_get_keyboard_mapping_reply(
        connection,
        xcb_get_keyboard_mapping(connection, setup->min_keycode, static_cast<std::uint8_t>(count)),
        nullptr));
    std::vector<xcb_keycode_t> codes;
    if (!map || map->keysyms_per_keycode == 0) {
        return codes;
    }
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
    const int perCode = map->keysyms_per_keycode;
    for (int code = 0; code < count; ++code) {
        for (int level = 0; level < perCode; ++level) {
            if (syms[code * perCode + level] == keysym) {
                codes.push_back(static_cast<xcb_keycode_t>(first + code));
                break;
            }
        }
    }
    return codes;
}

X11KeyHold::~X11KeyHold() {
    release();
}

bool X11KeyHold::hold(const QList<QAction*>& actions) {
    release();
    std::vector<xcb_void_cookie_t> grabs;
    bool complete = true;
    for (QAction* action : actions) {
        const xcb_keysym_t keysym = functionKeysym(action->shortcut());
        const std::vector<xcb_keycode_t> codes =
            keysym == 0 ? std::vector<xcb_keycode_t>{} : keycodesOf(connection_, keysym);
        complete = complete && !codes.empty();
        for (const xcb_keycode_t code : codes) {
            held_.push_back({code, action});
            for (const std::uint16_t locks : kLockStates) {
                // Not owner_events: the key comes to the root window's handler below even
                // where one of our own windows has the focus, so it acts the same everywhere.
                grabs.push_back(xcb_grab_key_checked(connection_, 0, root_, locks, code,
                                                     XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
            }
        }
    }
    // A key that another program holds already answers BadAccess.
    for (const xcb_void_cookie_t grab : grabs) {
        if (xcb_generic_error_t* error = xcb_request_check(connection_, grab)) {
            std::free(error);
            complete = false;
        }
    }
    if (!complete) {
        release();
        return false;
    }
    QCoreApplication::instance()->installNativeEventFilter(this);
    return true;
}

void X11KeyHold::release() {
    if (held_.empty()) {
        return;
    }
    QCoreApplication::instance()->removeNativeEventFilter(this);
    // Only this program's grabs go: a key that another program holds stays its own.
    for (const HeldKey& key : held_) {
        for (const std::uint16_t locks : kLockStates) {
            xcb_ungrab_key(connection_, key.code, root_, locks);
        }
    }
    xcb_flush(connection_);
    held_.clear();
    down_.clear();
}

bool X11KeyHold::nativeEventFilter(const QByteArray& eventType, void* message,
                                   qintptr* /*result*/) {
    if (eventType != "xcb_generic_event_t") {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const std::uint8_t type = event->response_type & 0x7f;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE) {
        return false;
    }
    // A release has the press's layout.
    const auto* key = static_cast<const xcb_key_press_event_t*>(message);
    if (key->event != root_) {
        return false;
    }
    if (type == XCB_KEY_RELEASE) {
        down_.erase(key->detail);
    } else if (down_.insert(key->detail).second) {
        for (const HeldKey& held : held_) {
            if (held.code == key->detail && !held.action.isNull()) {
                // Later, from the event loop: the action may show or hide windows, and this
                // runs inside Qt's handling of the server's events.
                QMetaObject::invokeMethod(held.action, &QAction::trigger, Qt::QueuedConnection);
            }
        }
    }
    // Qt goes on with the event: it takes the key's time as the user's last action, which a
    // window asking for the focus shows the window manager; no window of Qt's is the root, so
    // the key itself goes no further.
    return false;
}

} // namespace host
