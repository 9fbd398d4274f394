#include "host/imaging/palette_choice.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace host::palette {

namespace {

constexpr int kRefineRounds = 4;
// Screenshots have tens of thousands of colours; beyond this many, the histogram groups them.
constexpr std::size_t kMaxExactColors = std::size_t{1} << 17;

// One populated cell of the colour histogram: the mean colour of its pixels and their number.
struct Cell {
    std::array<float, 3> c{};
    float weight = 0;
};

// Pixel counts per exact colour, in a hash table that grows as colours come.
class ColorCounts {
public:
    ColorCounts() { reset(12); }

    // False once there are more than kMaxExactColors colours.
    bool add(std::uint32_t key, std::uint32_t count) {
        std::uint32_t slot = colorSlot(key, bits_);
        while (keys_[slot] != key) {
            if (keys_[slot] == kEmpty) {
                keys_[slot] = key;
                counts_[slot] = count;
                return ++size_ * 2 <= keys_.size() || grow();
            }
            slot = (slot + 1) & mask_;
        }
        counts_[slot] += count;
        return true;
    }

    std::vector<Cell> cells() const {
        std::vector<Cell> out;
        out.reserve(size_);
        for (std::size_t i = 0; i < keys_.size(); ++i) {
            if (keys_[i] != kEmpty) {
                out.push_back(
                    {{static_cast<float>(qRed(keys_[i])), static_cast<float>(qGreen(keys_[i])),
                      static_cast<float>(qBlue(keys_[i]))},
                     static_cast<float>(counts_[i])});
            }
        }
        return out;
    }

private:
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFF;

    void reset(int bits) {
        bits_ = bits;
        keys_.assign(std::size_t{1} << bits, kEmpty);
        counts_.assign(keys_.size(), 0);
        mask_ = static_cast<std::uint32_t>(keys_.size() - 1);
        size_ = 0;
    }

    bool grow() {
        if (size_ > kMaxExactColors) {
            return false;
        }
        std::vector<std::uint32_t> keys = std::move(keys_);
        std::vector<std::uint32_t> counts = std::move(counts_);
        reset(bits_ + 1);
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (keys[i] != kEmpty) {
                add(keys[i], counts[i]);
            }
        }
        return true;
    }

    int bits_ = 0;
    std::uint32_t mask_ = 0;
    std::size_t size_ = 0;
    std::vector<std::uint32_t> keys_;
    std::vector<std::uint32_t> counts_;
};

// Every colour of the image with its pixel count, or none when there are too many. A run of
// one colour, as flat areas give, costs one count.
std::optional<std::vector<Cell>> exactHistogram(const QImage& image) {
    ColorCounts counts;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        const int width = image.width();
        std::uint32_t key = line[0] & kColorMask;
        std::uint32_t run = 0;
        for (int x = 0; x < width; ++x) {
            const std::uint32_t next = line[x] & kColorMask;
            if (next != key) {
                if (!counts.add(key, run)) {
                    return std::nullopt;
                }
                key = next;
                run = 0;
            }
            ++run;
        }
        if (!counts.add(key, run)) {
            return std::nullopt;
        }
    }
    return counts.cells();
}

// Cells of 6 bits per channel; each keeps the mean of the exact colours that fell into it, so
// the palette is built from true colours, not from cell centres.
std::vector<Cell> groupedHistogram(const QImage& image) {
    constexpr int kCells = 1 << 18;
    struct Sum {
        std::uint64_t n = 0, r = 0, g = 0, b = 0;
    };
    std::vector<Sum> sums(kCells);
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        const int width = image.width();
        for (int x = 0; x < width; ++x) {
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
        const double weight = cell.weight;
        w += weight;
        for (int k = 0; k < 3; ++k) {
            s[k] += weight * cell.c[k];
            sq[k] += weight * cell.c[k] * cell.c[k];
        }
    }
    for (int k = 0; k < 3; ++k) {
        box.mean[k] = w > 0 ? s[k] / w : 0;
        box.sse[k] = std::max(0.0, sq[k] - w * box.mean[k] * box.mean[k]);
    }
    return box;
}

