#pragma once

#include "host/qt/qt_platform.h"
#include "host/wayland/portal_screen.h"
#include "host/wayland/wayland_window_system.h"

namespace host {

// A Wayland desktop: Qt's services (the clipboard included), the screen read through the
// desktop portal, and a compositor that places the windows.
class WaylandPlatform : public QtPlatform {
public:
    Screen& screen() override { return screen_; }
    WindowSystem& windowSystem() override { return windowSystem_; }

private:
    PortalScreen screen_;
    WaylandWindowSystem windowSystem_;
};

} // namespace host
