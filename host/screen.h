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

    // The screen's pixels in the given area (screen pixels); parts of the area beyond the
    // screen are black.
    virtual QImage grab(const QRect& area) = 0;

    double widthTwips() const { return sizePixels().width() * twipsPerPixelX(); }
    double heightTwips() const { return sizePixels().height() * twipsPerPixelY(); }
};

// The primary screen as Qt reports it.
class QtScreen : public Screen {
public:
    QSize sizePixels() const override;
    double twipsPerPixelX() const override;
    double twipsPerPixelY() const override;
    QImage grab(const QRect& area) override;
};

} // namespace host
