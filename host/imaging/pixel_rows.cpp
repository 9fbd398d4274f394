#include "host/imaging/pixel_rows.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace host {

namespace {

// Memory order of a 32-bit pixel's red, green and blue bytes, and of its blue, green and red.
constexpr std::array<int, 3> kRgbBytes =
    Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? std::array{2, 1, 0} : std::array{1, 2, 3};
constexpr std::array<int, 3> kBgrBytes = {kRgbBytes[2], kRgbBytes[1], kRgbBytes[0]};

// Three of each pixel's four bytes, in the order given.
template <const std::array<int, 3>& Order>
inline void packBytes(const std::uint8_t* pixels, int count, std::uint8_t* out) {
    for (int x = 0; x < count; ++x, pixels += 4, out += 3) {
        out[0] = pixels[Order[0]];
        out[1] = pixels[Order[1]];
        out[2] = pixels[Order[2]];
    }
}

// On processors with SSSE3 the compiler makes these loops one byte shuffle per four pixels.
#if defined(__x86_64__) && defined(__GNUC__)
#define SKRIMO_WITH_BYTE_SHUFFLES __attribute__((target_clones("ssse3", "default")))
#else
#define SKRIMO_WITH_BYTE_SHUFFLES
#endif

SKRIMO_WITH_BYTE_SHUFFLES
void packRgb(const std::uint8_t* pixels, int count, std::uint8_t* out) {
    packBytes<kRgbBytes>(pixels, count, out);
}

SKRIMO_WITH_BYTE_SHUFFLES
void packBgr(const std::uint8_t* pixels, int count, std::uint8_t* out) {
    packBytes<kBgrBytes>(pixels, count, out);
}

// The PNG standard's predictor from the left, above and upper left bytes.
int paeth(int left, int above, int upperLeft) {
    const int toLeft = std::abs(above - upperLeft);
    const int toAbove = std::abs(left - upperLeft);
    const int toUpperLeft = std::abs(left + above - 2 * upperLeft);
    return toLeft <= toAbove && toLeft <= toUpperLeft ? left
           : toAbove <= toUpperLeft                   ? above
                                                      : upperLeft;
}

#if defined(__SSE2__)
// The same on eight bytes widened to 16 bits: all three choices are made and masked.
__m128i paeth(__m128i left, __m128i above, __m128i upperLeft) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i p = _mm_sub_epi16(above, upperLeft);
    const __m128i q = _mm_sub_epi16(left, upperLeft);
    const __m128i r = _mm_add_epi16(p, q);
    const __m128i toLeft = _mm_max_epi16(p, _mm_sub_epi16(zero, p));
    const __m128i toAbove = _mm_max_epi16(q, _mm_sub_epi16(zero, q));
    const __m128i toUpperLeft = _mm_max_epi16(r, _mm_sub_epi16(zero, r));
    const __m128i notLeft =
        _mm_or_si128(_mm_cmpgt_epi16(toLeft, toAbove), _mm_cmpgt_epi16(toLeft, toUpperLeft));
    const __m128i notAbove = _mm_cmpgt_epi16(toAbove, toUpperLeft);
    const __m128i aboveOrUpperLeft =
        _mm_or_si128(_mm_andnot_si128(notAbove, above), _mm_and_si128(notAbove, upperLeft));
    return _mm_or_si128(_mm_andnot_si128(notLeft, left), _mm_and_si128(notLeft, aboveOrUpperLeft));
}
#endif

// Paeth-filters bytes [from, to) of a 32-bit row, every byte against the same byte of the
// pixel before (from >= 4) and of the row above.
void paethBytes(const std::uint8_t* row, const std::uint8_t* above, int from, int to,
                std::uint8_t* out) {
    int i = from;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const auto load = [](const std::uint8_t* p) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    };
    for (; i + 16 <= to; i += 16) {
        const __m128i left = load(row + i - 4);
        const __m128i up = load(above + i);
        const __m128i upperLeft = load(above + i - 4);
        const __m128i low = paeth(_mm_unpacklo_epi8(left, zero), _mm_unpacklo_epi8(up, zero),
                                  _mm_unpacklo_epi8(upperLeft, zero));
        const __m128i high = paeth(_mm_unpackhi_epi8(left, zero), _mm_unpackhi_epi8(up, zero),
                                   _mm_unpackhi_epi8(upperLeft, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         _mm_sub_epi8(load(row + i), _mm_packus_epi16(low, high)));
    }
#endif
    for (; i < to; ++i) {
        out[i] = static_cast<std::uint8_t>(row[i] - paeth(row[i - 4], above[i], above[i - 4]));
    }
}

} // namespace

// The filter works on all four bytes of a pixel, a run of pixels at a time; the spare byte is
// dropped when the run is packed.
void filterRgbRow(const QRgb* row, const QRgb* above, int width, RowFilter filter,
                  std::uint8_t* out) {
    constexpr int kRunPixels = 64;
    *out++ = static_cast<std::uint8_t>(filter);
    const auto* cur = reinterpret_cast<const std::uint8_t*>(row);
    if (filter == RowFilter::None) {
        packRgb(cur, width, out);
        return;
    }
    const auto* up = reinterpret_cast<const std::uint8_t*>(above);
    std::array<std::uint8_t, 4 * kRunPixels> run{};
    for (int x0 = 0; x0 < width; x0 += kRunPixels) {
        const int n = std::min(kRunPixels, width - x0);
        const std::uint8_t* c = cur + std::size_t(4) * x0;
        int i = 0;
        if (up == nullptr) { // nothing above: the predictor is the byte on the left
            for (; i < 4 * n; ++i) {
                run[i] = static_cast<std::uint8_t>(c[i] - (x0 + i / 4 > 0 ? c[i - 4] : 0));
            }
        } else {
            const std::uint8_t* u = up + std::size_t(4) * x0;
            if (x0 == 0) { // nothing on the left: the predictor is the byte above
                for (; i < 4; ++i) {
                    run[i] = static_cast<std::uint8_t>(c[i] - u[i]);
                }
            }
            paethBytes(c, u, i, 4 * n, run.data());
        }
        packRgb(run.data(), n, out + std::size_t(3) * x0);
    }
}

void packIndexes(const std::uint8_t* indexes, int width, int depth, std::uint8_t* out) {
    if (depth == 8) {
        std::copy_n(indexes, width, out);
        return;
    }
    const int perByte = 8 / depth;
    for (int x = 0; x < width; x += perByte) {
        unsigned byte = 0;
        for (int k = 0; k < perByte; ++k) {
            byte = (byte << depth) | (x + k < width ? indexes[x + k] : 0U);
        }
        *out++ = static_cast<std::uint8_t>(byte);
    }
}

void packBgrRow(const QRgb* row, int width, std::uint8_t* out) {
    packBgr(reinterpret_cast<const std::uint8_t*>(row), width, out);
}

} // namespace host
