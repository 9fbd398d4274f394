#pragma once

#include <array>
#include <cstdint>
#include <vector>

// Finding the palette entry nearest to a colour, for the colour reducer.
namespace host::palette {

// The colour bits of a 32-bit pixel; the top byte is alpha or unused.
constexpr std::uint32_t kColorMask = 0x00FFFFFF;

struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;
};

// Multiplicative hash of a 24-bit colour into `bits` bits.
inline std::uint32_t colorSlot(std::uint32_t key, int bits) {
    return (key * 2654435761U) >> (32 - bits);
}

// Nearest palette entry by squared RGB distance. The entries are kept sorted by green, and
// the search walks outwards from the probe's green value, stopping in each direction once
// the green difference alone is larger than the best distance found.
class NearestColor {
public:
    explicit NearestColor(const std::vector<Rgb>& palette);

    // A known entry `best` at squared distance `bestDistance` narrows the search: only
    // entries strictly nearer replace it.
    int find(int r, int g, int b, int best = -1, int bestDistance = 1 << 30) const;

private:
    struct Entry {
        Rgb c;
        int index;
    };
    std::vector<Entry> sorted_;
    std::array<int, 256> start_{};
};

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

} // namespace host::palette
