/*
 * Forwards the beep to QApplication, which sounds the desktop's bell.
 */
#include "host/qt/qt_services.h"

#include <QApplication>

namespace host {

void QtBeeper::beep() {
    QApplication::beep();
}

} // namespace host
