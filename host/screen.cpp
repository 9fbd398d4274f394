#include "host/screen.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

namespace host {

namespace {
constexpr double kTwipsPerInch = 1440.0;
}

QSize QtScreen::sizePixels() const {
    return QGuiApplication::primaryScreen()->geometry().size();
}

double QtScreen::twipsPerPixelX() const {
    return kTwipsPerInch / QGuiApplication::primaryScreen()->logicalDotsPerInchX();
}

double QtScreen::twipsPerPixelY() const {
    return kTwipsPerInch / QGuiApplication::primaryScreen()->logicalDotsPerInchY();
}

QImage QtScreen::grab(const QRect& area) {
    QImage image(area.size(), QImage::Format_RGB32);
    const QRect onScreen = area.intersected(QRect(QPoint(0, 0), sizePixels()));
    if (onScreen == area) {
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    image.fill(Qt::black);
    if (!onScreen.isEmpty()) {
        const QPixmap part = QGuiApplication::primaryScreen()->grabWindow(
            0, onScreen.x(), onScreen.y(), onScreen.width(), onScreen.height());
        QPainter(&image).drawPixmap(onScreen.topLeft() - area.topLeft(), part);
    }
    return image;
}

} // namespace host
