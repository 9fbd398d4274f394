#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

namespace host {
class WindowSystem;
}

// The program's other open windows (Save As, Print, help, support) leave the screen while it
// is frozen, so no part of them lands in the capture, and come back when the capture ends.
class OtherWindows {
public:
    // Hides every shown top-level window but the given ones, and waits until they are gone.
    void hide(const QList<const QWidget*>& keep, host::WindowSystem& windowSystem);
    // Shows again what hide() took away.
    void restore();

private:
    QList<QPointer<QWidget>> hidden_;
};
