#include "host/wayland/later_screen.h"

#include <QEventLoop>

namespace host {

void LaterScreen::grab(const QRect& area, QImage& into) {
    QEventLoop loop;
    bool answered = false;
    grabThen(area, into, [&](const QString& /*failure*/) {
        answered = true;
        loop.quit();
    });
    // A read may be answered before grabThen() returns.
    if (!answered) {
        loop.exec();
    }
}

} // namespace host
