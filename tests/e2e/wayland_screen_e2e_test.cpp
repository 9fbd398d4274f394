// Where skrimo's picture of a Wayland desktop comes from: the compositor's own screen read where
// it lends one (screencopy on sway, KWin's screenshot service on KDE), without the pointer, or
// the desktop portal; chosen at start-up, logged, and overridden by SKRIMO_SCREEN_SOURCE. The
// desktop is two outputs side by side that show the coordinate pattern, the pointer over the
// second; the compositor's own picture without the pointer is the reference. SKRIMO_WAYLAND_BED
// chooses the desktop ("sway" or "kde"); ctest runs one test a desktop.
#include "tests/e2e/support/beds.h"
#include "tests/e2e/support/images.h"
#include "tests/e2e/support/suite_desktop.h"

#include <gtest/gtest.h>

namespace e2e {
namespace {

namespace fs = std::filesystem;

const Desktop kDesktopUnderTest = desktopFromEnvironment();

// The desktop's layout, and its own road to the pixels with the debug line of a read on it.
struct Setting {
    std::vector<Size> outputs;
    Size desktop;
    const char* nativeRoad;
    const char* nativeRead;
    const char* otherNativeRoad; // the road the desktop does not offer
};

Setting settingOf(Desktop desktop) {
    if (desktop == Desktop::Kde) { // KWin's virtual outputs all have one size
        return {
            {{1920, 1080}, {1920, 1080}}, {3840, 1080}, "kwin", "KWin screenshot in", "screencopy"};
    }
    return {{{1920, 1080}, {1280, 1024}},
            {3200, 1080},
            "screencopy",
            "screencopy of 2 outputs",
            "kwin"};
}

const Setting kSetting = settingOf(kDesktopUnderTest);
constexpr Point kPointer{2500, 600};
// Where a pointer drawn at kPointer can show: its image is smaller than this on every theme.
constexpr Rect kAroundPointer{kPointer.x - 64, kPointer.y - 64, 128, 128};

bool inside(const Rect& r, int x, int y) {
    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

// Left out of the checks: the frozen screen's instructions at the desktop's corner (skrimo's
// own), and where the pointer waits while the compositor's picture is taken, the last pixel of
// the second output (its cross, drawn by the compositor over the frozen screen, is not
// skrimo's picture).
constexpr Rect kInstructions{0, 0, 320, 200};
Point pointerAside() {
    const Size second = kSetting.outputs.back();
    return {kSetting.desktop.width - 1, second.height - 1};
}
Rect aroundAside() {
    const Point p = pointerAside();
    return {p.x - 40, p.y - 40, 41, 41};
}

// The pixels in which `captured` differs from `reference`, within and outside `area`, the
// instructions' box left out.
struct Differences {
    long long within = 0;
    long long outside = 0;
};

Differences differences(const Image& captured, const Image& reference, const Rect& area) {
    const Rect aside = aroundAside();
    Differences d;
    for (int y = 0; y < captured.height; ++y) {
        for (int x = 0; x < captured.width; ++x) {
            if (captured.at(x, y) != reference.at(x, y) && !inside(kInstructions, x, y) &&
                !inside(aside, x, y)) {
                (inside(area, x, y) ? d.within : d.outside) += 1;
            }
        }
    }
    return d;
}

bool logs(const ChildProcess& skrimo, const std::string& line) {
    return skrimo.standardError().find(line) != std::string::npos;
}

class ScreenSource : public testing::Test {
protected:
    static void SetUpTestSuite() {
        session.start(kSetting.outputs, kPointer);
        if (session) {
            desktop = new Image(readImage(session.reference()));
        }
    }

    static void TearDownTestSuite() {
        delete desktop;
        desktop = nullptr;
        session.stop();
    }

    void SetUp() override { session.require(); }

    void TearDown() override {
        if (session) {
            session->stopSkrimo();
            session->waitForNoView([](const View& v) { return v.title == "Skrimo v4.1"; }, 5s);
        }
    }

    // F8 with the pointer over the desktop: the frozen screen shows the picture skrimo read, pixel
    // for pixel, under its instructions; the compositor's picture of it, once the frozen windows
    // show it all, with how it differs from the desktop.
    static Differences frozenPicture(const std::string& name) {
        session->pointerMove(kPointer.x, kPointer.y);
        session->key("F8");
        if (!waitUntil(frozenShown, 20s)) {
            throw std::runtime_error("no frozen screen");
        }
        session->pointerMove(pointerAside().x, pointerAside().y);
        Differences d;
        waitUntil(
            [&] {
                d = differences(readImage(session->screenshot(name)), *desktop, kAroundPointer);
                return d.outside == 0 && d.within == 0;
            },
            5s, 500ms);
        session->key("Escape");
        session->waitForNoView([](const View& v) { return v.fullscreen; });
        return d;
    }

    static bool frozenShown() {
        int shown = 0;
        for (const View& v : session->views()) {
            shown += v.fullscreen && v.visible ? 1 : 0;
        }
        return shown == static_cast<int>(kSetting.outputs.size());
    }

    static SuiteDesktop session;
    static Image* desktop;
};

SuiteDesktop ScreenSource::session{kDesktopUnderTest};
Image* ScreenSource::desktop = nullptr;

TEST_F(ScreenSource, FrozenPictureIsTheCompositorsWithoutThePointer) {
    ChildProcess& skrimo = session->startSkrimo();
    const Differences d = frozenPicture("frozen.png");
    EXPECT_EQ(d.within, 0) << "the pointer is in the picture";
    EXPECT_EQ(d.outside, 0);
    EXPECT_TRUE(logs(skrimo, std::string("screen source: ") + kSetting.nativeRoad +
                                 " (the compositor offers it)"))
        << skrimo.standardError();
    EXPECT_TRUE(logs(skrimo, kSetting.nativeRead)) << skrimo.standardError();
    for (const char* portal : {"asking the portal", "portal screenshot in"}) {
        EXPECT_FALSE(logs(skrimo, portal)) << "the portal was asked:\n" << skrimo.standardError();
    }
}

TEST_F(ScreenSource, TheVariableChoosesTheRoad) {
    struct Road {
        std::string requested;
        std::string chosen; // the start-up's log line
        std::string read;   // the line of the read that answered
        std::string notRead;
    };
    const std::string native = kSetting.nativeRoad;
    const std::string other = kSetting.otherNativeRoad;
    const std::vector<Road> roads{
        {"portal", "screen source: portal (SKRIMO_SCREEN_SOURCE asks for it)",
         "portal screenshot in", kSetting.nativeRead},
        {native, "screen source: " + native + " (SKRIMO_SCREEN_SOURCE asks for it)",
         kSetting.nativeRead, "portal screenshot in"},
        {other,
         "screen source: portal (SKRIMO_SCREEN_SOURCE asks for " + other +
             ", which this desktop does not offer)",
         "portal screenshot in", kSetting.nativeRead},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.requested);
        ChildProcess& skrimo = session->startSkrimo({{"SKRIMO_SCREEN_SOURCE", road.requested}});
        // A portal may draw the pointer (KDE's does); nothing else may differ on any road.
        const Differences d = frozenPicture(road.requested + ".png");
        EXPECT_EQ(d.outside, 0);
        EXPECT_TRUE(logs(skrimo, road.chosen)) << skrimo.standardError();
        EXPECT_TRUE(logs(skrimo, road.read)) << skrimo.standardError();
        EXPECT_FALSE(logs(skrimo, road.notRead)) << skrimo.standardError();
        session->stopSkrimo();
    }
}

// KWin with its screenshot check on, as on Plasma: it lends its screenshots to the installed
// program, whose desktop entry lists the service, and refuses a copy run from elsewhere, which
// then reads the screen through the portal.
TEST(KWinWithItsCheckOn, LendsScreenshotsToTheInstalledProgramOnly) {
    if (kDesktopUnderTest != Desktop::Kde) {
        GTEST_SKIP() << "KWin's check is KDE's";
    }
    if (bedSkipRequested("kde")) {
        GTEST_SKIP() << bedSkipMessage("kde");
    }
    if (const auto why = WaylandSession::unavailable(Desktop::Kde)) {
        FAIL() << *why << bedSkipHint("kde");
    }
    WaylandSession checked(Desktop::Kde, {{1920, 1080}}, {{"WLBED_SCREENSHOT_CHECKS", "1"}});

    // Installed where the session's user installs programs, and made the user's.
    const fs::path prefix = checked.home() / ".local";
    const CommandResult install = runCommand(
        {CMAKE_COMMAND, "--install", SKRIMO_BUILD_DIR, "--prefix", prefix.string()}, {}, 60s);
    ASSERT_EQ(install.exitCode, 0) << install.out << install.err;
    ASSERT_EQ(runCommand({"chown", "-R", "--reference=" + checked.home().string(), prefix.string()})
                  .exitCode,
              0);

    const auto frozenThenEsc = [&](ChildProcess& skrimo, const std::string& line) {
        // The keyboard reaches a new window a moment after it shows: F8 until a read is logged.
        const bool answered = waitUntil(
            [&] {
                checked.key("F8");
                return waitUntil([&] { return logs(skrimo, line); }, 5s, 100ms);
            },
            30s, 0ms);
        checked.key("Escape");
        return answered;
    };

    ChildProcess& installed = checked.start({(prefix / "bin/skrimo").string()},
                                            {{"QT_LOGGING_RULES", "skrimo.debug=true"}});
    ASSERT_TRUE(checked.waitForView(
        [](const View& v) { return v.title == "Skrimo v4.1" && v.visible; }, 15s))
        << installed.standardError();
    EXPECT_TRUE(frozenThenEsc(installed, "KWin screenshot in")) << installed.standardError();
    EXPECT_FALSE(logs(installed, "asking the portal")) << installed.standardError();
    installed.stop();
    checked.waitForNoView([](const View& v) { return v.title == "Skrimo v4.1"; }, 5s);

    ChildProcess& loose = checked.startSkrimo();
    EXPECT_TRUE(frozenThenEsc(loose, "portal screenshot in")) << loose.standardError();
    EXPECT_TRUE(logs(loose, "screen source kwin failed, asking the portal"))
        << loose.standardError();
    EXPECT_TRUE(logs(loose, "NoAuthorized")) << loose.standardError();
}

} // namespace
} // namespace e2e
