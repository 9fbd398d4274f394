#include "host/wayland/wayland_window_system.h"

#include "host/runtime/log.h"
#include "host/wayland/wayland_connection.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QThread>
#include <QWidget>
#include <QWindow>

namespace host {

namespace {

// How long the keyboard may take to come back from a closed message.
constexpr int kKeyboardBackMs = 1000;

// A window of ours on the screen has the keyboard (the closed message no longer has it).
bool keyboardBack() {
    const QWindow* focused = QGuiApplication::focusWindow();
    return focused != nullptr && focused->isVisible();
}

// Lets Qt send what it has queued and handle what the compositor answers.
void settle() {
    QCoreApplication::processEvents();
    roundTripWithCompositor();
    QCoreApplication::processEvents();
}

} // namespace

void WaylandWindowSystem::waitUntilHidden(QWidget* /*window*/) {
    // Qt unmaps a hidden window's surface at once, with requests that may still wait in its
    // buffer. The round trip sends them and returns once the compositor has handled them: a
    // frame it draws, or a picture it takes, from then on has no part of the window.
    QCoreApplication::processEvents();
    roundTripWithCompositor();
}

void WaylandWindowSystem::minimise(QWidget* window) {
    // The compositor hands the keyboard back to a window of ours as the message closes (GNOME
    // to this one, KDE to the last one that had it), and Qt then asks to activate that window;
    // an activation of this one un-minimises it, so both go first.
    const QDeadlineTimer deadline(kKeyboardBackMs);
    settle();
    while (!keyboardBack() && !deadline.hasExpired()) {
        QThread::msleep(5);
        settle();
    }
    // Qt's activation: a token asked for, granted, then used.
    settle();
    settle();
    qCDebug(lcSkrimo, "minimising; the keyboard %s",
            keyboardBack() ? "is back" : "did not come back");
    window->showMinimized();
    roundTripWithCompositor();
}

} // namespace host
