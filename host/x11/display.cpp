#include "host/display.h"

#include <QtGlobal>

#include <xcb/xcb.h>

namespace host {

QString prepareDisplay() {
    // A Wayland desktop is read through its portal: through XWayland the program would see
    // only other X11 windows. Elsewhere screen reading and window placement are built on X11;
    // other Qt platforms (offscreen for tests) are taken as asked for. Without Qt's Wayland
    // plugin the program still starts, through XWayland.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM",
                qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ? "xcb" : "wayland;xcb");
    }
    if (qgetenv("QT_QPA_PLATFORM") != "xcb") {
        return {};
    }
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty()) {
        return QStringLiteral("Skrimo needs an X11 display: DISPLAY is not set.");
    }
    xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
    const bool failed = xcb_connection_has_error(connection) != 0;
    xcb_disconnect(connection);
    if (failed) {
        return QStringLiteral("Skrimo needs an X11 display: cannot open display \"%1\".")
            .arg(QString::fromLocal8Bit(display));
    }
    return {};
}

} // namespace host
