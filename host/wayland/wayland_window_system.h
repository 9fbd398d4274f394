#pragma once

#include "host/window_system.h"

namespace host {

// A Wayland compositor: it places every top-level window, and a window is off the screen once
// the compositor has taken its surface away.
class WaylandWindowSystem : public WindowSystem {
public:
    // Returns once the compositor has handled every request sent so far, the unmapping of the
    // hidden window included: a frame it draws after that has no part of the window.
    void waitUntilHidden(QWidget* window) override;
    // Once the compositor has given the window back the keyboard that the closing message held,
    // and Qt has answered that with its own activation: any activation after the minimising
    // would bring the window back at once.
    void minimise(QWidget* window) override;
    bool canPlaceWindows() const override { return false; }
    // GNOME Shell fades a closed window out (150 ms; a frame at least where it does not
    // animate), and paints it into its screenshots meanwhile.
    bool hiddenWindowsLinger() const override { return true; }
};

} // namespace host
