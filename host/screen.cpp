#include "host/screen.h"

#include <QGuiApplication>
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

} // namespace host
