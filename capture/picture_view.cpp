#include "capture/picture_view.h"

#include "host/imaging/image_buffer.h"
#include "host/runtime/log.h"
#include "host/ui/screen_reader.h"

#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace capture {

namespace {

QString pictureName(const QImage& picture) {
    return QStringLiteral("Captured picture, %1 by %2 pixels")
        .arg(picture.width())
        .arg(picture.height());
}

} // namespace

PictureView::PictureView(QWidget* parent)
    : QWidget(parent) {
    host::setAccessibleRole(this, QAccessible::Graphic); // a plain widget reads as a filler
    setObjectName(QStringLiteral("pictureView"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(pictureName(picture_));
    setAccessibleDescription(pictureName(picture_));
}

void PictureView::setPicture(QImage picture) {
    if (picture.cacheKey() == picture_.cacheKey()) {
        return; // the picture on show: a repaint would change no pixel
    }
    host::releaseInBackground(picture_);
    picture_ = std::move(picture);
    setAccessibleName(pictureName(picture_));
    setAccessibleDescription(pictureName(picture_));
    fitToRatio();
    update();
}

void PictureView::fitToRatio() {
    const double ratio = devicePixelRatioF();
    setMinimumSize(int(std::ceil(picture_.width() / ratio)),
                   int(std::ceil(picture_.height() / ratio)));
}

void PictureView::paintEvent(QPaintEvent* event) {
    // Drawn in device pixels: the picture neither zoomed nor smoothed. Each pixel is written
    // once: the picture where it lies, the background elsewhere.
    QPainter p(this);
    const double ratio = devicePixelRatioF();
    p.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
    QRegion device;
    for (const QRect& area : event->region()) {
        device +=
            QRectF(QPointF(area.topLeft()) * ratio, QSizeF(area.size()) * ratio).toAlignedRect();
    }
    for (const QRect& area : device.intersected(picture_.rect())) {
        p.drawImage(area.topLeft(), picture_, area);
    }
    for (const QRect& area : device.subtracted(QRegion(picture_.rect()))) {
        p.fillRect(area, palette().color(QPalette::Base));
    }
    qCDebug(lcTrace, "viewer painted");
}

} // namespace capture
