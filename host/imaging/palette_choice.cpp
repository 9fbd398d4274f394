#include "host/imaging/palette_choice.h"

#include <algorithm>
#include <cmath>

namespace host::palette {

namespace {

constexpr int kRefineRounds = 6;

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

} // namespace

std::vector<Rgb> forImage(const QImage& rgb32, int maxColors) {
    std::vector<Cell> cells = histogram(rgb32);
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
