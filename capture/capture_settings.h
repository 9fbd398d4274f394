#pragma once

#include <cstdint>

namespace capture {

// What a capture needs to know of the run, fixed at start-up.
struct CaptureSettings {
    std::int16_t twipsPerPixelX = 0; // of the screen
    std::int16_t twipsPerPixelY = 0;
    // The main window's outer corner to its drawing area, pixels, from the settings file.
    std::int16_t calibrationX = 0;
    std::int16_t calibrationY = 0;
};

} // namespace capture
