#pragma once

#include <cstdint>
#include <optional>

namespace e2e {

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;

    friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct Point {
    int x = 0;
    int y = 0;

    friend bool operator==(const Point&, const Point&) = default;
};

// The picture painted on the root window: every pixel's colour encodes its own coordinates, so
// a captured pixel tells where on the screen it came from.
//   red   = x & 0xFF
//   green = y & 0xFF
//   blue  = (x >> 8) << 4 | (y >> 8)
// It is one-to-one for screens up to 4096 x 4096 pixels.
constexpr int kPatternLimit = 4096;

constexpr Rgb patternColour(int x, int y) {
    return {static_cast<std::uint8_t>(x & 0xFF), static_cast<std::uint8_t>(y & 0xFF),
            static_cast<std::uint8_t>(((x >> 8) & 0x0F) << 4 | ((y >> 8) & 0x0F))};
}

constexpr Point patternPosition(Rgb colour) {
    return {colour.r | (colour.b >> 4) << 8, colour.g | (colour.b & 0x0F) << 8};
}

} // namespace e2e
