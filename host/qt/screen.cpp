#include "host/imaging/image_buffer.h"
#include "host/qt/qt_services.h"
#include "host/runtime/units.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

namespace host {

QSize QtScreen::sizePixels() const {
    return QGuiApplication::primaryScreen()->geometry().size();
}

double QtScreen::twipsPerPixelX() const {
    return kTwipsPerInch / QGuiApplication::primaryScreen()->logicalDotsPerInchX();
}

double QtScreen::twipsPerPixelY() const {
    return kTwipsPerInch / QGuiApplication::primaryScreen()->logicalDotsPerInchY();
}

void QtScreen::grab(const QRect& area, QImage& into) {
    prepareImage(into, area.size());
    into.fill(Qt::black);
    const QRect onScreen = area.intersected(QRect(QPoint(0, 0), sizePixels()));
    if (!onScreen.isEmpty()) {
        const QPixmap part = QGuiApplication::primaryScreen()->grabWindow(
            0, onScreen.x(), onScreen.y(), onScreen.width(), onScreen.height());
        QPainter(&into).drawPixmap(onScreen.topLeft() - area.topLeft(), part);
    }
}

} // namespace host
