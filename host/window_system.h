#pragma once

#include <QList>
#include <QPoint>

class QAction;
class QImage;
class QWidget;

namespace host {

// What the window system does with our windows beyond Qt's own reach.
class WindowSystem {
public:
    virtual ~WindowSystem() = default;

    // Returns once a window just hidden is off the screen, frame included (the window manager
    // takes its frame away on its own time), or after a short while at most.
    virtual void waitUntilHidden(QWidget* window) = 0;

    // Minimises the window. Called when a message about it has just closed.
    virtual void minimise(QWidget* window);

    // Whether a window may stay on the screen for a while after it was hidden and
    // waitUntilHidden() returned: a compositor that fades closing windows out keeps showing
    // them, in its pictures too, until its effect is over. The program's windows then leave
    // the screen when a capture is armed, and the time before the screen is read gives the
    // compositor that while.
    virtual bool hiddenWindowsLinger() const { return false; }

    // Whether the program places its top-level windows itself. Where the compositor places
    // them (Wayland), a window can neither stand at a chosen point nor leave the screen: a
    // window over the desktop is one full-screen window per monitor instead.
    virtual bool canPlaceWindows() const { return true; }

    // While the program's windows are out of sight, the shortcut keys of these actions trigger
    // them whichever window has the focus. Returns false, holding none, where the keys cannot
    // all be had: another program holds one, or the window system offers no such hold (as
    // here: Qt alone, Wayland).
    virtual bool holdKeysWhileAway(const QList<QAction*>& /*actions*/) { return false; }
    // Gives the keys held above back; nothing when none are held.
    virtual void releaseHeldKeys() {}

    // Whether the program may move the pointer. Where it may not (Wayland: no client moves
    // the pointer; Qt alone: nothing tells where a device pixel lies), a window that moves a
    // pointer from the keyboard draws a pointer of its own instead.
    virtual bool canMovePointer() const { return false; }
    // Moves the pointer to a point of the desktop, device pixels: exactly there, where window
    // pixels at a scale above 1 could not name every device pixel. Nothing where the program
    // may not move it.
    virtual void movePointer(QPoint /*devicePixel*/) {}

    // From the window's next map on, the window system itself shows `picture` in it, pixel for
    // pixel from the window's corner, wherever the window is uncovered: the picture is on the
    // screen as soon as the window is, and the program draws only what lies over it. The
    // picture's pixels must stay as they are until detachPicture(). False where the window
    // system cannot (as here: the program draws the whole window, the picture included).
    virtual bool attachPicture(QWidget* /*window*/, const QImage& /*picture*/) { return false; }
    // The window shows no picture of its own any more; nothing when it showed none.
    virtual void detachPicture(QWidget* /*window*/) {}
    // attachPicture(), and the window on the screen at once, above every other, with those of
    // its children that have windows of their own and are not hidden: the window system draws
    // their pictures as it maps them, so the whole window is on the screen when this returns,
    // before Qt's own show, which must follow. False where the picture could not be attached:
    // the window may be on the screen then, for the program to draw all of it.
    virtual bool putOnScreenWith(QWidget* /*window*/, const QImage& /*picture*/) { return false; }
};

} // namespace host
