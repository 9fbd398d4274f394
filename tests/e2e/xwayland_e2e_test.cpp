// Skrimo on a Wayland desktop (sway, one output showing the coordinate pattern) made to run on
// X11 through sway's XWayland: it says once, as a message and on the standard error, that its
// captures see only X11 programs, and goes on. Run natively, it says nothing of the kind.
#include "tests/e2e/support/beds.h"
#include "tests/e2e/support/images.h"
#include "tests/e2e/support/wayland_session.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <stdexcept>

namespace e2e {
namespace {

namespace fs = std::filesystem;

const std::vector<Size> kOutputs{{1920, 1080}};
constexpr Rect kDesktop{0, 0, 1920, 1080};
const std::string kMainTitle = "Skrimo v4.1";
const std::string kMessageTitle = "Skrimo  Win95";
// Words of the advice, and of its way out when X11 was asked for.
const std::string kAdvice = "can only see X11 programs";
const std::string kWayOut = "Remove QT_QPA_PLATFORM=xcb";

bool titled(const View& v, const std::string& title) {
    return v.title == title && v.visible;
}

long long occurrences(const std::string& text, const std::string& word) {
    long long found = 0;
    for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        ++found;
    }
    return found;
}

class OnXWayland : public testing::Test {
protected:
    void SetUp() override {
        if (bedSkipRequested("sway")) {
            GTEST_SKIP() << bedSkipMessage("sway");
        }
        if (const auto why = WaylandSession::unavailable(Desktop::Sway)) {
            FAIL() << *why << bedSkipHint("sway");
        }
        session = std::make_unique<WaylandSession>(Desktop::Sway, kOutputs);
        session->pointerMove(kDesktop.width - 1, kDesktop.height - 1);
        session->paintPattern(kOutputs);
    }

    // The X display of sway's XWayland, as sway gives it to the programs it starts.
    std::string xwaylandDisplay() const {
        const fs::path file = session->folder() / "xwayland-display";
        const CommandResult asked =
            session->run({"swaymsg", "exec", "echo $DISPLAY > " + file.string()});
        if (asked.exitCode != 0) {
            throw std::runtime_error("swaymsg exec failed: " + asked.out + asked.err);
        }
        std::string display;
        waitUntil([&] {
            std::ifstream in(file);
            std::getline(in, display);
            return !display.empty();
        });
        if (display.empty()) {
            throw std::runtime_error("sway runs no XWayland (no DISPLAY; see its configuration)");
        }
        return display;
    }

    // Once the program calls its main window active, its start-up has run, advice and all.
    static bool mainWindowActive(const ChildProcess& skrimo) {
        return skrimo.standardError().find("active window: \"" + kMainTitle + "\"") !=
               std::string::npos;
    }

    std::unique_ptr<WaylandSession> session; // a desktop for each case
};

TEST_F(OnXWayland, SaysOnceThatCapturesSeeOnlyX11ProgramsAndGoesOn) {
    ChildProcess& skrimo =
        session->startSkrimo({{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", xwaylandDisplay()}});
    const auto message = [](const View& v) {
        return titled(v, kMessageTitle);
    };
    const auto box = session->waitForView(message);
    ASSERT_TRUE(box) << "no message window: " << skrimo.standardError();
    const std::string said = skrimo.standardError();
    EXPECT_EQ(occurrences(said, kAdvice), 1) << said;
    EXPECT_EQ(occurrences(said, kWayOut), 1) << said;
    // The box is the message itself: wide enough for its words, not an empty window.
    EXPECT_GT(box->rect.width, 300);
    EXPECT_GT(box->rect.height, 100);

    session->key("Return");
    ASSERT_TRUE(session->waitForNoView(message));
    ASSERT_TRUE(
        session->waitForView([](const View& v) { return titled(v, kMainTitle) && v.focused; }));

    // The program goes on: F9 captures what X11 shows, which holds none of the Wayland
    // desktop's pattern.
    session->key("F9");
    std::optional<fs::path> clip;
    ASSERT_TRUE(waitUntil(
        [&] {
            clip = session->clipboardPng("through-xwayland.png");
            return clip && imageSize(*clip) == Size{kDesktop.width, kDesktop.height};
        },
        10s, 100ms))
        << "no desktop-sized clipboard image: " << skrimo.standardError();
    const Rect inside{100, 100, 400, 300};
    EXPECT_EQ(readImage(*clip, inside).pixelsMatchingPattern({inside.x, inside.y}), 0);
    EXPECT_TRUE(
        session->waitForView([](const View& v) { return titled(v, "Skrimo Clipboard Viewer"); }));
    EXPECT_TRUE(skrimo.running());
    // Said once: not again after the capture.
    EXPECT_FALSE(session->waitForView(message, 1s));
    EXPECT_EQ(occurrences(skrimo.standardError(), kAdvice), 1);
}

TEST_F(OnXWayland, NativelyOnWaylandNothingIsSaid) {
    ChildProcess& skrimo = session->startSkrimo();
    ASSERT_TRUE(waitUntil([&] { return mainWindowActive(skrimo); }, 10s)) << skrimo.standardError();
    EXPECT_EQ(skrimo.standardError().find(kAdvice), std::string::npos) << skrimo.standardError();
    EXPECT_FALSE(session->waitForView([](const View& v) { return titled(v, kMessageTitle); }, 1s));
    EXPECT_NE(skrimo.standardError().find("window system: wayland"), std::string::npos)
        << skrimo.standardError();
}

} // namespace
} // namespace e2e
