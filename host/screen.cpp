/*
 * Supplies what follows from a screen's size, its twips ratio and grab(). The geometry methods
 * work from the list that monitors() gives, so a screen that overrides it moves the desktop
 * rectangle, the origin and the twips limits together. grabThen() puts the direct read into
 * callback form, and blackenUnshown() paints over the gaps between monitors in an image.
 */
#include "host/screen.h"

#include "host/imaging/image_buffer.h"
#include "host/runtime/numbers.h"

#include <QPainter>
#include <QRegion>

#include <algorithm>

namespace host {

QList<Monitor> Screen::monitors() const {
    const QRect area(QPoint(0, 0), sizePixels());
    return {Monitor{area, area, 1, true}};
}

QRect Screen::desktopPixels() const {
    QRect desktop;
    for (const Monitor& m : monitors()) {
        desktop |= m.device;
    }
    return desktop;
}

void Screen::grabThen(const QRect& area, QImage& into, GrabDone done) {
    grab(area, into);
    done(QString());
}

void Screen::prepare(const QRect& area, QImage& into) {
    if (prepareImage(into, area.size())) {
        into.fill(Qt::black); // its pages exist before the read
    }
}

QPoint Screen::originPixels() const {
    const QList<Monitor> all = monitors();
    const auto primary =
        std::find_if(all.begin(), all.end(), [](const Monitor& m) { return m.primary; });
    return primary == all.end() ? QPoint(0, 0) : primary->logical.topLeft();
}

// A window's place in window pixels becomes device pixels by its monitor's ratio, so both
// kinds of edge are taken: no monitor lies beyond either.
int Screen::desktopLeftTwips() const {
    int left = 0;
    for (const Monitor& m : monitors()) {
        // With a monitor at -1920, the origin at 0 and 15 twips to the pixel, the result is
        // -28800.
        left = std::min({left, m.logical.left(), m.device.left()});
    }
    return toInt32((left - originPixels().x()) * twipsPerPixelX());
}

int Screen::desktopRightTwips() const {
    int right = sizePixels().width();
    for (const Monitor& m : monitors()) {
        // QRect::right() is the last column inside, so 1 is added to get the edge.
        right = std::max({right, m.logical.right() + 1, m.device.right() + 1});
    }
    return toInt32((right - originPixels().x()) * twipsPerPixelX());
}

void blackenUnshown(QImage& image, const QRect& area, const QList<Monitor>& monitors) {
    QRegion unshown(area);
    for (const Monitor& m : monitors) {
        unshown -= m.device;
    }
    if (unshown.isEmpty()) {
        return;
    }
    QPainter painter(&image);
    // The region is in desktop pixels but the image starts at 0,0: an area whose left is -1920
    // shifts the parts right by 1920.
    for (const QRect& part : unshown.translated(-area.topLeft())) {
        painter.fillRect(part, Qt::black);
    }
}

} // namespace host
