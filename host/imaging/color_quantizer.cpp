#include "host/imaging/color_quantizer.h"

#include "host/imaging/exact_palette.h"
#include "host/imaging/nearest_color.h"
#include "host/imaging/palette_choice.h"

#include <algorithm>
#include <vector>

namespace host {

namespace {

using palette::CachedNearest;
using palette::colorSlot;
using palette::kColorMask;
using palette::Rgb;

// The most error, in levels a channel, that error diffusion carries into one pixel.
constexpr int kMaxCarry = 32;

QImage asRgb32(const QImage& image) {
    return image.format() == QImage::Format_RGB32 ? image
                                                  : image.convertToFormat(QImage::Format_RGB32);
}

QImage paletteImage(const QImage& like, const std::vector<Rgb>& palette) {
    QImage out(like.size(), QImage::Format_Indexed8);
    QList<QRgb> table;
    for (const Rgb& c : palette) {
        table.append(qRgb(c.r, c.g, c.b));
    }
    out.setColorTable(table);
    out.setDotsPerMeterX(like.dotsPerMeterX());
    out.setDotsPerMeterY(like.dotsPerMeterY());
    return out;
}

QImage mapNearest(const QImage& src, const std::vector<Rgb>& palette) {
    QImage out = paletteImage(src, palette);
    CachedNearest nearest(palette);
    for (int y = 0; y < src.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        uchar* line = out.scanLine(y);
        const int width = src.width();
        for (int x = 0; x < width; ++x) {
            line[x] = static_cast<uchar>(nearest.find(qRed(in[x]), qGreen(in[x]), qBlue(in[x])));
        }
    }
    return out;
}

// The palette's own colours by index, so that a pixel can be asked whether the palette holds
// its colour exactly.
class PaletteColors {
public:
    explicit PaletteColors(const std::vector<Rgb>& palette)
        : keys_(kSlots, kEmpty)
        , indexes_(kSlots) {
        for (std::size_t i = 0; i < palette.size(); ++i) {
            const auto key =
                static_cast<std::uint32_t>(qRgb(palette[i].r, palette[i].g, palette[i].b)) &
                kColorMask;
            std::uint32_t slot = colorSlot(key, kBits);
            while (keys_[slot] != kEmpty && keys_[slot] != key) {
                slot = (slot + 1) & (kSlots - 1);
            }
            if (keys_[slot] == kEmpty) {
                keys_[slot] = key;
                indexes_[slot] = static_cast<int>(i);
            }
        }
    }

    // The index of this colour (alpha cleared) in the palette, or -1.
    int find(std::uint32_t key) const {
        for (std::uint32_t slot = colorSlot(key, kBits); keys_[slot] != kEmpty;
             slot = (slot + 1) & (kSlots - 1)) {
            if (keys_[slot] == key) {
                return indexes_[slot];
            }
        }
        return -1;
    }

private:
    static constexpr int kBits = 10; // four slots per entry of the largest palette
    static constexpr std::uint32_t kSlots = 1U << kBits;
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFF;
    std::vector<std::uint32_t> keys_;
    std::vector<int> indexes_;
};

// Floyd-Steinberg error diffusion, alternating direction line by line. A pixel whose colour
// the palette holds keeps it and passes no error on, so flat areas and text stay clean. Other
// pixels take seven eighths of the error that reaches them, dropping what is below one level
// and capping the rest at kMaxCarry a channel: gradients keep their shades, with less noise
// and no streaks behind hard edges. Errors are kept in sixteenths, as the weights 7, 3, 5 and
// 1 give them.
QImage mapDithered(const QImage& src, const std::vector<Rgb>& palette) {
    struct Error {
        int r, g, b;
    };
    const auto carried = [](int sixteenths) {
        return std::clamp(sixteenths * 7 / 128, -kMaxCarry, kMaxCarry);
    };
    QImage out = paletteImage(src, palette);
    CachedNearest nearest(palette);
    const PaletteColors exact(palette);
    const int w = src.width();
    // Two rows of errors, with one spare cell on each side so that neighbours past the edges
    // need no test.
    std::vector<Error> rows(2 * (static_cast<std::size_t>(w) + 2));
    for (int y = 0; y < src.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        uchar* line = out.scanLine(y);
        const bool leftToRight = (y % 2) == 0;
        Error* current = rows.data() + (leftToRight ? 1 : w + 3);
        Error* next = rows.data() + (leftToRight ? w + 3 : 1);
        std::fill(next - 1, next + w + 1, Error{0, 0, 0});
        const int step = leftToRight ? 1 : -1;
        const int end = leftToRight ? w : -1;
        std::uint32_t lastKey = kColorMask + 1;
        int lastExact = -1;
        for (int x = leftToRight ? 0 : w - 1; x != end; x += step) {
            const std::uint32_t key = in[x] & kColorMask;
            if (key != lastKey) {
                lastKey = key;
                lastExact = exact.find(key);
            }
            if (lastExact >= 0) {
                line[x] = static_cast<uchar>(lastExact);
                continue;
            }
            const Error& e = current[x];
            const int r = std::clamp(qRed(key) + carried(e.r), 0, 255);
            const int g = std::clamp(qGreen(key) + carried(e.g), 0, 255);
            const int b = std::clamp(qBlue(key) + carried(e.b), 0, 255);
            const int index = nearest.find(r, g, b);
            line[x] = static_cast<uchar>(index);
            const Rgb& got = palette[static_cast<std::size_t>(index)];
            const Error error{r - got.r, g - got.g, b - got.b};
            const auto spread = [&error](Error& to, int weight) {
                to.r += error.r * weight;
                to.g += error.g * weight;
                to.b += error.b * weight;
            };
            spread(current[x + step], 7);
            spread(next[x - step], 3);
            spread(next[x], 5);
            spread(next[x + step], 1);
        }
    }
    return out;
}

} // namespace

std::int32_t countColors(const QImage& image) {
    if (image.isNull()) {
        return 0;
    }
    const QImage src = asRgb32(image);
    std::vector<std::uint64_t> seen(std::size_t{1} << 18);
    std::int32_t count = 0;
    for (int y = 0; y < src.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        for (int x = 0; x < src.width(); ++x) {
            const QRgb key = line[x] & kColorMask;
            std::uint64_t& word = seen[key >> 6];
            const std::uint64_t bit = std::uint64_t{1} << (key & 63);
            if ((word & bit) == 0) {
                word |= bit;
                ++count;
            }
        }
    }
    return count;
}

QImage reduceColors(const QImage& image, int maxColors, bool dither, PaletteChoice choice) {
    maxColors = std::clamp(maxColors, 2, 256);
    if (image.isNull()) {
        return image;
    }
    const QImage src = asRgb32(image);
    if (std::optional<QImage> exact = exactPalette(src, maxColors)) {
        return *exact;
    }
    const std::vector<Rgb> palette = choice == PaletteChoice::Uniform
                                         ? palette::uniform(maxColors)
                                         : palette::forImage(src, maxColors);
    return dither ? mapDithered(src, palette) : mapNearest(src, palette);
}

} // namespace host
