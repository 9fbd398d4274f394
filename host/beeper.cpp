/*
 * Passes the beep on to Qt's application-wide one.
 */
#include "host/beeper.h"

#include <QApplication>

namespace host {

void QtBeeper::beep() {
    QApplication::beep();
}

} // namespace host
