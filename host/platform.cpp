#include "host/platform.h"

#include "host/qt/qt_platform.h"
#include "host/x11/x11_platform.h"

#include <QGuiApplication>

namespace host {

std::unique_ptr<Platform> createPlatform() {
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        return std::make_unique<X11Platform>();
    }
    return std::make_unique<QtPlatform>();
}

} // namespace host
