#pragma once

#include <QString>

class QWidget;

namespace host {
class MessageBox;
}

namespace startup {

// The display the program was given, and the one Qt took.
struct DisplayChoice {
    bool waylandDisplaySet = false; // WAYLAND_DISPLAY names a Wayland desktop
    QString platformName;           // the Qt platform that runs: "xcb", "wayland", "offscreen"
    QString requestedPlatforms;     // QT_QPA_PLATFORM as Qt read it

    // This process's choice; call it once the QGuiApplication exists.
    static DisplayChoice ofThisProcess();
};

// Why a program on a Wayland desktop runs on X11 (through XWayland), where it can only see
// the other X11 programs.
enum class XWaylandReason {
    None,                 // not on X11, or not on a Wayland desktop
    WaylandPluginMissing, // Wayland was allowed, and Qt fell back to X11
    X11Requested,         // QT_QPA_PLATFORM asks for X11 first
};

XWaylandReason xwaylandReason(const DisplayChoice& choice);

// What to tell the user, and how to change it; empty for XWaylandReason::None.
QString xwaylandAdvice(XWaylandReason reason);

// Says the advice, when there is one, on the standard error and in a message box over `parent`.
// Returns whether it said anything.
bool giveXWaylandAdvice(const DisplayChoice& choice, host::MessageBox& messages, QWidget* parent);

} // namespace startup
