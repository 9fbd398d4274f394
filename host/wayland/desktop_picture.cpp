#include "host/wayland/desktop_picture.h"

#include "host/imaging/image_buffer.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace host {

namespace {

// The monitors' layout in window pixels, which a desktop picture spans.
QRect layoutOf(const QList<Monitor>& monitors) {
    QRect layout;
    for (const Monitor& m : monitors) {
        layout |= m.logical;
    }
    return layout;
}

// Where a monitor's part lies in a picture of the layout at `scale`.
QRect partOf(const Monitor& m, const QRect& layout, double scale) {
    return QRectF(QPointF(m.logical.topLeft() - layout.topLeft()) * scale,
                  QSizeF(m.logical.size()) * scale)
        .toAlignedRect();
}

} // namespace

bool placeDesktopPicture(const QImage& picture, const QList<Monitor>& monitors, const QRect& area,
                         QImage& into) {
    const QRect layout = layoutOf(monitors);
    if (picture.isNull() || layout.isEmpty()) {
        return false;
    }
    // One scale for the whole picture, the same across and down.
    const double scale = double(picture.width()) / layout.width();
    if (std::abs(picture.height() - layout.height() * scale) > 1) {
        return false;
    }
    prepareImage(into, area.size());
    into.fill(Qt::black);
    QPainter painter(&into);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const Monitor& m : monitors) {
        const QRect part = partOf(m, layout, scale).intersected(picture.rect());
        // Drawn unsmoothed: where the scales agree, one picture pixel is one device pixel.
        painter.drawImage(m.device.translated(-area.topLeft()), picture, part);
    }
    return true;
}

bool desktopPictureFitsAsIs(const QSize& picture, const QList<Monitor>& monitors,
                            const QRect& area) {
    const QRect layout = layoutOf(monitors);
    if (layout.isEmpty() || picture != area.size()) {
        return false;
    }
    const double scale = double(picture.width()) / layout.width();
    return std::all_of(monitors.begin(), monitors.end(), [&](const Monitor& m) {
        return m.device.translated(-area.topLeft()) == partOf(m, layout, scale);
    });
}

} // namespace host
