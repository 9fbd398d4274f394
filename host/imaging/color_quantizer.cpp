#include "host/imaging/color_quantizer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace host {

namespace {

constexpr QRgb kColorMask = 0x00FFFFFF;
constexpr int kRefineRounds = 6;

QImage asRgb32(const QImage& image) {
    return image.format() == QImage::Format_RGB32 ? image
                                                  : image.convertToFormat(QImage::Format_RGB32);
}

// Multiplicative hash of a 24-bit colour into `bits` bits.
inline std::uint32_t colorSlot(std::uint32_t key, int bits) {
    return (key * 2654435761U) >> (32 - bits);
}

struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;
};

// One populated cell of the colour histogram: the mean colour of its pixels and their number.
struct Cell {
    std::array<float, 3> c{};
    float weight = 0;
};

// Cells of 6 bits per channel; each keeps the mean of the exact colours that fell into it, so
// the palette is built from true colours, not from cell centres.
std::vector<Cell> histogram(const QImage& image) {
    constexpr int kCells = 1 << 18;
    struct Sum {
        std::uint64_t n = 0, r = 0, g = 0, b = 0;
    };
    std::vector<Sum> sums(kCells);
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            const int r = qRed(p), g = qGreen(p), b = qBlue(p);
            Sum& s = sums[((r >> 2) << 12) | ((g >> 2) << 6) | (b >> 2)];
            ++s.n;
            s.r += r;
            s.g += g;
            s.b += b;
        }
    }
    std::vector<Cell> cells;
    for (const Sum& s : sums) {
        if (s.n > 0) {
            const auto n = static_cast<double>(s.n);
            cells.push_back({{static_cast<float>(s.r / n), static_cast<float>(s.g / n),
                              static_cast<float>(s.b / n)},
                             static_cast<float>(s.n)});
        }
    }
    return cells;
}

// A range of cells with its weighted mean and its summed squared error around that mean.
struct Box {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::array<double, 3> mean{};
    std::array<double, 3> sse{};
    double totalSse() const { return sse[0] + sse[1] + sse[2]; }
};

Box measure(const std::vector<Cell>& cells, std::size_t begin, std::size_t end) {
    Box box{begin, end, {}, {}};
    double w = 0;
    std::array<double, 3> s{}, sq{};
    for (std::size_t i = begin; i < end; ++i) {
        const Cell& cell = cells[i];
        w += cell.weight;
        for (int k = 0; k < 3; ++k) {
            s[k] += cell.weight * cell.c[k];
            sq[k] += cell.weight * cell.c[k] * cell.c[k];
        }
    }
    for (int k = 0; k < 3; ++k) {
        box.mean[k] = w > 0 ? s[k] / w : 0;
        box.sse[k] = std::max(0.0, sq[k] - w * box.mean[k] * box.mean[k]);
    }
    return box;
}

// Splits the box along its widest channel at the point that leaves the least squared error
// in the two halves together.
std::pair<Box, Box> split(std::vector<Cell>& cells, const Box& box) {
    const int axis =
        static_cast<int>(std::max_element(box.sse.begin(), box.sse.end()) - box.sse.begin());
    const auto first = cells.begin() + static_cast<std::ptrdiff_t>(box.begin);
    const auto last = cells.begin() + static_cast<std::ptrdiff_t>(box.end);
    std::sort(first, last, [axis](const Cell& a, const Cell& b) { return a.c[axis] < b.c[axis]; });

    const std::size_t n = box.end - box.begin;
    // Prefix sums of weight, weighted colour and weighted squared length.
    std::vector<std::array<double, 5>> prefix(n + 1);
    for (std::size_t i = 0; i < n; ++i) {
        const Cell& cell = cells[box.begin + i];
        const double w = cell.weight;
        prefix[i + 1] = prefix[i];
        prefix[i + 1][0] += w;
        for (int k = 0; k < 3; ++k) {
            prefix[i + 1][1 + k] += w * cell.c[k];
        }
        prefix[i + 1][4] +=
            w * (cell.c[0] * cell.c[0] + cell.c[1] * cell.c[1] + cell.c[2] * cell.c[2]);
    }
    const auto sse = [](const std::array<double, 5>& s) {
        if (s[0] <= 0) {
            return 0.0;
        }
        return s[4] - (s[1] * s[1] + s[2] * s[2] + s[3] * s[3]) / s[0];
    };
    std::size_t best = 1;
    double bestSse = -1;
    for (std::size_t i = 1; i < n; ++i) {
        std::array<double, 5> right{};
        for (int k = 0; k < 5; ++k) {
            right[k] = prefix[n][k] - prefix[i][k];
        }
        const double total = sse(prefix[i]) + sse(right);
        if (bestSse < 0 || total < bestSse) {
            bestSse = total;
            best = i;
        }
    }
    const std::size_t middle = box.begin + best;
    return {measure(cells, box.begin, middle), measure(cells, middle, box.end)};
}

std::vector<Rgb> medianCut(std::vector<Cell>& cells, int maxColors) {
    std::vector<Box> boxes{measure(cells, 0, cells.size())};
    while (static_cast<int>(boxes.size()) < maxColors) {
        auto widest = boxes.end();
        for (auto it = boxes.begin(); it != boxes.end(); ++it) {
            if (it->end - it->begin >= 2 &&
                (widest == boxes.end() || it->totalSse() > widest->totalSse())) {
                widest = it;
            }
        }
        if (widest == boxes.end() || widest->totalSse() <= 0) {
            break;
        }
        auto [low, high] = split(cells, *widest);
        *widest = low;
        boxes.push_back(high);
    }
    std::vector<Rgb> palette;
    for (const Box& box : boxes) {
        palette.push_back({static_cast<int>(std::lround(box.mean[0])),
                           static_cast<int>(std::lround(box.mean[1])),
                           static_cast<int>(std::lround(box.mean[2]))});
    }
    return palette;
}

