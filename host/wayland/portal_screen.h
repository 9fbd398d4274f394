#pragma once

#include "host/wayland/later_screen.h"

namespace host {

// The screen of a Wayland desktop, read through the desktop portal's Screenshot service, which
// any desktop may serve: the road where the compositor lends none of its own, and the one taken
// when the compositor's fails. The monitors are Qt's.
class PortalScreen : public LaterScreen {
public:
    // Asks the portal and returns at once; `done` follows from the event loop.
    void grabThen(const QRect& area, QImage& into, GrabDone done) override;
    // GNOME's portal asks the user at the first screenshot: the question comes with a request
    // of its own, whose picture is thrown away.
    Permission permission() override;
    void askPermission(GrabDone done) override;

private:
    bool permissionGiven_ = false;
};

} // namespace host
