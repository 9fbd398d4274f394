#include "host/wayland/wayland_window_system.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QThread>
#include <QWidget>
#include <QWindow>

namespace host {

namespace {

constexpr int kMaxWaitMs = 500;

} // namespace

void WaylandWindowSystem::waitUntilHidden(QWidget* window) {
    QCoreApplication::processEvents();
    QWindow* handle = window != nullptr ? window->windowHandle() : nullptr;
    // Qt tells the window it is no longer exposed once its surface is unmapped.
    const QDeadlineTimer deadline(kMaxWaitMs);
    while (handle != nullptr && handle->isExposed() && !deadline.hasExpired()) {
        QCoreApplication::processEvents();
        QThread::msleep(2);
    }
    // A round trip to the compositor: it has handled the unmapping when it answers.
    QGuiApplication::sync();
}

} // namespace host