// Nearest palette entry by squared RGB distance. The entries are kept sorted by green, and
// the search walks outwards from the probe's green value, stopping in each direction once
// the green difference alone is larger than the best distance found.
class NearestColor {
public:
    explicit NearestColor(const std::vector<Rgb>& palette) {
        for (std::size_t i = 0; i < palette.size(); ++i) {
            sorted_.push_back({palette[i], static_cast<int>(i)});
        }
        std::sort(sorted_.begin(), sorted_.end(),
                  [](const Entry& a, const Entry& b) { return a.c.g < b.c.g; });
        std::size_t i = 0;
        for (int g = 0; g < 256; ++g) {
            while (i < sorted_.size() && sorted_[i].c.g < g) {
                ++i;
            }
            start_[g] = static_cast<int>(i);
        }
    }

    int find(int r, int g, int b) const {
        int best = -1;
        int bestDistance = 1 << 30;
        const int n = static_cast<int>(sorted_.size());
        const auto visit = [&](int i) {
            const Rgb& c = sorted_[i].c;
            const int dg = c.g - g;
            const int dr = c.r - r;
            const int db = c.b - b;
            const int d = dr * dr + dg * dg + db * db;
            if (d < bestDistance) {
                bestDistance = d;
                best = sorted_[i].index;
            }
            return dg * dg;
        };
        int up = start_[g];
        int down = up - 1;
        while (up < n || down >= 0) {
            if (up < n) {
                if (visit(up) >= bestDistance) {
                    up = n;
                } else {
                    ++up;
                }
            }
            if (down >= 0) {
                if (visit(down) >= bestDistance) {
                    down = -1;
                } else {
                    --down;
                }
            }
        }
        return best;
    }

private:
    struct Entry {
        Rgb c;
        int index;
    };
    std::vector<Entry> sorted_;
    std::array<int, 256> start_{};
};

// Moves each palette entry to the mean of the cells nearest to it (Lloyd's k-means).
void refine(const std::vector<Cell>& cells, std::vector<Rgb>& palette, int rounds) {
    for (int round = 0; round < rounds; ++round) {
        const NearestColor nearest(palette);
        std::vector<std::array<double, 4>> sums(palette.size());
        for (const Cell& cell : cells) {
            const int i = nearest.find(static_cast<int>(std::lround(cell.c[0])),
                                       static_cast<int>(std::lround(cell.c[1])),
                                       static_cast<int>(std::lround(cell.c[2])));
            sums[i][0] += cell.weight;
            for (int k = 0; k < 3; ++k) {
                sums[i][1 + k] += cell.weight * cell.c[k];
            }
        }
        bool moved = false;
        for (std::size_t i = 0; i < palette.size(); ++i) {
            if (sums[i][0] <= 0) {
                continue;
            }
            const Rgb mean{static_cast<int>(std::lround(sums[i][1] / sums[i][0])),
                           static_cast<int>(std::lround(sums[i][2] / sums[i][0])),
                           static_cast<int>(std::lround(sums[i][3] / sums[i][0]))};
            moved =
                moved || mean.r != palette[i].r || mean.g != palette[i].g || mean.b != palette[i].b;
            palette[i] = mean;
        }
        if (!moved) {
            break;
        }
    }
}

// Remembers recent answers of NearestColor by exact colour; screenshots repeat colours a lot.
class CachedNearest {
public:
    explicit CachedNearest(const std::vector<Rgb>& palette)
        : nearest_(palette)
        , keys_(kSlots, kEmpty)
        , values_(kSlots) {}

    int find(int r, int g, int b) {
        const auto key = static_cast<std::uint32_t>((r << 16) | (g << 8) | b);
        const std::uint32_t slot = colorSlot(key, kBits);
        if (keys_[slot] != key) {
            keys_[slot] = key;
            values_[slot] = static_cast<std::uint8_t>(nearest_.find(r, g, b));
        }
        return values_[slot];
    }

private:
    static constexpr int kBits = 16;
    static constexpr std::size_t kSlots = std::size_t{1} << kBits;
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFF;
    NearestColor nearest_;
    std::vector<std::uint32_t> keys_;
    std::vector<std::uint8_t> values_;
};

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

// n levels per channel, n the largest whole number with n^3 <= maxColors; below 8 colours,
// that many levels of grey.
std::vector<Rgb> uniformPalette(int maxColors) {
    std::vector<Rgb> palette;
    if (maxColors < 8) {
        for (int i = 0; i < maxColors; ++i) {
            const int v = i * 255 / (maxColors - 1);
            palette.push_back({v, v, v});
        }
        return palette;
    }
    int levels = 2;
    while ((levels + 1) * (levels + 1) * (levels + 1) <= maxColors) {
        ++levels;
    }
    const auto level = [levels](int i) {
        return (i * 255 + (levels - 1) / 2) / (levels - 1);
    };
    for (int r = 0; r < levels; ++r) {
        for (int g = 0; g < levels; ++g) {
            for (int b = 0; b < levels; ++b) {
                palette.push_back({level(r), level(g), level(b)});
            }
        }
    }
    return palette;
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
    std::vector<Rgb> palette;
    if (choice == PaletteChoice::Uniform) {
        palette = uniformPalette(maxColors);
    } else {
        std::vector<Cell> cells = histogram(src);
        palette = medianCut(cells, maxColors);
        refine(cells, palette, kRefineRounds);
    }
    return dither ? mapDithered(src, palette) : mapNearest(src, palette);
}

} // namespace host
