/*
 * Chooses the set of services by the name of the Qt platform plugin in use, so the QGuiApplication
 * must exist before the call.
 */
#include "host/platform.h"

#include "host/qt/qt_platform.h"
#include "host/runtime/log.h"
#include "host/wayland/wayland_platform.h"
#include "host/x11/x11_platform.h"

#include <QGuiApplication>

namespace host {

std::unique_ptr<Platform> createPlatform() {
    const QString name = QGuiApplication::platformName();
    qCDebug(lcSkrimo, "window system: %s", qUtf8Printable(name));
    if (name == QLatin1String("xcb")) {
        return std::make_unique<X11Platform>();
    }
    if (name == QLatin1String("wayland")) {
        return std::make_unique<WaylandPlatform>();
    }
    // Other names, such as "offscreen", get Qt's own services.
    return std::make_unique<QtPlatform>();
}

} // namespace host
