#include "host/qt/qt_services.h"

#include <QClipboard>
#include <QGuiApplication>

namespace host {

void QtClipboard::clear() {
    QGuiApplication::clipboard()->clear();
}

void QtClipboard::setImage(const QImage& image) {
    QGuiApplication::clipboard()->setImage(image);
}

QImage QtClipboard::image() const {
    return QGuiApplication::clipboard()->image();
}

} // namespace host
