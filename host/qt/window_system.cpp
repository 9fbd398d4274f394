#include "host/qt/qt_services.h"

#include <QCoreApplication>

namespace host {

void QtWindowSystem::waitUntilHidden(QWidget* /*window*/) {
    QCoreApplication::processEvents();
}

} // namespace host
