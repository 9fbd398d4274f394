#include "host/imaging/color_quantizer.h"

#include "host/imaging/nearest_color.h"
#include "host/imaging/palette_choice.h"

#include <algorithm>
#include <vector>

namespace host {

namespace {

using palette::CachedNearest;
using palette::colorSlot;
using palette::Rgb;

constexpr QRgb kColorMask = 0x00FFFFFF;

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
        for (int x = 0; x < src.width(); ++x) {
            line[x] = static_cast<uchar>(nearest.find(qRed(in[x]), qGreen(in[x]), qBlue(in[x])));
        }
    }
    return out;
}

// Floyd-Steinberg error diffusion, alternating direction line by line. Errors are kept in
// sixteenths, as the weights 7, 3, 5 and 1 give them.
QImage mapDithered(const QImage& src, const std::vector<Rgb>& palette) {
    QImage out = paletteImage(src, palette);
    CachedNearest nearest(palette);
    const int w = src.width();
    // One spare cell on each side, so neighbours past the edges need no test.
    std::vector<std::array<int, 3>> current(static_cast<std::size_t>(w) + 2);
    std::vector<std::array<int, 3>> next(static_cast<std::size_t>(w) + 2);
    for (int y = 0; y < src.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        uchar* line = out.scanLine(y);
        const bool leftToRight = (y % 2) == 0;
        const int step = leftToRight ? 1 : -1;
        std::fill(next.begin(), next.end(), std::array<int, 3>{});
        for (int i = 0; i < w; ++i) {
            const int x = leftToRight ? i : w - 1 - i;
            const std::size_t cell = static_cast<std::size_t>(x) + 1;
            const std::array<int, 3> want{
                std::clamp(qRed(in[x]) + (current[cell][0] + 8) / 16, 0, 255),
                std::clamp(qGreen(in[x]) + (current[cell][1] + 8) / 16, 0, 255),
                std::clamp(qBlue(in[x]) + (current[cell][2] + 8) / 16, 0, 255)};
            const int index = nearest.find(want[0], want[1], want[2]);
            line[x] = static_cast<uchar>(index);
            const Rgb& got = palette[static_cast<std::size_t>(index)];
            const std::array<int, 3> error{want[0] - got.r, want[1] - got.g, want[2] - got.b};
            const std::size_t ahead = cell + static_cast<std::size_t>(step);
            const std::size_t behind = cell - static_cast<std::size_t>(step);
            for (int k = 0; k < 3; ++k) {
                current[ahead][k] += error[k] * 7;
                next[behind][k] += error[k] * 3;
                next[cell][k] += error[k] * 5;
                next[ahead][k] += error[k];
            }
        }
        std::swap(current, next);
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

std::optional<QImage> exactPalette(const QImage& image, int maxColors) {
    if (image.isNull()) {
        return std::nullopt;
    }
    if (image.format() == QImage::Format_Indexed8 && image.colorCount() <= maxColors) {
        return image;
    }
    const QImage src = asRgb32(image);
    constexpr std::uint32_t kEmpty = 0xFFFFFFFF;
    int bits = 4;
    while ((1 << bits) < 4 * maxColors) {
        ++bits;
    }
    std::vector<std::uint32_t> keys(std::size_t{1} << bits, kEmpty);
    std::vector<std::uint8_t> indexOf(keys.size());
    QList<QRgb> table;
    QImage out(src.size(), QImage::Format_Indexed8);
    const std::uint32_t mask = (1U << bits) - 1;
    for (int y = 0; y < src.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        uchar* line = out.scanLine(y);
        std::uint32_t lastKey = kEmpty;
        std::uint8_t lastIndex = 0;
        for (int x = 0; x < src.width(); ++x) {
            const std::uint32_t key = in[x] & kColorMask;
            if (key != lastKey) {
                std::uint32_t slot = colorSlot(key, bits);
                while (keys[slot] != key && keys[slot] != kEmpty) {
                    slot = (slot + 1) & mask;
                }
                if (keys[slot] == kEmpty) {
                    if (table.size() == maxColors) {
                        return std::nullopt;
                    }
                    keys[slot] = key;
                    indexOf[slot] = static_cast<std::uint8_t>(table.size());
                    table.append(0xFF000000 | key);
                }
                lastKey = key;
                lastIndex = indexOf[slot];
            }
            line[x] = lastIndex;
        }
    }
    out.setColorTable(table);
    out.setDotsPerMeterX(image.dotsPerMeterX());
    out.setDotsPerMeterY(image.dotsPerMeterY());
    return out;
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
