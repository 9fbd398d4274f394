#pragma once

#include "host/qt/qt_platform.h"
#include "host/wayland/wayland_clipboard.h"
#include "host/wayland/wayland_screen.h"
#include "host/wayland/wayland_window_system.h"

#include <memory>

namespace host {

// A Wayland desktop: Qt's services, a clipboard that waits for the keyboard, the screen read by
// the compositor where it lends its pixels and through the desktop portal elsewhere, and a
// compositor that places the windows.
class WaylandPlatform : public QtPlatform {
public:
    Screen& screen() override { return *screen_; }
    Clipboard& clipboard() override { return clipboard_; }
    WindowSystem& windowSystem() override { return windowSystem_; }

private:
    std::unique_ptr<Screen> screen_ = createWaylandScreen();
    WaylandClipboard clipboard_;
    WaylandWindowSystem windowSystem_;
};

} // namespace host
