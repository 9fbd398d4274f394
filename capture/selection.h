#pragma once

#include <cstdint>

namespace capture {

// A rectangle in twips; 32-bit, so screens wider than 2184 pixels work.
struct SelectionRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

// The rectangle the user marks on the frozen screen, twips. The fine-tune offsets and the
// drag origin outlive one capture: only the rectangle starts afresh with each freeze.
struct Selection {
    SelectionRect rect;
    bool dragging = false; // the drag origin has been taken
    std::int32_t originX = 0;
    std::int32_t originY = 0;
    float tuneX = 0; // the arrow keys' offsets of the upper-left corner
    float tuneY = 0;
    std::int16_t readoutX = 0; // the size read-out, pixels
    std::int16_t readoutY = 0;
};

} // namespace capture
