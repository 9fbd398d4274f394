/*
 * Converts twips to pixels by dividing by the screen's twips per pixel, separately for each axis,
 * and builds the interface font.
 */
#include "host/ui/twips.h"

#include "host/runtime/numbers.h"
#include "host/screen.h"

#include <QFont>
#include <QFontDatabase>
#include <QWidget>

namespace host {

QRect pixelsFromTwips(double left, double top, double width, double height, const Screen& screen) {
    const double tx = screen.twipsPerPixelX();
    const double ty = screen.twipsPerPixelY();
    // Position and size are converted independently: at 15 twips per pixel, a left of 300 and a
    // width of 1500 give 20 and 100.
    return {toInt32(left / tx), toInt32(top / ty), toInt32(width / tx), toInt32(height / ty)};
}

void placeTwips(QWidget* control, double left, double top, double width, double height,
                const Screen& screen) {
    control->setGeometry(pixelsFromTwips(left, top, width, height, screen));
}

QFont uiFont(double points, bool bold) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

} // namespace host
