// Captures on a desktop of two monitors side by side, 1920x1080 (primary) and 1280x1024, that
// shows the coordinate pattern: the whole desktop is frozen and captured, black where no
// monitor is, and nothing of the program shows on either monitor while it stays out of sight.
#include "tests/e2e/support/beds.h"
#include "tests/e2e/support/capture_driver.h"
#include "tests/e2e/support/monitor_server.h"
#include "tests/e2e/support/x_session.h"

#include <gtest/gtest.h>

#include <memory>

namespace e2e {
namespace {

constexpr Rect kDesktop{0, 0, 3200, 1080};
constexpr Rect kPrimary{0, 0, 1920, 1080};
constexpr Rect kSecond{1920, 0, 1280, 1024};
constexpr Rect kNoMonitor{1920, 1024, 1280, 56};
// The instructions stand at the frozen screen's corner; the rest of it is the frozen picture.
constexpr Rect kBesideInstructions{300, 0, 2900, 1024};
constexpr Rgb kBlack{0, 0, 0};

long long area(const Rect& r) {
    return static_cast<long long>(r.width) * r.height;
}

// How many pixels of `part` (desktop coordinates) of a desktop-sized picture show the pattern.
long long patternIn(const std::filesystem::path& desktopPicture, const Rect& part) {
    return readImage(desktopPicture, part).pixelsMatchingPattern({part.x, part.y});
}

class TwoMonitors : public testing::Test {
protected:
    void SetUp() override {
        if (bedSkipRequested("monitors")) {
            GTEST_SKIP() << bedSkipMessage("monitors");
        }
        if (const auto why = MonitorServer::unavailable()) {
            FAIL() << *why << bedSkipHint("monitors");
        }
        server = std::make_unique<MonitorServer>(std::vector<Size>{{1920, 1080}, {1280, 1024}});
        session = std::make_unique<XSession>(SessionOptions{.display = server->display()});
        session->paintPattern();
        app = &session->startSkrimo({.environment = environment});
        // At the corner; at a scale above 1 the frame's place may round by a pixel.
        const auto atCorner = [&] {
            const Rect f = session->frame(app->mainWindow());
            return f.x >= 0 && f.x <= (scale > 1 ? 1 : 0) && f.y == 0;
        };
        ASSERT_TRUE(waitUntil(atCorner, 3s)) << session->frame(app->mainWindow());
        session->activate(app->mainWindow());
        driver = std::make_unique<CaptureDriver>(*session, *app, scale);
    }

    // A section capture from a fresh freeze, after a whole-desktop capture: the clipboard
    // shows the section's size only once this section is made, whatever came before.
    void expectExactSection(Point from, Point to) {
        ASSERT_TRUE(driver->wholeScreenBetween({kDesktop.width, kDesktop.height}));
        session->activate(app->mainWindow());
        session->key("F8");
        ASSERT_TRUE(driver->waitForCover(kDesktop));
        driver->drag(from, to);
        const auto clip = driver->clipboardOfSize({to.x - from.x - 2, to.y - from.y - 2});
        EXPECT_EQ(readImage(clip).pixelsMatchingPattern({from.x + 1, from.y + 1}),
                  static_cast<long long>(to.x - from.x - 2) * (to.y - from.y - 2))
            << "drag from " << from.x << "," << from.y;
        ASSERT_TRUE(app->waitForViewerActive());
    }

    // The program's scale, and what gives it.
    double scale = 1;
    EnvChanges environment{};

