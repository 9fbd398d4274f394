// Captures at scale factors above 1, on one 1920x1080 screen that shows the coordinate
// pattern: the program's windows grow with the scale, its captures stay in device pixels.
#include "tests/e2e/support/captions.h"
#include "tests/e2e/support/capture_driver.h"
#include "tests/e2e/support/x_session.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace e2e {
namespace {

constexpr Rect kScreen{0, 0, 1920, 1080};
// The main window's outer size at 96 DPI, pixels.
constexpr Size kMainWindowAt96{312, 184};

struct ScaleCase {
    const char* name;
    double scale;
    // The DPI given to the X resources before the program starts ("" for none).
    const char* xftDpi;
    EnvChanges environment;
};

const ScaleCase kScaleCases[] = {
    {"XftDpi144", 1.5, "144", {}},
    {"XftDpi192", 2, "192", {}},
    {"QtScaleFactor", 1.5, "", {{"QT_SCALE_FACTOR", "1.5"}}},
    {"QtScreenScaleFactors", 2, "", {{"QT_SCREEN_SCALE_FACTORS", "2"}}},
};

class ScaledCapture : public testing::TestWithParam<ScaleCase> {
protected:
    void SetUp() override {
        session.paintPattern();
        if (*GetParam().xftDpi != '\0') {
            const std::string merge =
                std::string("echo 'Xft.dpi: ") + GetParam().xftDpi + "' | xrdb -merge";
            ASSERT_EQ(session.run({"sh", "-c", merge}).exitCode, 0);
        }
        app = &session.startSkrimo({.environment = GetParam().environment});
        // At the corner; a fractional scale may round the frame's place by a pixel.
        const auto atCorner = [&] {
            const Rect f = session.frame(app->mainWindow());
            return f.x >= 0 && f.x <= 1 && f.y >= 0 && f.y <= 1;
        };
        ASSERT_TRUE(waitUntil(atCorner, 3s)) << session.frame(app->mainWindow());
        session.activate(app->mainWindow());
        driver = std::make_unique<CaptureDriver>(session, *app, GetParam().scale);
    }

    // A section capture from a fresh freeze; the clipboard's picture once it has `size`.
    std::filesystem::path section(Point from, Point to, const std::vector<std::string>& keys,
                                  Size size, const std::string& name) {
        session.activate(app->mainWindow());
        session.key("F8");
        EXPECT_TRUE(driver->waitForCover(kScreen));
        driver->drag(from, to, keys);
        const auto png = driver->clipboardOfSize(size, name);
        EXPECT_TRUE(app->waitForViewerActive());
        return png;
    }

    XSession session{{.width = kScreen.width, .height = kScreen.height}};
    SkrimoApp* app = nullptr;
    std::unique_ptr<CaptureDriver> driver;
};

TEST_P(ScaledCapture, WholeScreenIsTheScreenPixelForPixel) {
    session.key("F9");
    const auto clip = driver->clipboardOfSize({kScreen.width, kScreen.height});
    EXPECT_EQ(readImage(clip).pixelsMatchingPattern({0, 0}), 1920LL * 1080);
}

TEST_P(ScaledCapture, SectionAndArrowKeyCountDevicePixels) {
    // The same rule as at scale 1: the inside of the outline, read-out included.
    const auto plain = section({600, 300}, {900, 500}, {}, {298, 198}, "plain.png");
    EXPECT_EQ(readImage(plain).pixelsMatchingPattern({601, 301}), 298 * 198);
    // One Left arrow: the corner one device pixel further left.
    const auto tuned = section({600, 300}, {900, 500}, {"Left"}, {299, 198}, "tuned.png");
    EXPECT_EQ(readImage(tuned).pixelsMatchingPattern({600, 301}), 299 * 198);
}

// The same section marked with the keyboard alone: the pointer moves in device pixels. The
// pointer starts where window pixels name a device pixel exactly at 1.5 and 2.
TEST_P(ScaledCapture, KeyboardSectionEqualsTheMouseDrag) {
    const auto byMouse = section({600, 300}, {900, 500}, {}, {298, 198}, "mouse.png");
    ASSERT_TRUE(driver->wholeScreenBetween({kScreen.width, kScreen.height}));
    session.activate(app->mainWindow());
    session.key("F8");
    ASSERT_TRUE(driver->waitForCover(kScreen));
    driver->keyboardDrag({{612, 300},
                          {{"shift+Left"}, {"Left", 2}},
                          "Return",
                          {{"shift+Right", 30}, {"Down", 200}},
                          "Return"});
    const auto byKeys = driver->clipboardOfSize({298, 198}, "keys.png");
    EXPECT_EQ(differingPixels(byMouse, byKeys), 0);
}

// The viewer shows the capture one pixel to each device pixel, within the screen.
TEST_P(ScaledCapture, TheViewerShowsTheCaptureUnscaledWithinTheScreen) {
    session.key("F9");
    driver->clipboardOfSize({kScreen.width, kScreen.height});
    const auto viewer = app->waitForViewerActive();
    ASSERT_TRUE(viewer);
    // At a fractional scale the window manager's frame, scaled in parts, may round to one
    // device pixel more than the window pixels asked for.
    const double scale = GetParam().scale;
    const int rounding = scale == std::floor(scale) ? 0 : 1;
    const auto withinScreen = [&] {
        const Rect f = session.frame(*viewer);
        return f.x >= 0 && f.y >= 0 && f.x + f.width <= kScreen.width + rounding &&
               f.y + f.height <= kScreen.height + rounding;
    };
    EXPECT_TRUE(waitUntil(withinScreen, 3s)) << session.frame(*viewer);
    const Rect client = *session.windows().geometry(*viewer);
    const Rect corner{client.x, client.y, 200, 200};
    EXPECT_TRUE(waitUntil(
        [&] {
            return readImage(session.screenshot("viewer.png"), corner)
                       .pixelsMatchingPattern({0, 0}) == 200 * 200;
        },
        3s));
}

TEST_P(ScaledCapture, MainWindowGrowsWithTheScale) {
    const double scale = GetParam().scale;
    const auto grown = [&] {
        const Rect f = session.frame(app->mainWindow());
        return std::abs(f.width - kMainWindowAt96.width * scale) <= 2 &&
               std::abs(f.height - kMainWindowAt96.height * scale) <= 2;
    };
    EXPECT_TRUE(waitUntil(grown, 3s)) << session.frame(app->mainWindow());
}

TEST_P(ScaledCapture, MainWindowShowsEveryCaptionWhole) {
    const Rect f = session.frame(app->mainWindow());
    const Image window = readImage(session.screenshot("main-window.png"), f);
    const CaptionFont menuFont{}, boldFont{"8.25", true};
    const std::pair<const char*, CaptionFont> captions[] = {
        {"&File", menuFont},
        {"&Capture", menuFont},
        {"&View", menuFont},
        {"&Help", menuFont},
        {"Capture Screen &Section", boldFont},
        {"Capture &Whole Screen", boldFont},
        {"Delayed Action:", boldFont},
    };
    for (const auto& [caption, font] : captions) {
        EXPECT_TRUE(findWhole(window, drawCaption(session, caption, font, GetParam().environment)))
            << caption << " is cut or missing";
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, ScaledCapture, testing::ValuesIn(kScaleCases),
                         [](const testing::TestParamInfo<ScaleCase>& param) {
                             return std::string(param.param.name);
                         });

} // namespace
} // namespace e2e
