/*
 * Gathers a picture's distinct colours into an open-addressing hash table and turns its pixels
 * into indexes to them. ExactPalette::of() fills the table in one pass or gives up at the first
 * colour too many; row() then looks pixels up in that same table, so it relies on that pass having
 * entered them. A palette picture that qualifies as it stands bypasses the table. exactPalette()
 * copies the rows into a whole image.
 */
#include "host/imaging/exact_palette.h"

#include "host/imaging/nearest_color.h"

#include <algorithm>
#include <cstring>

namespace host {

namespace {

using palette::kColorMask;
// Marks a free slot and stands for "no previous pixel", so no masked colour may equal it.
constexpr std::uint32_t kEmpty = 0xFFFFFFFF;

} // namespace

ExactPalette::ExactPalette(const QImage& source)
    : source_(source) {}

// Linear probing that wraps at the table's end. It stops because of() leaves at least three
// quarters of the slots free.
std::uint32_t ExactPalette::slotOf(std::uint32_t key) const {
    const std::uint32_t mask = (1U << bits_) - 1;
    std::uint32_t slot = palette::colorSlot(key, bits_);
    while (keys_[slot] != key && keys_[slot] != kEmpty) {
        slot = (slot + 1) & mask;
    }
    return slot;
}

// Compares four bytes a pixel, so it is only for a 32-bit source.
bool ExactPalette::sameRows(int a, int b) const {
    return std::memcmp(source_.constScanLine(a), source_.constScanLine(b),
                       std::size_t(source_.width()) * 4) == 0;
}

std::optional<ExactPalette> ExactPalette::of(const QImage& image, int maxColors) {
    if (image.isNull()) {
        return std::nullopt;
    }
    if (image.format() == QImage::Format_Indexed8 && image.colorCount() <= maxColors) {
        ExactPalette own(image);
        own.colors_ = image.colorTable();
        return own;
    }
    ExactPalette found(image.format() == QImage::Format_RGB32
                           ? image
                           : image.convertToFormat(QImage::Format_RGB32));
    found.bits_ = 4;
    // At least four slots for each allowed colour: 256 colours give 1024 slots, bits_ 10.
    while ((1 << found.bits_) < 4 * maxColors) {
        ++found.bits_;
    }
    found.keys_.assign(std::size_t{1} << found.bits_, kEmpty);
    found.indexes_.resize(found.keys_.size());
    const QImage& src = found.source_;
    for (int y = 0; y < src.height(); ++y) {
        if (y > 0 && found.sameRows(y - 1, y)) {
            continue; // no colour it has not seen
        }
        const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        std::uint32_t lastKey = kEmpty;
        for (int x = 0; x < src.width(); ++x) {
            const std::uint32_t key = in[x] & kColorMask;
            if (key == lastKey) {
                continue;
            }
            lastKey = key;
            const std::uint32_t slot = found.slotOf(key);
            if (found.keys_[slot] == kEmpty) {
                // Tested only for a new colour, so a picture with exactly maxColors passes.
                if (found.colors_.size() == maxColors) {
                    return std::nullopt;
                }
                found.keys_[slot] = key;
                // Fits a byte while maxColors is at most 256: the last index is then 255.
                found.indexes_[slot] = static_cast<std::uint8_t>(found.colors_.size());
                found.colors_.append(0xFF000000 | key);
            }
        }
    }
    return found;
}

const uchar* ExactPalette::row(int y) {
    if (source_.format() == QImage::Format_Indexed8) {
        return source_.constScanLine(y);
    }
    // line_ still holds the indexes of lineRow_; moving lineRow_ on to y is right since both rows
    // have the same pixels.
    if (lineRow_ >= 0 && sameRows(lineRow_, y)) {
        lineRow_ = y;
        return line_.data();
    }
    line_.resize(std::size_t(source_.width()));
    const auto* in = reinterpret_cast<const QRgb*>(source_.constScanLine(y));
    std::uint32_t lastKey = kEmpty;
    std::uint8_t lastIndex = 0;
    for (int x = 0; x < source_.width(); ++x) {
        const std::uint32_t key = in[x] & kColorMask;
        if (key != lastKey) {
            lastKey = key;
            lastIndex = indexes_[slotOf(key)];
        }
        line_[std::size_t(x)] = lastIndex;
    }
    lineRow_ = y;
    return line_.data();
}

std::optional<QImage> exactPalette(const QImage& image, int maxColors) {
    if (image.format() == QImage::Format_Indexed8 && image.colorCount() <= maxColors) {
        return image;
    }
    std::optional<ExactPalette> palette = ExactPalette::of(image, maxColors);
    if (!palette) {
        return std::nullopt;
    }
    QImage out(image.size(), QImage::Format_Indexed8);
    for (int y = 0; y < out.height(); ++y) {
        std::copy_n(palette->row(y), out.width(), out.scanLine(y));
    }
    out.setColorTable(palette->colors());
    // A newly made QImage does not take over the source's resolution.
    out.setDotsPerMeterX(image.dotsPerMeterX());
    out.setDotsPerMeterY(image.dotsPerMeterY());
    return out;
}

} // namespace host
