#pragma once

#include "host/wayland/later_screen.h"

namespace host {

// The screen of KDE Plasma, read through KWin's own screenshot service: the whole workspace
// without the pointer, its pixels through a pipe and their layout in the call's reply. KWin
// answers the programs whose installed desktop file lists the service.
class KWinScreen : public LaterScreen {
public:
    // Whether KWin is on the session bus.
    static bool offered();

    // Asks KWin and returns at once; `done` follows from the event loop.
    void grabThen(const QRect& area, QImage& into, GrabDone done) override;
};

} // namespace host
