// Where skrimo's picture of a Wayland desktop comes from: the compositor's own screen read where
// it lends one (screencopy on sway), without the pointer, or the desktop portal; chosen at
// start-up, logged, and overridden by SKRIMO_SCREEN_SOURCE. The desktop is two outputs side by
// side that show the coordinate pattern, the pointer over the second; grim's picture, which
// leaves the pointer out, is the reference.
#include "tests/e2e/support/beds.h"
#include "tests/e2e/support/images.h"
#include "tests/e2e/support/wayland_session.h"

#include <gtest/gtest.h>

namespace e2e {
namespace {

namespace fs = std::filesystem;

const std::vector<Size> kOutputs{{1920, 1080}, {1280, 1024}};
constexpr Size kDesktop{3200, 1080};
constexpr Point kPointer{2500, 600};
// Where a pointer drawn at kPointer can show: its image is smaller than this on every theme.
constexpr Rect kAroundPointer{kPointer.x - 64, kPointer.y - 64, 128, 128};

bool inside(const Rect& r, int x, int y) {
    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

// The pixels in which `captured` differs from `reference`, within and outside `area`.
struct Differences {
    long long within = 0;
    long long outside = 0;
};

Differences differences(const Image& captured, const Image& reference, const Rect& area) {
    Differences d;
    for (int y = 0; y < captured.height; ++y) {
        for (int x = 0; x < captured.width; ++x) {
            if (captured.at(x, y) != reference.at(x, y)) {
                (inside(area, x, y) ? d.within : d.outside) += 1;
            }
        }
    }
    return d;
}

class ScreenSource : public testing::Test {
protected:
    static void SetUpTestSuite() {
        if (bedSkipRequested("sway") || WaylandSession::unavailable(Desktop::Sway)) {
            return; // each case says why
        }
        session = new WaylandSession(Desktop::Sway, kOutputs);
        session->paintPattern(kOutputs);
        // The desktop alone, before any copy of skrimo shows; grim leaves the pointer out.
        session->pointerMove(kPointer.x, kPointer.y);
        desktop = new Image(readImage(session->screenshot("desktop.png")));
    }

    static void TearDownTestSuite() {
        delete desktop;
        desktop = nullptr;
        delete session;
        session = nullptr;
    }

    void SetUp() override {
        if (bedSkipRequested("sway")) {
            GTEST_SKIP() << bedSkipMessage("sway");
        }
        if (const auto why = WaylandSession::unavailable(Desktop::Sway)) {
            FAIL() << *why << bedSkipHint("sway");
        }
        ASSERT_NE(session, nullptr) << "the sway desktop did not start" << bedSkipHint("sway");
    }

    void TearDown() override {
        if (session != nullptr) {
            session->stopSkrimo();
            session->waitForNoView([](const View& v) { return v.title == "Skrimo v4.1"; }, 5s);
        }
    }

    // F9 with the pointer over the desktop; the clipboard's picture, read back.
    static Image wholeScreenCapture(const std::string& name) {
        session->pointerMove(kPointer.x, kPointer.y);
        session->key("F9");
        std::optional<fs::path> png;
        const bool arrived = waitUntil(
            [&] {
                png = session->clipboardPng(name);
                return png && imageSize(*png) == kDesktop;
            },
            10s, 100ms);
        if (!arrived) {
            throw std::runtime_error("no desktop-sized picture on the clipboard");
        }
        return readImage(*png);
    }

    static WaylandSession* session;
    static Image* desktop;
};

WaylandSession* ScreenSource::session = nullptr;
Image* ScreenSource::desktop = nullptr;

TEST_F(ScreenSource, WholeScreenIsTheCompositorsPictureWithoutThePointer) {
    ChildProcess& skrimo = session->startSkrimo();
    const Image captured = wholeScreenCapture("whole.png");
    const Differences d = differences(captured, *desktop, kAroundPointer);
    EXPECT_EQ(d.within + d.outside, 0) << "the pointer or anything else differs";
    const std::string log = skrimo.standardError();
    EXPECT_NE(log.find("screen source: screencopy (the compositor offers it)"), std::string::npos)
        << log;
    EXPECT_NE(log.find("screencopy of 2 outputs"), std::string::npos) << log;
    for (const char* portal : {"asking the portal", "portal screenshot in"}) {
        EXPECT_EQ(log.find(portal), std::string::npos) << "the portal was asked:\n" << log;
    }
}

TEST_F(ScreenSource, TheVariableChoosesTheRoad) {
    struct Road {
        const char* requested;
        const char* chosen; // the start-up's log line
        const char* read;   // the line of the read that answered
        const char* notRead;
    };
    const std::vector<Road> roads{
        {"portal", "screen source: portal (SKRIMO_SCREEN_SOURCE asks for it)",
         "portal screenshot in", "screencopy of"},
        {"screencopy", "screen source: screencopy (SKRIMO_SCREEN_SOURCE asks for it)",
         "screencopy of 2 outputs", "portal screenshot in"},
        {"kwin",
         "screen source: portal (SKRIMO_SCREEN_SOURCE asks for kwin, which this desktop does not "
         "offer)",
         "portal screenshot in", "KWin screenshot in"},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.requested);
        ChildProcess& skrimo = session->startSkrimo({{"SKRIMO_SCREEN_SOURCE", road.requested}});
        const Image captured = wholeScreenCapture(std::string(road.requested) + ".png");
        // The portal's back end may draw the pointer; nothing else may differ on any road.
        const Differences d = differences(captured, *desktop, kAroundPointer);
        EXPECT_EQ(d.outside, 0);
        const std::string log = skrimo.standardError();
        EXPECT_NE(log.find(road.chosen), std::string::npos) << log;
        EXPECT_NE(log.find(road.read), std::string::npos) << log;
        EXPECT_EQ(log.find(road.notRead), std::string::npos) << log;
        session->stopSkrimo();
    }
}

} // namespace
} // namespace e2e
