#pragma once

#include "host/qt/qt_services.h"

namespace host {

// The screen of a Wayland desktop, read through the desktop portal's Screenshot service: no
// program may read the compositor's pixels directly. The monitors are Qt's.
class PortalScreen : public QtScreen {
public:
    // Asks the portal and returns at once; `done` follows from the event loop.
    void grabThen(const QRect& area, QImage& into, GrabDone done) override;
    // Waits for the portal in an event loop of its own: only for callers that need the picture
    // before they go on (a benchmark's bare read). The capture road uses grabThen().
    void grab(const QRect& area, QImage& into) override;
};

} // namespace host
