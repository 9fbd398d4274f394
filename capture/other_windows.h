#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

namespace host {
class WindowSystem;
}

namespace capture {

// The program's windows leave the screen while it is frozen, so no part of them lands in the
// capture. Some leave on their own (the main window, the viewer); the others (Save As, Print,
// help, support) are hidden here and come back when the capture ends.
class OtherWindows {
public:
    // Notes the windows on the screen now, but `keep`.
    void noteShown(const QWidget* keep);
    // Hides the noted windows that are still shown, then waits until every noted window is off
    // the screen, frame included.
    void clearScreen(host::WindowSystem& windowSystem);
    // Shows again what clearScreen() hid.
    void restore();

private:
    QList<QPointer<QWidget>> shown_;
    QList<QPointer<QWidget>> hidden_;
};

} // namespace capture
