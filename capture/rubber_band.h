#pragma once

#include <QRect>
#include <QRegion>

class QPainter;

namespace host {
class Screen;
}

namespace capture {

// The rubber band over the frozen image: a one-pixel outline drawn at paint time with an
// inverting raster operation, never into the image. Each change reports the pixels it touches,
// so the window repaints the outline's edges and not its inside.
class RubberBand {
public:
    explicit RubberBand(const host::Screen& screen)
        : screen_(screen) {}

    QRect twips() const { return twips_; }
    bool isVisible() const { return visible_; }
    // The pixels the outline covers; none while it is hidden.
    QRegion pixels() const { return visible_ ? outline() : QRegion(); }

    // Each returns the area to repaint.
    QRegion setTwips(const QRect& twips);
    QRegion setVisible(bool visible);

    void paint(QPainter& painter) const;

private:
    QRegion outline() const;

    const host::Screen& screen_;
    QRect twips_;
    bool visible_ = false;
};

} // namespace capture
