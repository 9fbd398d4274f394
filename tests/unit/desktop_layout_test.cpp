// Where windows stand and what a freeze reads on desktops of one or several monitors, at
// scale 1 and above.
#include "app/hide_show.h"
#include "host/screen.h"

#include <gtest/gtest.h>

namespace {

// A desktop of the given monitors, 15 twips to the window pixel.
class LayoutScreen : public host::Screen {
public:
    explicit LayoutScreen(QList<host::Monitor> monitors)
        : monitors_(std::move(monitors)) {}

    QSize sizePixels() const override {
        for (const host::Monitor& m : monitors_) {
            if (m.primary) {
                return m.logical.size();
            }
        }
        return {1024, 768};
    }
    double twipsPerPixelX() const override { return 15; }
    double twipsPerPixelY() const override { return 15; }
    QList<host::Monitor> monitors() const override {
        return monitors_.isEmpty() ? host::Screen::monitors() : monitors_;
    }
    void grab(const QRect& /*area*/, QImage& /*into*/) override {}

private:
    QList<host::Monitor> monitors_;
};

host::Monitor monitor(QRect device, double ratio, bool primary) {
    // The window system keeps a monitor's corner and divides its size by the ratio.
    const QRect logical(device.topLeft(), (QSizeF(device.size()) / ratio).toSize());
    return {device, logical, ratio, primary};
}

struct LayoutCase {
    const char* name;
    QList<host::Monitor> monitors;
    QRect desktop;
    QPoint origin;
    int leftTwips;
    int rightTwips;
};

TEST(DesktopLayout, OriginEdgesAndDesktopOfEachLayout) {
    const LayoutCase cases[] = {
        {"one screen", {}, {0, 0, 1024, 768}, {0, 0}, 0, 15360},
        {"two side by side",
         {monitor({0, 0, 1920, 1080}, 1, true), monitor({1920, 0, 1280, 1024}, 1, false)},
         {0, 0, 3200, 1080},
         {0, 0},
         0,
         48000},
        {"primary on the right",
         {monitor({0, 0, 1280, 1024}, 1, false), monitor({1280, 0, 1920, 1080}, 1, true)},
         {0, 0, 3200, 1080},
         {1280, 0},
         -19200,
         28800},
        // Window pixels beyond a scaled monitor's logical edge still land on the next one.
        {"two at scale 2",
         {monitor({0, 0, 1920, 1080}, 2, true), monitor({1920, 0, 1280, 1024}, 2, false)},
         {0, 0, 3200, 1080},
         {0, 0},
         0,
         48000},
    };
    for (const LayoutCase& c : cases) {
        const LayoutScreen screen(c.monitors);
        EXPECT_EQ(screen.desktopPixels(), c.desktop) << c.name;
        EXPECT_EQ(screen.originPixels(), c.origin) << c.name;
        EXPECT_EQ(screen.desktopLeftTwips(), c.leftTwips) << c.name;
        EXPECT_EQ(screen.desktopRightTwips(), c.rightTwips) << c.name;
    }
}

TEST(DesktopLayout, PixelsNoMonitorShowsAreBlack) {
    const QList<host::Monitor> monitors{monitor({0, 0, 20, 20}, 1, true),
                                        monitor({20, 0, 20, 10}, 1, false)};
    // The picture shows the desktop from (10, 5): the corner below the smaller monitor is
    // (20, 10) to (40, 20) of the desktop.
    const QRect area(10, 5, 30, 15);
    QImage picture(area.size(), QImage::Format_RGB32);
    picture.fill(Qt::white);
    host::blackenUnshown(picture, area, monitors);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const bool unshown = x + area.x() >= 20 && y + area.y() >= 10;
            EXPECT_EQ(picture.pixel(x, y), unshown ? qRgb(0, 0, 0) : qRgb(255, 255, 255))
                << x << "," << y;
        }
    }
}

TEST(DesktopLayout, ParkingLeavesEveryMonitorOnTheLeft) {
    // A monitor of 19200 twips left of the primary one: the main window goes beyond it.
    const HideShowStep away = hideShowStep(0, 4680, -19200);
    EXPECT_EQ(away.newLeft, -19200 - 4680 - 360);
    EXPECT_TRUE(away.showMessage);
    const HideShowStep back = hideShowStep(away.newLeft, 4680, -19200);
    EXPECT_EQ(back.newLeft, 0);
    EXPECT_FALSE(back.showMessage);
    // Beside the primary monitor but still on the left one: it counts as shown.
    EXPECT_EQ(hideShowStep(-5040, 4680, -19200).newLeft, -19200 - 4680 - 360);
}

} // namespace
