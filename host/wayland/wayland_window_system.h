#pragma once

#include "host/window_system.h"

namespace host {

// A Wayland compositor: it places every top-level window, and a window is off the screen once
// the compositor has taken its surface away.
class WaylandWindowSystem : public WindowSystem {
public:
    // Returns once Qt no longer shows the window and the compositor has handled every request
    // sent so far, the unmapping included: a frame it draws after that has no part of the window.
    void waitUntilHidden(QWidget* window) override;
    bool canPlaceWindows() const override { return false; }
};

} // namespace host
