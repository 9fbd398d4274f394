/*
 * Paints the icon in code, each step over the one before, so the red outline ends on top.
 */
#include "app/app_icon.h"

#include <QPainter>

QImage skrimoIconImage() {
    QImage icon(32, 32, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);

    const QRect cyanSquare(2, 2, 19, 19);
    const QRect redSquare(11, 11, 19, 19);
    QPainter p(&icon);
    p.fillRect(cyanSquare, QColor(0, 255, 255));
    p.fillRect(cyanSquare.intersected(redSquare), QColor(192, 192, 192));
    p.setPen(QColor(0, 0, 255));
    // An outline reaches one pixel past its rectangle's size; shrunk by one, it covers pixels 2 to
    // 20, the filled square's own edge.
    p.drawRect(cyanSquare.adjusted(0, 0, -1, -1));
    p.setPen(QColor(255, 0, 0));
    p.drawRect(redSquare.adjusted(0, 0, -1, -1));
    return icon;
}
