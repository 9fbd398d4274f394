/*
 * Turns a key into a press and a release, queued for the focused widget or else the active window;
 * with neither, the key is dropped.
 */
#include "host/qt/qt_services.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace host {

void QtKeySender::sendKey(Qt::Key key) {
    QWidget* target = QApplication::focusWidget();
    if (target == nullptr) {
        target = QApplication::activeWindow();
    }
    if (target == nullptr) {
        return;
    }
    // The event queue takes ownership of both events.
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
}

} // namespace host