// Splits the box along its widest channel at the level that leaves the least squared error in
// the two halves together; none when all its cells share one level of that channel.
std::optional<std::pair<Box, Box>> split(std::vector<Cell>& cells, const Box& box) {
    const int axis =
        static_cast<int>(std::max_element(box.sse.begin(), box.sse.end()) - box.sse.begin());
    const auto level = [axis](const Cell& cell) {
        return std::lround(cell.c[axis]);
    };
    // Sums per level of that channel: weight, weighted colour, weighted squared length.
    using Sums = std::array<double, 5>;
    std::array<Sums, 256> levels{};
    Sums all{};
    for (std::size_t i = box.begin; i < box.end; ++i) {
        const Cell& cell = cells[i];
        const double w = cell.weight;
        const Sums add{w, w * cell.c[0], w * cell.c[1], w * cell.c[2],
                       w * (cell.c[0] * cell.c[0] + cell.c[1] * cell.c[1] + cell.c[2] * cell.c[2])};
        Sums& at = levels[static_cast<std::size_t>(level(cell))];
        for (int k = 0; k < 5; ++k) {
            at[k] += add[k];
            all[k] += add[k];
        }
    }
    const auto sse = [](const Sums& s) {
        return s[0] <= 0 ? 0.0 : s[4] - (s[1] * s[1] + s[2] * s[2] + s[3] * s[3]) / s[0];
    };
    Sums low{};
    long best = -1;
    double bestSse = 0;
    for (long t = 0; t < 255; ++t) {
        for (int k = 0; k < 5; ++k) {
            low[k] += levels[static_cast<std::size_t>(t)][k];
        }
        if (low[0] <= 0 || low[0] >= all[0]) {
            continue;
        }
        Sums high{};
        for (int k = 0; k < 5; ++k) {
            high[k] = all[k] - low[k];
        }
        const double total = sse(low) + sse(high);
        if (best < 0 || total < bestSse) {
            bestSse = total;
            best = t;
        }
    }
    if (best < 0) {
        return std::nullopt;
    }
    const auto first = cells.begin() + static_cast<std::ptrdiff_t>(box.begin);
    const auto last = cells.begin() + static_cast<std::ptrdiff_t>(box.end);
    const auto middle =
        std::partition(first, last, [&](const Cell& cell) { return level(cell) <= best; });
    const auto m = static_cast<std::size_t>(middle - cells.begin());
    return std::pair{measure(cells, box.begin, m), measure(cells, m, box.end)};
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
        if (auto halves = split(cells, *widest)) {
            *widest = halves->first;
            boxes.push_back(halves->second);
        } else {
            widest->sse = {}; // cannot be split: leave it as it is
        }
    }
    std::vector<Rgb> palette;
    for (const Box& box : boxes) {
        palette.push_back({static_cast<int>(std::lround(box.mean[0])),
                           static_cast<int>(std::lround(box.mean[1])),
                           static_cast<int>(std::lround(box.mean[2]))});
    }
    return palette;
}

int distance(const Rgb& a, int r, int g, int b) {
    return (a.r - r) * (a.r - r) + (a.g - g) * (a.g - g) + (a.b - b) * (a.b - b);
}

// For each entry, the squared distance to the nearest other entry.
std::vector<int> gaps(const std::vector<Rgb>& palette) {
    std::vector<int> gap(palette.size(), 1 << 30);
    for (std::size_t i = 0; i < palette.size(); ++i) {
        for (std::size_t j = i + 1; j < palette.size(); ++j) {
            const int d = distance(palette[i], palette[j].r, palette[j].g, palette[j].b);
            gap[i] = std::min(gap[i], d);
            gap[j] = std::min(gap[j], d);
        }
    }
    return gap;
}

// Moves each palette entry to the mean of the cells nearest to it (Lloyd's k-means). A cell
// keeps its entry without a search while it is at most half way from that entry to the
// entry's nearest neighbour: no other entry can then be nearer.
void refine(const std::vector<Cell>& cells, std::vector<Rgb>& palette, int rounds) {
    std::vector<int> owner(cells.size(), -1);
    for (int round = 0; round < rounds; ++round) {
        const NearestColor nearest(palette);
        const std::vector<int> gap = gaps(palette);
        std::vector<std::array<double, 4>> sums(palette.size());
        for (std::size_t c = 0; c < cells.size(); ++c) {
            const Cell& cell = cells[c];
            const int r = static_cast<int>(std::lround(cell.c[0]));
            const int g = static_cast<int>(std::lround(cell.c[1]));
            const int b = static_cast<int>(std::lround(cell.c[2]));
            int i = owner[c];
            if (i < 0) {
                i = nearest.find(r, g, b);
            } else if (const int d = distance(palette[static_cast<std::size_t>(i)], r, g, b);
                       4 * d > gap[static_cast<std::size_t>(i)]) {
                i = nearest.find(r, g, b, i, d);
            }
            owner[c] = i;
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

} // namespace

std::vector<Rgb> forImage(const QImage& rgb32, int maxColors) {
    std::optional<std::vector<Cell>> exact = exactHistogram(rgb32);
    std::vector<Cell> cells = exact ? std::move(*exact) : groupedHistogram(rgb32);
    std::vector<Rgb> palette = medianCut(cells, maxColors);
    refine(cells, palette, kRefineRounds);
    return palette;
}

std::vector<Rgb> uniform(int maxColors) {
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

} // namespace host::palette
