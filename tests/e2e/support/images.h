#pragma once

#include "tests/e2e/support/geometry.h"
#include "tests/e2e/support/root_pattern.h"

#include <filesystem>
#include <optional>
#include <vector>

// Picture files read back with ImageMagick, a decoder that is not the program's own.
namespace e2e {

struct Size {
    int width = 0;
    int height = 0;

    friend bool operator==(const Size&, const Size&) = default;
};

// Pixels of a picture (or of a part of it), row by row.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;

    Rgb at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    // How many pixels lie where the coordinate pattern puts them, seen from origin.
    long long pixelsMatchingPattern(Point origin) const;
    long long count(Rgb colour) const;
};

// The picture's size as `identify` reports it; throws when it cannot read the file.
Size imageSize(const std::filesystem::path& file);

// The picture's pixels (all, or the given region), decoded by `convert`; throws on failure.
Image readImage(const std::filesystem::path& file, std::optional<Rect> region = std::nullopt);

// The number of pixels in which two pictures of the same size differ (`compare -metric AE`);
// throws when the pictures cannot be compared, for example because their sizes differ.
long long differingPixels(const std::filesystem::path& a, const std::filesystem::path& b);

} // namespace e2e
