#pragma once

#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class QPainter;

namespace host {

// The held image: the one picture that saving and printing work on, the last capture. A
// failing operation throws host::Error and leaves the picture as it was.
class HeldImage {
public:
    // A save works on the image in steps and yields to the event loop between them: it holds
    // the image for its length, and whatever would change the image meanwhile (a capture that
    // falls due) waits for the end of the hold through whenNotSaving().
    class SaveHold {
    public:
        explicit SaveHold(HeldImage& image);
        ~SaveHold();
        SaveHold(const SaveHold&) = delete;
        SaveHold& operator=(const SaveHold&) = delete;

    private:
        HeldImage& image_;
    };

    bool isBeingSaved() const { return saves_.holds > 0; }
    // Runs `then` from the event loop, in `context`'s thread, once no save holds the image (at
    // the loop's next turn when none does now); not at all when `context` is gone by then.
    void whenNotSaving(QObject* context, std::function<void()> then);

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
    void save(const QString& path) const;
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
    // The saves that hold this image and what waits for them. A copy of the image is a picture
    // of its own, held by no save.
    struct Saves {
        Saves() = default;
        Saves(const Saves& /*other*/) {}
        Saves& operator=(const Saves& /*other*/) { return *this; }
        int holds = 0;
        std::vector<std::pair<QPointer<QObject>, std::function<void()>>> waiting;
    };

    QImage image_;
    std::int16_t jpegQuality_ = 75;
    Saves saves_;
};

} // namespace host
