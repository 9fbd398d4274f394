/*
 * An integer rectangle with half-open edges, used for screen areas and for cropping pictures.
 */
#pragma once

#include <algorithm>
#include <ostream>

namespace e2e {

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    int right() const { return x + width; } // one past the last column
    int bottom() const { return y + height; }
    bool empty() const { return width <= 0 || height <= 0; }

    Rect intersected(const Rect& other) const {
        const int left = std::max(x, other.x);
        const int top = std::max(y, other.y);
        // Clamped at zero for rectangles apart: columns 0 to 10 and 20 to 30 give max(0, 10 - 20)
        // = 0.
        return {left, top, std::max(0, std::min(right(), other.right()) - left),
                std::max(0, std::min(bottom(), other.bottom()) - top)};
    }

    friend bool operator==(const Rect&, const Rect&) = default;
    // A negative offset brings its own sign: {-5, 3, 10, 20} prints as 10x20-5+3.
    friend std::ostream& operator<<(std::ostream& out, const Rect& r) {
        return out << r.width << "x" << r.height << (r.x < 0 ? "" : "+") << r.x
                   << (r.y < 0 ? "" : "+") << r.y;
    }
};

} // namespace e2e
