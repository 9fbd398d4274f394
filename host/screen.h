#pragma once

#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>

namespace host {

// One monitor of the desktop.
struct Monitor {
    QRect device;  // the pixels it shows, in the desktop's device pixels
    QRect logical; // the same area where windows are placed, in window pixels
    double devicePixelRatio = 1;
    bool primary = false;
};

// The screen the program works on: its monitors, and where pixels and twips meet.
//
// Two kinds of pixel meet here. Device pixels are the monitors' own: every capture (the
// frozen image, the selection, its read-out and every copy) counts in them, over the whole
// desktop. Window pixels are the ones windows are placed and sized in; the window system
// scales them by each monitor's device pixel ratio. Twips per pixel is 1440 / the window
// pixels' dots per inch (15 at 96), so windows sized in twips keep their design size in window
// pixels, and the scaling makes them as many device pixels as the real DPI asks: at 144 DPI
// (ratio 1.5) a window of 4680 twips is 312 window pixels and 468 device pixels, 10 twips to
// the device pixel, drawn at the monitor's resolution and so sharp.
class Screen {
public:
    virtual ~Screen() = default;

    // The primary monitor in window pixels: windows are placed on it.
    virtual QSize sizePixels() const = 0;
    // 1440 / the window pixels' dots per inch (15 at 96 DPI).
    virtual double twipsPerPixelX() const = 0;
    virtual double twipsPerPixelY() const = 0;

    // Every monitor, the primary one included. A screen that knows of no monitors is one
    // monitor of sizePixels() at ratio 1.
    virtual QList<Monitor> monitors() const;
    // The rectangle that holds every monitor, device pixels: what a freeze reads.
    virtual QRect desktopPixels() const;

    // Reads the desktop's pixels in the given area (device pixels) into `into`, as 32-bit RGB;
    // parts of the area that no monitor shows are black. An image that already has the area's
    // size is written in place, so a buffer prepared early costs no allocation later. A read
    // never changes another picture: `into` may have been handed on, shared, as a capture.
    virtual void grab(const QRect& area, QImage& into) = 0;
    // Reads as grab() does, then calls `done` with an empty text, or with the reason why the
    // screen could not be read (`into` is then as it was, or, where the pixels come straight
    // into its own memory, holds the part that came). A screen that reads at once calls
    // `done` before returning; one that asks another program for the picture calls it later,
    // from the event loop. `into` must outlive the read.
    using GrabDone = std::function<void(const QString& failure)>;
    virtual void grabThen(const QRect& area, QImage& into, GrabDone done);
    // Whether the desktop lets the program read the screen, or asks its user first. A desktop
    // that asks does so in the middle of the first read, while the program's windows are away.
    enum class Permission { Given, Unasked, Refused };
    virtual Permission permission() { return Permission::Given; }
    // Has the desktop ask its user now, before anything is hidden; `done` follows with an
    // empty text once the screen may be read, or why it may not.
    virtual void askPermission(GrabDone done) { done(QString()); }

    // Makes the next read of `area` into `into` as quick as later ones: whatever memory the
    // read lands in exists and has been touched. Here that is the image itself; memory that a
    // capture took along is left to it and new memory made.
    virtual void prepare(const QRect& area, QImage& into);

    // The primary monitor, in twips.
    double widthTwips() const { return sizePixels().width() * twipsPerPixelX(); }
    double heightTwips() const { return sizePixels().height() * twipsPerPixelY(); }

    // Window positions in twips count from the primary monitor's corner; this is that corner
    // in the window system's pixels.
    QPoint originPixels() const;
    // Left positions, twips from the primary monitor's corner, beyond which no monitor shows
    // a window: a window that stands right of desktopRightTwips(), or whose right edge stands
    // left of desktopLeftTwips(), is off the whole desktop.
    int desktopLeftTwips() const;
    int desktopRightTwips() const;
};

// Blackens the parts of `image`, which shows `area` of the desktop, that no monitor shows.
void blackenUnshown(QImage& image, const QRect& area, const QList<Monitor>& monitors);

} // namespace host
