// The colour reducer on small pictures of any content: the result has the picture's size and
// no more colours than asked for.
#include "host/imaging/color_quantizer.h"

#include <QImage>

#include <cstddef>
#include <cstdint>

// The first four bytes choose width, height, colour limit and dithering; whatever follows is pixel
// data.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) {
        return 0;
    }
    const int width = 1 + data[0] % 48;
    const int height = 1 + data[1] % 48;
    // Gives 2 to 256 colours: a byte of 254 gives 256, and 255 wraps round to 2.
    const int maxColors = 2 + data[2] % 255;
    const bool dither = (data[3] & 1) != 0;
    QImage image(width, height, QImage::Format_RGB32);
    const std::uint8_t* pixels = data + 4;
    const std::size_t available = size - 4;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Three bytes a pixel, row by row, starting again when the data runs out: at width 10,
            // pixel (2, 1) starts at 36, which 30 available bytes turn into 6.
            const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
            const auto byte = [&](std::size_t i) {
                // An input of just four bytes gives a black picture; the test also keeps the
                // modulo from dividing by zero.
                return available == 0 ? 0 : pixels[(at + i) % available];
            };
            image.setPixel(x, y, qRgb(byte(0), byte(1), byte(2)));
        }
    }
    const QImage reduced = host::reduceColors(image, maxColors, dither);
    if (reduced.size() != image.size() || host::countColors(reduced) > maxColors) {
        __builtin_trap();
    }
    return 0;
}
