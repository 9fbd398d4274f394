/*
 * Fetches Qt's own Wayland connection through its platform interface and makes blocking round
 * trips on it. The connection is looked up anew on each call and stays Qt's, so nothing here
 * closes it.
 */
#include "host/wayland/wayland_connection.h"

#include "host/runtime/log.h"

#include <QGuiApplication>
#include <qpa/qplatformnativeinterface.h>

#include <wayland-client-core.h>

namespace host {

wl_display* qtWaylandDisplay() {
    // The name must match exactly; under XWayland it is "xcb", which gives null.
    if (QGuiApplication::platformName() != QLatin1String("wayland")) {
        return nullptr;
    }
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    if (native == nullptr) {
        return nullptr;
    }
    return static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display"));
}

bool roundTripWithCompositor() {
    wl_display* display = qtWaylandDisplay();
    if (display == nullptr) {
        return false;
    }
    // Qt dispatches its events on this thread: the round trip dispatches them as they come.
    if (wl_display_roundtrip(display) < 0) {
        qCWarning(lcSkrimo, "the connection to the compositor failed");
        return false;
    }
    return true;
}

} // namespace host
