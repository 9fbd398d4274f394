#include "host/ui/caption_fit.h"

#include <QWidget>

#include <algorithm>

namespace host {

namespace {

// Room kept between a control and the edge of the frame or group that holds it, pixels.
constexpr int kFrameMargin = 6;

} // namespace

void widenToCaptions(const QList<QWidget*>& controls) {
    int needed = 0;
    for (const QWidget* control : controls) {
        needed = std::max(needed, control->sizeHint().width());
    }
    for (QWidget* control : controls) {
        if (control->width() >= needed) {
            continue;
        }
        control->resize(needed, control->height());
        QWidget* holder = control->parentWidget();
        if (holder != nullptr && !holder->isWindow()) {
            holder->resize(
                std::max(holder->width(), control->geometry().right() + 1 + kFrameMargin),
                holder->height());
        }
    }
}

} // namespace host
