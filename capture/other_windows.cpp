/*
 * Works in three calls, in order: noteShown() lists the visible top-level windows, clearScreen()
 * hides them, restore() shows those it hid.
 */
#include "capture/other_windows.h"

#include "host/window_system.h"

#include <QApplication>

namespace capture {

void OtherWindows::noteShown(const QWidget* keep) {
    shown_.clear();
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window != keep) {
            shown_.append(window);
        }
    }
}

void OtherWindows::clearScreen(host::WindowSystem& windowSystem) {
    for (const QPointer<QWidget>& window : std::as_const(shown_)) {
        // A window that has already hidden itself stays out of hidden_, so restore() won't reopen
        // it.
        if (window && window->isVisible()) {
            window->hide();
            hidden_.append(window);
        }
    }
    for (const QPointer<QWidget>& window : std::as_const(shown_)) {
        windowSystem.waitUntilHidden(window);
    }
    shown_.clear();
}

void OtherWindows::restore() {
    for (const QPointer<QWidget>& window : std::as_const(hidden_)) {
        // Null once the window has been destroyed while hidden.
        if (window) {
            window->show();
        }
    }
    hidden_.clear();
}

} // namespace capture
