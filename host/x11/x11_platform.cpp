/*
 * Builds the X11 services on the connection that Qt already holds, so no second one is opened
 * here. The constructor makes them together, then ties Qt's monitor signals to the screen reader;
 * the accessors hand out references that live as long as the platform object.
 */
#include "host/x11/x11_platform.h"

#include "host/x11/x11_clipboard.h"
#include "host/x11/x11_screen.h"
#include "host/x11/x11_window_system.h"

#include <QGuiApplication>
#include <QScreen>

namespace host {

struct X11Platform::Services {
    Services(xcb_connection_t* c, const xcb_screen_t& s)
        : screen(c, s, X11Screen::Method::SharedMemory)
        , windowSystem(c, s, screen) {}
    // Order matters: windowSystem is built from screen, and monitorWatch, destroyed first, cuts
    // the signals before the screen they call is gone.
    X11Screen screen;
    X11Clipboard clipboard;
    X11WindowSystem windowSystem;
    QObject monitorWatch; // the connections below end with the services
};

namespace {

// Monitors that come, go or change size: the screen read follows at once.
void followMonitors(X11Screen& screen, QObject& context) {
    const auto follow = [&screen] {
        screen.followDesktop();
    };
    const auto watch = [&context, follow](QScreen* s) {
        QObject::connect(s, &QScreen::virtualGeometryChanged, &context, follow);
    };
    for (QScreen* s : QGuiApplication::screens()) {
        watch(s);
    }
    // A monitor plugged in later missed the loop above, so it gets its own watch here.
    QObject::connect(qGuiApp, &QGuiApplication::screenAdded, &context, [follow, watch](QScreen* s) {
        watch(s);
        follow();
    });
    QObject::connect(qGuiApp, &QGuiApplication::screenRemoved, &context, follow);
}

} // namespace

X11Platform::X11Platform() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11->connection();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    services_ = std::make_unique<Services>(connection, *screen);
    followMonitors(services_->screen, services_->monitorWatch);
}

// Defined here, where Services is complete, as unique_ptr's deleter needs.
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
