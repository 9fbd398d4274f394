/*
 * Handles Qt's pending events once, without waiting for new ones.
 */
#include "host/window_system.h"

#include <QCoreApplication>

namespace host {

void QtWindowSystem::waitUntilHidden(QWidget* /*window*/) {
    QCoreApplication::processEvents();
}

} // namespace host
