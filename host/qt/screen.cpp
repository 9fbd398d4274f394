/*
 * Describes the monitors and captures an area of the desktop through QScreen. The size and the
 * twips per pixel come from the primary screen alone, so one must exist. grab() places each
 * screen's picture by the device rectangles that monitors() works out.
 */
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
    // At 96 logical dots per inch, a pixel is 1440 / 96 = 15 twips wide.
    return kTwipsPerInch / QGuiApplication::primaryScreen()->logicalDotsPerInchX();
}

double QtScreen::twipsPerPixelY() const {
    return kTwipsPerInch / QGuiApplication::primaryScreen()->logicalDotsPerInchY();
}

QList<Monitor> QtScreen::monitors() const {
    // Qt keeps a monitor's corner in device pixels and divides only its size by the ratio.
    QList<Monitor> all;
    const QScreen* primary = QGuiApplication::primaryScreen();
    for (const QScreen* s : QGuiApplication::screens()) {
        const QRect logical = s->geometry();
        const double ratio = s->devicePixelRatio();
        // A logical 1280 x 720 at ratio 1.5 gives 1920 x 1080.
        const QSize device = (QSizeF(logical.size()) * ratio).toSize();
        all.append(Monitor{QRect(logical.topLeft(), device), logical, ratio, s == primary});
    }
    return all;
}

void QtScreen::grab(const QRect& area, QImage& into) {
    prepareImage(into, area.size());
    into.fill(Qt::black);
    QPainter painter(&into);
    const QList<QScreen*> screens = QGuiApplication::screens();
    const QList<Monitor> all = monitors();
    // monitors() walks screens() in order, so an index means the same screen in both lists.
    for (qsizetype i = 0; i < all.size() && i < screens.size(); ++i) {
        if (!all[i].device.intersects(area)) {
            continue;
        }
        QPixmap shown = screens[i]->grabWindow(0);
        shown.setDevicePixelRatio(1); // drawn pixel for pixel
        painter.drawPixmap(all[i].device.topLeft() - area.topLeft(), shown);
    }
}

} // namespace host
