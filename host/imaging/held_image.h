#pragma once

#include "host/imaging/atomic_file.h"

#include <QImage>
#include <QRectF>
#include <QString>

#include <cstdint>

class QPainter;

namespace host {

// The held image: the one picture that saving and printing work on, the last capture. A
// failing operation throws host::Error and leaves the picture as it was.
class HeldImage {
public:
    const QImage& image() const { return image_; }
    bool isEmpty() const { return image_.isNull(); }

    void clear() { image_ = QImage(); }
    // The image becomes the held image as it is; an empty one empties it.
    void replace(const QImage& image) { image_ = image; }
    // The picture file at path becomes the held image.
    void load(const QString& path);
    // The clipboard's picture becomes the held image; a clipboard without one is a failure.
    void paste(const QImage& clipboardPicture);

    // Writes the held image in the format that the path's extension names.
    void save(const QString& path,
              AtomicFile::Durability durability = AtomicFile::Durability::OnDisk) const;
    void setJpegQuality(std::int16_t quality) { jpegQuality_ = quality; }
    std::int16_t jpegQuality() const { return jpegQuality_; }

    std::int32_t colorCount() const;
    // Whether it has more than `count` colours: counted only that far, in a table that small.
    bool hasMoreColorsThan(int count) const;
    // Leaves the held image with at most `count` colours (2 to 256) as a palette image.
    // uniformPalette: true takes evenly spaced levels of red, green and blue, false a palette
    // chosen for this image. dither: true spreads each pixel's rounding error to its
    // neighbours, false maps every pixel to its nearest palette colour.
    void reduceColors(std::int16_t count, bool uniformPalette, bool dither);

    // Draws the held image scaled into `twips`, a rectangle of the page in twips, on the
    // painter of an open print document.
    void print(QPainter* document, const QRectF& twips) const;

private:
    QImage image_;
    std::int16_t jpegQuality_ = 75;
};

} // namespace host
