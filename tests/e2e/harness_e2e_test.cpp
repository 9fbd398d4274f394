// The harness itself: the pattern on the root window, the session's life and its helpers.
#include "tests/e2e/support/x_session.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>

#include <sys/types.h>

namespace e2e {
namespace {

// Signal 0 delivers nothing and just checks that the process exists. A process that has ended but
// has not been reaped by its parent still counts as alive.
bool processAlive(long long pid) {
    return ::kill(static_cast<pid_t>(pid), 0) == 0;
}

// The other tests rely on this: since each position has a colour of its own, a capture shifted by
// even one pixel cannot match. FAIL() leaves at the first mismatch, so a broken pattern gives one
// message and not millions.
TEST(RootPattern, EveryPixelDecodesToItsOwnPosition) {
    for (int y = 0; y < kPatternLimit; ++y) {
        for (int x = 0; x < kPatternLimit; ++x) {
            const Point decoded = patternPosition(patternColour(x, y));
            if (decoded != Point{x, y}) {
                FAIL() << x << "," << y << " decodes to " << decoded.x << "," << decoded.y;
            }
        }
    }
}

class PaintedScreen : public testing::TestWithParam<Size> {};

TEST_P(PaintedScreen, ScreenshotShowsThePatternEverywhere) {
    const Size size = GetParam();
    // Without a window manager nothing but the root window's pattern should be on the screen.
    XSession session({.width = size.width, .height = size.height, .windowManager = false});
    session.paintPattern();
    const auto shot = session.screenshot();
    ASSERT_EQ(imageSize(shot), size);
    const Image image = readImage(shot);
    EXPECT_EQ(image.pixelsMatchingPattern({0, 0}), 1LL * size.width * size.height);

    // A region read back keeps its place in the pattern.
    const Rect region{size.width - 40, size.height - 30, 40, 30};
    // For 1024x768 the region begins at 984, 738: pixel 0, 0 of the cropped image must have the
    // pattern's colour for that place.
    EXPECT_EQ(readImage(shot, region).pixelsMatchingPattern({region.x, region.y}), 40LL * 30);
}

INSTANTIATE_TEST_SUITE_P(Sizes, PaintedScreen, testing::Values(Size{1024, 768}, Size{3840, 2160}),
                         [](const testing::TestParamInfo<Size>& tested) {
                             // gtest allows letters, digits and underscores in these names, hence
                             // 1024x768.
                             return std::to_string(tested.param.width) + "x" +
                                    std::to_string(tested.param.height);
                         });

TEST(XSession, ParallelSessionsGetTheirOwnDisplays) {
    // Both sessions live at the same time; the differing sizes let xdpyinfo show which display
    // run() reached.
    XSession first({.windowManager = false});
    XSession second({.width = 640, .height = 480, .windowManager = false});
    EXPECT_NE(first.display(), second.display());
    const CommandResult info = second.run({"xdpyinfo"});
    EXPECT_NE(info.out.find("dimensions:    640x480 pixels"), std::string::npos) << info.out;
}

TEST(XSession, StopsEverythingItStartedWhenItEnds) {
    // Kept outside the inner block because they are needed after the session has been destroyed at
    // its end.
    long long server = 0;
    long long client = 0;
    std::string display;
    {
        XSession session;
        display = session.display();
        client = session.start({"xmessage", "still here"}).pid();
        ASSERT_TRUE(session.waitForWindow("xmessage"));
        server = session.serverPid();
        // Without this check a wrong process id would pass the test below as a server that has
        // stopped.
        ASSERT_TRUE(processAlive(server));
    }
    EXPECT_TRUE(waitUntil([&] { return !processAlive(client) && !processAlive(server); }, 5s));
    // The display's leading colon is cut off: ":7" gives /tmp/.X7-lock, which an X server removes
    // when it ends in an orderly way.
    EXPECT_FALSE(std::filesystem::exists("/tmp/.X" + display.substr(1) + "-lock"));
}

TEST(XSession, FrameIncludesTheWindowManagersDecoration) {
    XSession session;
    session.start({"xmessage", "-geometry", "+200+150", "framed"});
    const auto window = session.waitForWindow("xmessage");
    ASSERT_TRUE(window);
    // The window can be found before the window manager has put it in its place, so the position
    // is waited for.
    ASSERT_TRUE(waitUntil([&] { return session.frame(*window).x == 200; }, 5s));
    const Rect frame = session.frame(*window);
    const Rect client = *session.windows().geometry(*window);
    EXPECT_EQ(frame.y, 150);
    // The intersection equals the client area only if that area lies wholly inside the frame.
    EXPECT_EQ(frame.intersected(client), client);
    EXPECT_GT(frame.height, client.height) << "openbox draws a title bar";
}

TEST(XSession, RunsSkrimoAsACopyBesideItsSettingsFile) {
    XSession session;
    const std::string settings = "[Calibration]\nCalibx=0\nCaliby=0\n";
    SkrimoApp& app = session.startSkrimo({.settings = settings});
    // The link in /proc names the executable that really runs, which must be the copy in the app's
    // folder.
    EXPECT_EQ(std::filesystem::read_symlink("/proc/" + std::to_string(app.pid()) + "/exe"),
              app.folder() / "skrimo");
    std::ifstream written(app.folder() / "skrimo.ini");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), settings);
    EXPECT_TRUE(std::filesystem::exists(app.folder() / "skrimo.html"));

    app.stop();
    EXPECT_FALSE(app.running());
    EXPECT_TRUE(session.waitForNoWindow("Skrimo v4.1"));
}

TEST(XSession, ReadsTheClipboardImage) {
    XSession session({.windowManager = false});
    session.paintPattern();
    const auto shot = session.screenshot();
    session.start(
        {"xclip", "-quiet", "-selection", "clipboard", "-t", "image/png", "-i", shot.string()});
    std::optional<std::filesystem::path> pasted;
    // The assignment inside the condition keeps the picture for the comparison; the ASSERT guards
    // the dereference that follows.
    ASSERT_TRUE(waitUntil([&] { return (pasted = session.clipboardPng()).has_value(); }, 5s));
    EXPECT_EQ(differingPixels(*pasted, shot), 0);
}

} // namespace
} // namespace e2e
