#pragma once

#include <QImage>

#include <cstdint>

namespace host {

// The number of different colours in the image (alpha ignored).
std::int32_t countColors(const QImage& image);

enum class PaletteChoice {
    ForImage, // chosen for the image: variance-minimising median cut refined by k-means
    Uniform,  // evenly spaced levels of red, green and blue, the same for every image
};

// The image with at most maxColors colours (2 to 256), as an 8-bit palette image. An image
// that already has few enough colours keeps them exactly. Otherwise, with dither, each pixel's
// rounding error is spread to its neighbours (Floyd-Steinberg, serpentine), so gradients and
// photos keep their shades instead of breaking into bands.
QImage reduceColors(const QImage& image, int maxColors, bool dither,
                    PaletteChoice choice = PaletteChoice::ForImage);

} // namespace host
