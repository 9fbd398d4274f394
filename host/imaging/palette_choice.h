#pragma once

#include "host/imaging/nearest_color.h"

#include <QImage>

#include <vector>

// Choosing the palette that the colour reducer maps an image to.
namespace host::palette {

// A palette of at most maxColors colours for this 32-bit image: variance-minimising median
// cut over a colour histogram, refined by k-means.
std::vector<Rgb> forImage(const QImage& rgb32, int maxColors);

// n levels per channel, n the largest whole number with n^3 <= maxColors; below 8 colours,
// that many levels of grey.
std::vector<Rgb> uniform(int maxColors);

} // namespace host::palette
