#pragma once

#include <QImage>
#include <QList>

#include <cstdint>
#include <optional>
#include <vector>

namespace host {

// A picture's own colours, when it has few enough, and its pixels as indexes into them a row at
// a time: an encoder that writes rows needs no palette copy of the whole picture beside it.
class ExactPalette {
public:
    // None when the picture has more than maxColors colours (alpha ignored). An 8-bit palette
    // picture with at most maxColors entries keeps its own palette and indexes.
    static std::optional<ExactPalette> of(const QImage& image, int maxColors);

    const QList<QRgb>& colors() const { return colors_; }
    // Row y of the picture as palette indexes, one byte a pixel (width() of them), valid until
    // the next call. A row like the one asked for before costs no lookup again: screenshots
    // repeat rows all over their flat areas.
    const uchar* row(int y);
    int width() const { return source_.width(); }
    int height() const { return source_.height(); }

private:
    explicit ExactPalette(const QImage& source);
    // The slot of `key` in the table: where it stands, or the empty slot where it belongs.
    std::uint32_t slotOf(std::uint32_t key) const;
    bool sameRows(int a, int b) const;

    QImage source_; // 32-bit RGB, or the 8-bit palette picture itself; shared, not copied
    QList<QRgb> colors_;
    int bits_ = 0;
    std::vector<std::uint32_t> keys_;
    std::vector<std::uint8_t> indexes_;
    std::vector<uchar> line_; // the row last asked for
    int lineRow_ = -1;
};

// The image as an 8-bit palette image with exactly its own colours, when it has at most
// maxColors of them; otherwise none. Pixels are unchanged.
std::optional<QImage> exactPalette(const QImage& image, int maxColors);

} // namespace host
