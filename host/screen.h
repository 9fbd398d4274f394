#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

namespace host {

// The screen the program works on. Positions and sizes elsewhere are in twips (1440 to the
// inch); this is where pixels and twips meet.
class Screen {
public:
    virtual ~Screen() = default;

    virtual QSize sizePixels() const = 0;
    // 1440 / the screen's logical dots per inch (15 at 96 DPI).
    virtual double twipsPerPixelX() const = 0;
    virtual double twipsPerPixelY() const = 0;

    // Reads the screen's pixels in the given area (screen pixels) into `into`, as 32-bit RGB;
    // parts of the area beyond the screen are black. An image that already has the area's size
    // is written in place, so a buffer prepared early costs no allocation later.
    virtual void grab(const QRect& area, QImage& into) = 0;

    double widthTwips() const { return sizePixels().width() * twipsPerPixelX(); }
    double heightTwips() const { return sizePixels().height() * twipsPerPixelY(); }
};

} // namespace host
