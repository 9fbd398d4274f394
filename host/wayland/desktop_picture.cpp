#include "host/wayland/desktop_picture.h"

#include "host/imaging/image_buffer.h"

#include <QPainter>

#include <cmath>

namespace host {

bool placeDesktopPicture(const QImage& picture, const QList<Monitor>& monitors, const QRect& area,
                         QImage& into) {
    QRect layout;
    for (const Monitor& m : monitors) {
        layout |= m.logical;
    }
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
        const QRect part = QRectF(QPointF(m.logical.topLeft() - layout.topLeft()) * scale,
                                  QSizeF(m.logical.size()) * scale)
                               .toAlignedRect()
                               .intersected(picture.rect());
        // Drawn unsmoothed: where the scales agree, one picture pixel is one device pixel.
        painter.drawImage(m.device.translated(-area.topLeft()), picture, part);
    }
    return true;
}

} // namespace host
