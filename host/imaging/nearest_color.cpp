/*
 * Sorts the palette by green and indexes it by green level, so that a search can start beside the
 * probe and give up early in both directions.
 */
#include "host/imaging/nearest_color.h"

#include <algorithm>

namespace host::palette {

NearestColor::NearestColor(const std::vector<Rgb>& palette) {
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
        // First entry with green at least g, or the entry count when there is none: greens 10, 10,
        // 200 give start_[10] = 0, start_[11] = 2, start_[201] = 3.
        start_[g] = static_cast<int>(i);
    }
}

int NearestColor::find(int r, int g, int b, int best, int bestDistance) const {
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
            // visit has already updated bestDistance; entries further up differ in green by at
            // least as much, so none can be strictly nearer.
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

} // namespace host::palette
