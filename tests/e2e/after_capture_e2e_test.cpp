// What follows a capture: the viewer has the focus and the main window's keys still work
// there; a capture that is started and cancelled takes nothing away.
#include "tests/e2e/support/x_session.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace e2e {
namespace {

namespace fs = std::filesystem;

class AfterCapture : public testing::Test {
protected:
    void SetUp() override {
        session.paintPattern();
        app = &session.startSkrimo();
        session.activate(app->mainWindow());
        session.key("F9");
        ASSERT_TRUE(waitUntil(
            [&] { return (capture = session.clipboardPng("capture.png")).has_value(); }, 5s));
        viewer = app->waitForViewerActive();
        ASSERT_TRUE(viewer) << "the viewer did not take the focus";
    }

    XSession session;
    SkrimoApp* app = nullptr;
    std::optional<fs::path> capture;
    std::optional<WindowId> viewer;
};

TEST_F(AfterCapture, TheViewerPassesTheMainWindowsKeysOn) {
    session.key("F8");
    EXPECT_TRUE(waitUntil([&] { return app->frozenScreenShown(); }, 5s)) << "F8 started no capture";
    session.key("Escape");
    ASSERT_TRUE(waitUntil([&] { return !app->frozenScreenShown(); }, 5s));

    // The cancelled capture brought the viewer back; it takes the keys again once active.
    session.activate(*viewer);
    session.key("ctrl+s");
    EXPECT_TRUE(session.waitForWindow("Save As")) << "Ctrl+S opened no Save As";

    session.activate(*viewer);
    session.key("F12");
    ASSERT_TRUE(session.waitForWindow("Skrimo  Win95")) << "F12 showed no advice";
    session.key("Return");
    EXPECT_TRUE(waitUntil([&] { return !session.showsOnScreen(app->mainWindow()); }, 3s))
        << "F12 did not park the main window: " << session.frame(app->mainWindow());
}

TEST_F(AfterCapture, ACancelledCaptureKeepsTheHeldImageAndTheViewer) {
    // The viewer's place once the window manager has settled it: it may still move, or fit
    // itself to its frame, just after it takes the focus. Settled is the same frame in two
    // looks a while apart.
    std::optional<Rect> lastLook;
    Rect viewerBefore;
    waitUntil(
        [&] {
            viewerBefore = session.frame(*viewer);
            const bool settled = lastLook == viewerBefore;
            lastLook = viewerBefore;
            return settled;
        },
        3s, 300ms);
    // The next freeze reads another desktop: what it reads must not reach the picture held.
    ASSERT_EQ(session.run({"xsetroot", "-solid", "red"}).exitCode, 0);
    session.activate(app->mainWindow());
    session.key("F8");
    ASSERT_TRUE(waitUntil([&] { return app->frozenScreenShown(); }, 5s));
    session.key("Escape");
    ASSERT_TRUE(waitUntil([&] { return !app->frozenScreenShown(); }, 5s));

    EXPECT_TRUE(waitUntil(
        [&] { return session.windows().mapped(*viewer) && session.frame(*viewer) == viewerBefore; },
        3s))
        << "the viewer is not back where it was, " << viewerBefore << ": "
        << session.frame(*viewer);

    // Save As still has the first capture to save.
    const fs::path saved = session.folder() / "kept.png";
    session.activate(app->mainWindow());
    session.key("ctrl+s");
    const auto dialog = session.waitForWindow("Save As");
    ASSERT_TRUE(dialog);
    session.activate(*dialog);
    const Rect client = *session.windows().geometry(*dialog);
    session.mouseMove(client.x + 60, client.y + 45); // the name box
    session.click();
    session.key("ctrl+a");
    session.type(saved.string());
    session.mouseMove(client.x + 356 + 34, client.y + 36 + 14); // OK
    session.click();
    ASSERT_TRUE(waitUntil([&] { return fs::exists(saved); }, 10s)) << "nothing saved";
    EXPECT_EQ(differingPixels(*capture, saved), 0);
}

} // namespace
} // namespace e2e
