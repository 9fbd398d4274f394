#include "capture/rubber_band.h"

#include "host/ui/twips.h"

#include <QPainter>

namespace capture {

namespace {

// The one-pixel outline of a rectangle, as edges that do not overlap.
QRegion outlineOf(const QRect& band) {
    const int l = band.left(), t = band.top(), w = band.width(), h = band.height();
    if (w <= 0 || h <= 0) {
        return {};
    }
    QRegion edges(l, t, w, 1);
    edges += QRect(l, t + h - 1, w, 1);
    if (h > 2) {
        edges += QRect(l, t + 1, 1, h - 2);
        edges += QRect(l + w - 1, t + 1, 1, h - 2);
    }
    return edges;
}

} // namespace

QRegion RubberBand::outline() const {
    return outlineOf(
        host::pixelsFromTwips(twips_.x(), twips_.y(), twips_.width(), twips_.height(), screen_));
}

QRegion RubberBand::setTwips(const QRect& twips) {
    const QRegion before = outline();
    twips_ = twips;
    return visible_ ? before | outline() : QRegion();
}

QRegion RubberBand::setVisible(bool visible) {
    if (visible == visible_) {
        return {};
    }
    visible_ = visible;
    return outline();
}

void RubberBand::paint(QPainter& painter) const {
    if (!visible_) {
        return;
    }
    // Not-XOR with a black pen: each outline pixel becomes the inverse of the pixel beneath.
    // The edges do not overlap, so no pixel is inverted twice.
    painter.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    for (const QRect& edge : outline()) {
        painter.fillRect(edge, Qt::black);
    }
}

} // namespace capture
