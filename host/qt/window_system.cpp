/*
 * Minimises through QWidget, and waits for hiding by running the pending events once.
 */
#include "host/qt/qt_services.h"

#include <QCoreApplication>
#include <QWidget>

namespace host {

void WindowSystem::minimise(QWidget* window) {
    window->showMinimized();
}

void QtWindowSystem::waitUntilHidden(QWidget* /*window*/) {
    QCoreApplication::processEvents();
}

} // namespace host
