/*
 * Measures picture files by running ImageMagick's identify, convert and compare and parsing what
 * they print. Pixels arrive as binary PPM on convert's standard output, and parsePpm() turns them
 * into an Image whose counts then work in memory. A failing tool or an answer that does not parse
 * ends in an exception, so a default value is not taken for a measurement.
 */
#include "tests/e2e/support/images.h"

#include "tests/e2e/support/child_process.h"

#include <cmath>
#include <cstdio>
#include <sstream>
#include <stdexcept>

namespace e2e {

namespace {

std::runtime_error failure(const std::string& what, const CommandResult& result) {
    return std::runtime_error(what + " failed (exit " + std::to_string(result.exitCode) +
                              "): " + result.err);
}

// A binary PPM (P6, maxval 255) as `convert ... -depth 8 ppm:-` writes it.
Image parsePpm(const std::string& data) {
    std::istringstream in(data);
    std::string magic;
    int maxval = 0;
    Image image;
    in >> magic >> image.width >> image.height >> maxval;
    in.get(); // the single blank before the pixels
    const std::size_t count = static_cast<std::size_t>(image.width) * image.height;
    // The stream is tested before tellg(), which gives -1 on a failed stream. The rest must then
    // hold three bytes for each pixel, so a 2 x 2 picture needs 12.
    if (magic != "P6" || maxval != 255 || !in ||
        data.size() - static_cast<std::size_t>(in.tellg()) < count * 3) {
        throw std::runtime_error("unexpected PPM data from convert");
    }
    const char* bytes = data.data() + static_cast<std::size_t>(in.tellg());
    image.pixels.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        image.pixels[i] = {static_cast<std::uint8_t>(bytes[3 * i]),
                           static_cast<std::uint8_t>(bytes[3 * i + 1]),
                           static_cast<std::uint8_t>(bytes[3 * i + 2])};
    }
    return image;
}

} // namespace

long long Image::pixelsMatchingPattern(Point origin) const {
    long long matching = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The picture's own 0,0 must show the colour of origin. With origin 300,0 that is red
            // 300 & 255 = 44, green 0 and blue 1 << 4 = 16.
            matching += at(x, y) == patternColour(origin.x + x, origin.y + y) ? 1 : 0;
        }
    }
    return matching;
}

long long Image::count(Rgb colour) const {
    long long n = 0;
    for (const Rgb& p : pixels) {
        n += p == colour ? 1 : 0;
    }
    return n;
}

Size imageSize(const std::filesystem::path& file) {
    const CommandResult result = runCommand({"identify", "-format", "%w %h", file.string()});
    Size size;
    if (result.exitCode != 0 ||
        std::sscanf(result.out.c_str(), "%d %d", &size.width, &size.height) != 2) {
        throw failure("identify " + file.string(), result);
    }
    return size;
}

Image readImage(const std::filesystem::path& file, std::optional<Rect> region) {
    std::vector<std::string> argv{"convert", file.string()};
    if (region) {
        std::ostringstream crop;
        // Rect prints in the WxH+X+Y form that -crop takes. +repage then drops the offset that the
        // crop would otherwise keep.
        crop << *region;
        argv.insert(argv.end(), {"-crop", crop.str(), "+repage"});
    }
    argv.insert(argv.end(), {"-depth", "8", "ppm:-"});
    const CommandResult result = runCommand(argv, {}, 60s);
    // A timeout is caught here too, since it leaves exitCode at -1.
    if (result.exitCode != 0) {
        throw failure("convert " + file.string(), result);
    }
    return parsePpm(result.out);
}

long long differingPixels(const std::filesystem::path& a, const std::filesystem::path& b) {
    // Exit 0: the same, 1: different, 2: cannot compare. The count goes to stderr.
    const CommandResult result =
        runCommand({"compare", "-metric", "AE", a.string(), b.string(), "null:"}, {}, 60s);
    double count = 0; // large counts come in exponent notation
    if ((result.exitCode != 0 && result.exitCode != 1) ||
        std::sscanf(result.err.c_str(), "%lf", &count) != 1) {
        throw failure("compare " + a.string() + " " + b.string(), result);
    }
    // Compare's "2.0736e+06" becomes 2073600, which is each pixel of a 1920 x 1080 picture.
    return std::llround(count);
}

} // namespace e2e