    // Declared first, so the session ends before its server does.
    std::unique_ptr<MonitorServer> server;
    std::unique_ptr<XSession> session;
    SkrimoApp* app = nullptr;
    std::unique_ptr<CaptureDriver> driver;
};

TEST_F(TwoMonitors, WholeScreenIsTheDesktopAndTheViewerStaysOnThePrimary) {
    session->key("F9");
    const auto clip = driver->clipboardOfSize({kDesktop.width, kDesktop.height});
    EXPECT_EQ(patternIn(clip, kPrimary), area(kPrimary));
    EXPECT_EQ(patternIn(clip, kSecond), area(kSecond));
    EXPECT_EQ(readImage(clip, kNoMonitor).count(kBlack), area(kNoMonitor));

    const auto viewer = app->waitForViewerActive();
    ASSERT_TRUE(viewer);
    const auto besideMain = [&] {
        const Rect main = session->frame(app->mainWindow());
        const Rect shown = session->frame(*viewer);
        return shown.x == main.right() && shown.y == 0 && shown.right() <= kPrimary.right();
    };
    EXPECT_TRUE(waitUntil(besideMain, 3s)) << session->frame(*viewer);
}

TEST_F(TwoMonitors, SectionsOnTheSecondMonitorAndAcrossTheSeam) {
    expectExactSection({2200, 300}, {2500, 500});
    expectExactSection({1800, 300}, {2100, 500});
}

// Both monitors at scale 2: one frozen window covers both, pixel for pixel.
class TwoMonitorsAtScale2 : public TwoMonitors {
protected:
    TwoMonitorsAtScale2() {
        scale = 2;
        environment = {{"QT_SCALE_FACTOR", "2"}};
    }
};

TEST_F(TwoMonitorsAtScale2, SectionAcrossTheSeam) {
    expectExactSection({1800, 300}, {2100, 500});
}

// The second monitor at scale 2, the primary at 1: the frozen window stands on the primary and
// takes its ratio; X has one pixel space, so that is pixel for pixel on both monitors.
class TwoMonitorsOfMixedScales : public TwoMonitors {
protected:
    TwoMonitorsOfMixedScales() { environment = {{"QT_SCREEN_SCALE_FACTORS", "DUMMY0=1;DUMMY1=2"}}; }
};

TEST_F(TwoMonitorsOfMixedScales, SectionsOnTheSecondMonitorAndAcrossTheSeam) {
    expectExactSection({2200, 300}, {2500, 500});
    expectExactSection({1800, 300}, {2100, 500});
}

TEST_F(TwoMonitors, NothingOfOursShowsWhenParkedOrWhileFrozen) {
    session->key("F12");
    ASSERT_TRUE(session->waitForWindow("Skrimo  Win95")); // the advice after moving away
    session->key("Return");
    ASSERT_TRUE(session->waitForNoWindow("Skrimo  Win95"));
    // openbox would keep a strip of a window that its program moves off the screen: the
    // window leaves for real, and both monitors show the background alone.
    const auto backgroundAlone = [&] {
        const auto parked = session->screenshot("parked.png");
        return patternIn(parked, kPrimary) == area(kPrimary) &&
               patternIn(parked, kSecond) == area(kSecond);
    };
    EXPECT_TRUE(waitUntil(backgroundAlone, 3s, 200ms)) << "something of ours shows: parked.png";

    session->key("F8"); // F8 works while parked
    ASSERT_TRUE(driver->waitForCover(kDesktop));
    const auto shot = session->screenshot("frozen.png");
    EXPECT_EQ(patternIn(shot, kBesideInstructions), area(kBesideInstructions));
    session->key("Escape");
    EXPECT_TRUE(driver->waitForNoCover(kDesktop));
}

TEST_F(TwoMonitors, FrozenPictureAndOutlineShowOverANewBackground) {
    session->key("F8");
    ASSERT_TRUE(driver->waitForCover(kDesktop));
    // The live screen below changes: only a frozen picture that is really drawn still shows.
    ASSERT_EQ(session->run({"xsetroot", "-solid", "red"}).exitCode, 0);
    const auto frozen = session->screenshot("frozen.png");
    EXPECT_EQ(patternIn(frozen, kBesideInstructions), area(kBesideInstructions));

    // An outline across the seam inverts the frozen picture on both monitors.
    driver->press({1800, 300});
    session->mouseMove(2100, 500);
    const Rect topEdge{1801, 300, 298, 1};
    const auto inverted = [&] {
        const Image edge = readImage(session->screenshot("outline.png"), topEdge);
        for (int x = 0; x < topEdge.width; ++x) {
            const Rgb p = patternColour(topEdge.x + x, topEdge.y);
            const Rgb inverse{static_cast<std::uint8_t>(255 - p.r),
                              static_cast<std::uint8_t>(255 - p.g),
                              static_cast<std::uint8_t>(255 - p.b)};
            if (edge.at(x, 0) != inverse) {
                return false;
            }
        }
        return true;
    };
    EXPECT_TRUE(waitUntil(inverted, 5s)) << "no inverted outline along y = 300";
    const Rect belowOutline{300, 600, 2900, 424};
    EXPECT_EQ(patternIn(session->screenshot("dragging.png"), belowOutline), area(belowOutline));
    session->mouseUp();
    driver->clipboardOfSize({298, 198});
}

TEST_F(TwoMonitors, EachCaptureFollowsTheMonitorsPluggedNow) {
    session->key("F9");
    driver->clipboardOfSize({kDesktop.width, kDesktop.height}, "before.png");
    ASSERT_TRUE(app->waitForViewerActive());

    // Unplugged: the desktop is the primary monitor alone, nothing of the old layout remains.
    server->layout({{1920, 1080}});
    session->activate(app->mainWindow());
    session->key("F9");
    const auto alone = driver->clipboardOfSize({kPrimary.width, kPrimary.height}, "alone.png");
    EXPECT_EQ(readImage(alone).pixelsMatchingPattern({0, 0}), area(kPrimary));
    ASSERT_TRUE(app->waitForViewerActive());

    // A larger monitor plugged in: a desktop larger than any read so far.
    server->layout({{1920, 1080}, {1920, 1080}});
    session->paintPattern();
    session->activate(app->mainWindow());
    session->key("F9");
    const auto wider = driver->clipboardOfSize({3840, 1080}, "wider.png");
    EXPECT_EQ(readImage(wider).pixelsMatchingPattern({0, 0}), 3840LL * 1080);
}

} // namespace
} // namespace e2e
