#include "capture/other_windows.h"

#include "host/window_system.h"

#include <QApplication>

void OtherWindows::hide(const QList<const QWidget*>& keep, host::WindowSystem& windowSystem) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && !keep.contains(window)) {
            window->hide();
            hidden_.append(window);
        }
    }
    for (const QPointer<QWidget>& window : std::as_const(hidden_)) {
        windowSystem.waitUntilHidden(window);
    }
}

void OtherWindows::restore() {
    for (const QPointer<QWidget>& window : std::as_const(hidden_)) {
        if (window) {
            window->show();
        }
    }
    hidden_.clear();
}
