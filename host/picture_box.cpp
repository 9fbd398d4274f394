/*
 * Sizes a hidden widget in twips and keeps its own copy of part of an image, replaced whole by
 * each copy.
 */
#include "host/picture_box.h"

#include "host/numbers.h"
#include "host/screen.h"

#include <QPainter>

namespace host {

PictureBox::PictureBox(const Screen& screen, QWidget* parent)
    : QWidget(parent)
    , screen_(screen) {
    hide();
}

void PictureBox::setWidth(double twips) {
    resize(toInt32(twips / screen_.twipsPerPixelX()), height());
}

void PictureBox::setHeight(double twips) {
    resize(width(), toInt32(twips / screen_.twipsPerPixelY()));
}

void PictureBox::copyFrom(const QImage& source, const QRect& area) {
    if (source.rect().contains(area)) {
        image_ = source.copy(area); // copy() keeps the format and is a plain memcpy per row
        return;
    }
    // With an area that starts at x = -10, the first 10 columns get no source pixels and stay
    // black.
    image_ = QImage(area.size(), QImage::Format_RGB32);
    image_.fill(Qt::black);
    QPainter(&image_).drawImage(QPoint(0, 0), source, area);
}

} // namespace host
