#pragma once

#include "host/qt/qt_services.h"

namespace host {

// A screen whose reads are answered later, from the event loop (another program sends the
// picture).
class LaterScreen : public QtScreen {
public:
    // Waits for the answer in an event loop of its own: only for callers that need the picture
    // before they go on (a benchmark's bare read). The capture road uses grabThen().
    void grab(const QRect& area, QImage& into) override;
};

} // namespace host
