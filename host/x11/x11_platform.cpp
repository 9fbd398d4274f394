#include "host/x11/x11_platform.h"

#include "host/x11/x11_clipboard.h"
#include "host/x11/x11_screen.h"
#include "host/x11/x11_window_system.h"

#include <QGuiApplication>

namespace host {

struct X11Platform::Services {
    Services(xcb_connection_t* c, const xcb_screen_t& s)
        : screen(c, s, X11Screen::Method::SharedMemory)
        , windowSystem(c) {}
    X11Screen screen;
    X11Clipboard clipboard;
    X11WindowSystem windowSystem;
};

X11Platform::X11Platform() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11->connection();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    services_ = std::make_unique<Services>(connection, *screen);
}

X11Platform::~X11Platform() = default;

Screen& X11Platform::screen() {
    return services_->screen;
}

Clipboard& X11Platform::clipboard() {
    return services_->clipboard;
}

WindowSystem& X11Platform::windowSystem() {
    return services_->windowSystem;
}

} // namespace host
