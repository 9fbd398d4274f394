// How a Wayland screenshot of the whole desktop lands on the monitors.
#include "host/wayland/desktop_picture.h"

#include <gtest/gtest.h>

namespace {

// Every pixel tells where it lies in the picture.
QImage numbered(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Red and green hold x and y modulo 256 and blue packs the two quotients, so no two
            // pixels share a colour while both sides stay under 4096. At (1919, 1079) that gives
            // qRgb(127, 55, 116).
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x / 256) * 16 + y / 256));
        }
    }
    return image;
}

// Builds the device rectangle from the logical one: the corner stays and the size is multiplied,
// so 960 x 540 at ratio 2 becomes 1920 x 1080. The monitor whose corner is (0, 0) counts as
// primary.
host::Monitor monitor(QRect logical, double ratio = 1) {
    const QSize device = (QSizeF(logical.size()) * ratio).toSize();
    return {QRect(logical.topLeft(), device), logical, ratio, logical.topLeft() == QPoint(0, 0)};
}

TEST(DesktopPicture, TwoMonitorsAtScaleOneArePixelForPixelWithBlackWhereNoneIs) {
    const QList<host::Monitor> monitors{monitor({0, 0, 1920, 1080}),
                                        monitor({1920, 0, 1280, 1024})};
    // The picture has colour at (2500, 1050) too, qRgb(196, 26, 148), so black found there can
    // only come from the placing.
    const QImage picture = numbered(3200, 1080);
    QImage into;
    ASSERT_TRUE(host::placeDesktopPicture(picture, monitors, QRect(0, 0, 3200, 1080), into));
    ASSERT_EQ(into.size(), QSize(3200, 1080));
    // Two of these points lie on either side of the seam at x = 1920, and the last is the second
    // monitor's bottom right pixel.
    for (const QPoint p : {QPoint(0, 0), QPoint(1919, 1079), QPoint(1920, 0), QPoint(3199, 1023)}) {
        EXPECT_EQ(into.pixel(p), picture.pixel(p)) << p.x() << "," << p.y();
    }
    // Below the second monitor the portal's picture holds nothing of the desktop.
    EXPECT_EQ(into.pixel(2500, 1050), qRgb(0, 0, 0));
}

TEST(DesktopPicture, APictureAtTwiceTheLayoutFillsMonitorsOfRatioTwo) {
    const QList<host::Monitor> monitors{monitor({0, 0, 960, 540}, 2)};
    const QImage picture = numbered(1920, 1080);
    QImage into;
    ASSERT_TRUE(host::placeDesktopPicture(picture, monitors, QRect(0, 0, 1920, 1080), into));
    EXPECT_EQ(into.pixel(1919, 1079), picture.pixel(1919, 1079));
    // An odd interior pixel differs from its neighbours, so a detour through 960 x 540 would show
    // here.
    EXPECT_EQ(into.pixel(777, 333), picture.pixel(777, 333));
}

TEST(DesktopPicture, APictureOfAnotherDesktopIsRefusedAndChangesNothing) {
    const QList<host::Monitor> monitors{monitor({0, 0, 1920, 1080})};
    // Starts with content of its own, so that a refusal that cleared or resized it would fail the
    // last comparison.
    QImage into = numbered(4, 4);
    const QImage before = into;
    EXPECT_FALSE(
        host::placeDesktopPicture(numbered(1920, 600), monitors, QRect(0, 0, 1920, 1080), into));
    EXPECT_FALSE(host::placeDesktopPicture(QImage(), monitors, QRect(0, 0, 1920, 1080), into));
    EXPECT_EQ(into, before);
}

// The shortcut that reads a picture straight into the desktop's image is taken exactly where
// laying the picture down would leave it as it is, but for black where no monitor is.
TEST(DesktopPicture, APictureFitsAsItIsExactlyWherePlacingItChangesNothing) {
    struct Case {
        const char* what;
        QList<host::Monitor> monitors;
        QSize picture;
        QRect area;
        bool fits;
    };
    // With ratios one and two the picture is 1920 + 640 = 2560 wide, but the area counts device
    // pixels, 1920 + 1280 = 3200, so it cannot fit unchanged.
    const Case cases[] = {
        {"one monitor", {monitor({0, 0, 1920, 1080})}, {1920, 1080}, {0, 0, 1920, 1080}, true},
        {"two monitors side by side",
         {monitor({0, 0, 1920, 1080}), monitor({1920, 0, 1280, 1024})},
         {3200, 1080},
         {0, 0, 3200, 1080},
         true},
        {"a monitor left of the primary one",
         {monitor({-1280, 0, 1280, 1024}), monitor({0, 0, 1920, 1080})},
         {3200, 1080},
         {-1280, 0, 3200, 1080},
         true},
        {"ratio two at its own pixels",
         {monitor({0, 0, 960, 540}, 2)},
         {1920, 1080},
         {0, 0, 1920, 1080},
         true},
        {"ratio two in window pixels",
         {monitor({0, 0, 960, 540}, 2)},
         {960, 540},
         {0, 0, 1920, 1080},
         false},
        {"ratios one and two",
         {monitor({0, 0, 1920, 1080}), monitor({1920, 0, 640, 512}, 2)},
         {2560, 1080},
         {0, 0, 3200, 1080},
         false},
        {"a picture of another size",
         {monitor({0, 0, 1920, 1080})},
         {1920, 1000},
         {0, 0, 1920, 1080},
         false},
    };
    for (const Case& c : cases) {
        const QImage picture = numbered(c.picture.width(), c.picture.height());
        QImage placed;
        const bool fitsTheDesktop = host::placeDesktopPicture(picture, c.monitors, c.area, placed);
        QImage asItIs = picture;
        // Placing blackens the strip below a shorter monitor, so the untouched copy needs the same
        // before the two can be equal.
        host::blackenUnshown(asItIs, c.area, c.monitors);
        // The expected answer is first checked against a real placement; a refused picture counts
        // as not fitting.
        EXPECT_EQ(fitsTheDesktop && placed == asItIs, c.fits) << c.what;
        // The shortcut must reach the same answer from the picture's size alone, without its
        // pixels.
        EXPECT_EQ(host::desktopPictureFitsAsIs(c.picture, c.monitors, c.area), c.fits) << c.what;
    }
}

} // namespace
