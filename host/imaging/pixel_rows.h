#pragma once

#include <QRgb>

#include <cstdint>

namespace host {

// PNG's row filters that the encoder uses, with the type bytes PNG gives them.
enum class RowFilter : std::uint8_t { None = 0, Paeth = 4 };

// A 32-bit row as PNG stores it in an RGB picture: the filter type, then red, green and blue
// of each pixel, filtered against the row above (none above the first row). 1 + 3 * width
// bytes.
void filterRgbRow(const QRgb* row, const QRgb* above, int width, RowFilter filter,
                  std::uint8_t* out);

// A 32-bit row as a 24-bit BMP stores it: blue, green and red of each pixel. 3 * width bytes.
void packBgrRow(const QRgb* row, int width, std::uint8_t* out);

// Palette indexes, one byte each, packed `depth` bits each (1, 2, 4 or 8), the leftmost pixel
// in the high bits.
void packIndexes(const std::uint8_t* indexes, int width, int depth, std::uint8_t* out);

} // namespace host
