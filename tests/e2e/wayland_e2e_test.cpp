// Skrimo on a Wayland desktop of two outputs side by side, 1920x1080 and 1280x1024, that show
// the coordinate pattern: the screen is read by the compositor (the roads to it are in
// wayland_screen_e2e_test.cpp), the frozen screen is a full-screen window on each output, the
// clipboard goes through the compositor. One desktop serves every case; each case starts its own
// copy of skrimo.
#include "tests/e2e/support/images.h"
#include "tests/e2e/support/wayland_session.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

namespace e2e {
namespace {

namespace fs = std::filesystem;

const std::vector<Size> kOutputs{{1920, 1080}, {1280, 1024}};
constexpr Rect kDesktop{0, 0, 3200, 1080};
constexpr Rect kFirst{0, 0, 1920, 1080};
constexpr Rect kSecond{1920, 0, 1280, 1024};
constexpr Rect kNoOutput{1920, 1024, 1280, 56};
// The portal's picture may hold the pointer: it waits at the desktop's last
// pixel, where its arrow falls beyond the outputs, and that pixel is left out of the checks.
constexpr Point kPointerAside{3199, 1023};
constexpr Rect kSecondBesidePointer{1920, 0, 1276, 1020};
constexpr Rgb kBlack{0, 0, 0};
const std::string kMainTitle = "Skrimo v4.1";
const std::string kMessageTitle = "Skrimo  Win95";

long long area(const Rect& r) {
    return static_cast<long long>(r.width) * r.height;
}

bool titled(const View& v, const std::string& title) {
    return v.title == title && v.visible;
}

class OnWayland : public testing::Test {
protected:
    static void SetUpTestSuite() {
        if (WaylandSession::unavailable()) {
            return;
        }
        session = new WaylandSession(kOutputs);
        session->pointerMove(kPointerAside.x, kPointerAside.y);
        session->paintPattern(kOutputs);
        // The desktop alone, before any copy of skrimo shows.
        desktop = new fs::path(session->screenshot("desktop.png"));
    }

    static void TearDownTestSuite() {
        delete desktop;
        desktop = nullptr;
        delete session;
        session = nullptr;
    }

    void SetUp() override {
        if (const auto why = WaylandSession::unavailable()) {
            GTEST_SKIP() << *why;
        }
        ASSERT_NE(session, nullptr);
    }

    void TearDown() override {
        if (session != nullptr) {
            session->stopSkrimo();
            session->waitForNoView([](const View& v) { return v.title == kMainTitle; }, 5s);
        }
    }

    ChildProcess& startSkrimo(const EnvChanges& extra = {}) { return session->startSkrimo(extra); }

    // Both frozen-screen windows are up: one full screen on each output.
    static bool frozenShown() {
        bool first = false;
        bool second = false;
        for (const View& v : session->views()) {
            first |= v.fullscreen && v.visible && v.rect == kFirst;
            second |= v.fullscreen && v.visible && v.rect == kSecond;
        }
        return first && second;
    }

    static std::optional<fs::path> clipboardOfSize(Size size, const std::string& name) {
        std::optional<fs::path> png;
        const bool arrived = waitUntil(
            [&] {
                png = session->clipboardPng(name);
                return png && imageSize(*png) == size;
            },
            10s, 100ms);
        return arrived ? png : std::nullopt;
    }

    // The read-out shows light text on its black box, 300 twips above the pressed point.
    static bool readoutShown(Point pressed) {
        const Rect box{pressed.x, pressed.y - 20, 109, 17};
        const Image readout = readImage(session->screenshot("readout.png"), box);
        // Mostly the box's black, which the pattern shows nowhere there, and some text.
        return readout.count(kBlack) > area(box) / 2 &&
               std::any_of(readout.pixels.begin(), readout.pixels.end(),
                           [](const Rgb& p) { return p.r > 160 && p.g > 160 && p.b > 160; });
    }

    // A drag whose first movement lands on `from`, the keys pressed before the release.
    static void drag(Point from, Point to, const std::vector<std::string>& keys = {}) {
        const Point pressed{from.x - 1, from.y - 1};
        session->pointerOnto(pressed.x, pressed.y);
        session->pointerDown();
        session->pointerMove(from.x, from.y);
        ASSERT_TRUE(waitUntil([&] { return readoutShown(pressed); }, 5s, 100ms))
            << "no read-out after the first movement at " << from.x << "," << from.y;
        session->pointerMove(to.x, to.y);
        for (const std::string& k : keys) {
            session->key(k);
        }
        session->pointerUp();
    }

    // F8 and a drag; the clipboard must hold exactly the inside of the rubber band.
    static void expectExactSection(Point from, Point to, const std::vector<std::string>& keys = {},
                                   int grownLeft = 0) {
        session->pointerMove(kPointerAside.x, kPointerAside.y);
        session->key("F8");
        ASSERT_TRUE(waitUntil(frozenShown, 8s)) << "no frozen screen";
        drag(from, to, keys);
        const Size size{to.x - from.x - 2 + grownLeft, to.y - from.y - 2};
        const auto clip = clipboardOfSize(size, "section.png");
        ASSERT_TRUE(clip) << "no " << size.width << "x" << size.height << " clipboard image";
        EXPECT_EQ(readImage(*clip).pixelsMatchingPattern({from.x + 1 - grownLeft, from.y + 1}),
                  static_cast<long long>(size.width) * size.height)
            << "drag from " << from.x << "," << from.y;
        EXPECT_TRUE(session->waitForNoView([](const View& v) { return v.fullscreen; }));
    }

    static WaylandSession* session;
    static fs::path* desktop;
};

WaylandSession* OnWayland::session = nullptr;
fs::path* OnWayland::desktop = nullptr;

TEST_F(OnWayland, WholeScreenIsGrimsPictureWithNothingOfSkrimo) {
    startSkrimo();
    session->pointerMove(kPointerAside.x, kPointerAside.y);
    session->key("F9");
    const auto clip = clipboardOfSize({kDesktop.width, kDesktop.height}, "whole.png");
    ASSERT_TRUE(clip) << "no desktop-sized clipboard image";
    // The main window stood on the first output: the picture is the desktop without it.
    const Image captured = readImage(*clip);
    const Image reference = readImage(*desktop);
    long long differing = 0;
    for (std::size_t i = 0; i < captured.pixels.size(); ++i) {
        differing += captured.pixels[i] == reference.pixels[i] ? 0 : 1;
    }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(readImage(*clip, kFirst).pixelsMatchingPattern({0, 0}), area(kFirst));
    EXPECT_EQ(readImage(*clip, kSecondBesidePointer).pixelsMatchingPattern({kSecond.x, 0}),
              area(kSecondBesidePointer));
    EXPECT_EQ(readImage(*clip, kNoOutput).count(kBlack), area(kNoOutput));
    // The portal's scratch file is gone.
    EXPECT_FALSE(fs::exists("/tmp/out.png"));

    // The viewer shows the capture, beside the main window.
    const auto viewer = session->waitForView(
        [](const View& v) { return titled(v, "Skrimo Clipboard Viewer") && v.focused; });
    ASSERT_TRUE(viewer) << "no viewer with the focus";
    ASSERT_TRUE(session->waitForView([](const View& v) { return titled(v, kMainTitle); }));
    const Rect inside{viewer->rect.x + 10, viewer->rect.y + 40, 100, 100};
    const auto shown = [&] {
        const Image part = readImage(session->screenshot("viewer.png"), inside);
        // Scaled or not, the viewer's pixels are the capture's: pattern colours, not its own.
        return part.count(Rgb{212, 208, 200}) == 0 && part.count(Rgb{255, 255, 255}) < 100 &&
               part.count(kBlack) < 100;
    };
    EXPECT_TRUE(waitUntil(shown, 5s, 200ms)) << "the viewer does not show the capture";
}

TEST_F(OnWayland, SectionsOnEachOutputArrowKeyAndCancel) {
    struct Section {
        const char* where;
        Point from;
        Point to;
        std::vector<std::string> keys;
        int grownLeft;
    };
    // sway keeps sending the pointer to the window where the button went down, so a drag may
    // end on the other output; the outline shows on the first one only.
    const std::vector<Section> sections{
        {"first output", {100, 80}, {400, 300}, {}, 0},
        {"second output", {2200, 300}, {2500, 500}, {}, 0},
        // One Left arrow moves the corner one pixel left: a column more.
        {"second output, Left arrow", {2300, 200}, {2500, 400}, {"Left"}, 1},
        {"across the outputs", {1800, 300}, {2100, 500}, {}, 0},
    };
    startSkrimo();
    for (const Section& s : sections) {
        SCOPED_TRACE(s.where);
        expectExactSection(s.from, s.to, s.keys, s.grownLeft);
    }

    // Esc: the frozen screens go, the main window comes back, the clipboard stays as it was.
    const auto before = session->clipboardPng("before-cancel.png");
    ASSERT_TRUE(before);
    session->key("F8");
    ASSERT_TRUE(waitUntil(frozenShown, 8s));
    session->key("Escape");
    EXPECT_TRUE(session->waitForNoView([](const View& v) { return v.fullscreen; }));
    EXPECT_TRUE(session->waitForView([](const View& v) { return titled(v, kMainTitle); }));
    const auto after = session->clipboardPng("after-cancel.png");
    ASSERT_TRUE(after);
    EXPECT_EQ(differingPixels(*before, *after), 0);
    // And the next capture is a capture, not a cancel.
    SCOPED_TRACE("after Esc, the first output with a Left arrow");
    expectExactSection({300, 200}, {500, 400}, {"Left"}, 1);
}

TEST_F(OnWayland, SaveAsWritesTheCapture) {
    startSkrimo();
    session->key("F9");
    const auto clip = clipboardOfSize({kDesktop.width, kDesktop.height}, "capture.png");
    ASSERT_TRUE(clip);
    ASSERT_TRUE(session->waitForView(
        [](const View& v) { return titled(v, "Skrimo Clipboard Viewer") && v.focused; }));
    session->key("s", "ctrl");
    const auto saveAs = [](const View& v) {
        return titled(v, "Save As");
    };
    ASSERT_TRUE(session->waitForView(saveAs)) << "no Save As dialog";
    const fs::path saved = session->folder() / "saved.png";
    session->pointerOnto(saveAs, {60, 45}); // the name box
    session->pointerDown();
    session->pointerUp();
    session->key("a", "ctrl");
    session->type(saved.string());
    const auto dialog = session->waitForView(saveAs);
    ASSERT_TRUE(dialog);
    session->pointerMove(dialog->rect.x + 356 + 34, dialog->rect.y + 36 + 14); // OK
    session->pointerDown();
    session->pointerUp();
    ASSERT_TRUE(waitUntil([&] { return fs::exists(saved); }, 10s)) << saved;
    EXPECT_EQ(differingPixels(saved, *clip), 0);
}

TEST_F(OnWayland, F12AsksTheCompositorToMinimise) {
    // The protocol log shows what the program asked of the compositor.
    ChildProcess& skrimo = startSkrimo({{"WAYLAND_DEBUG", "client"}});
    session->key("F12");
    ASSERT_TRUE(session->waitForView([](const View& v) { return titled(v, kMessageTitle); }))
        << "no advice after F12";
    session->key("Return");
    ASSERT_TRUE(session->waitForNoView([](const View& v) { return titled(v, kMessageTitle); }));
    EXPECT_TRUE(waitUntil(
        [&] { return skrimo.standardError().find("set_minimized()") != std::string::npos; }, 5s));
    // sway does not minimise: the window stays, with the keyboard, and F12 restores it
    // without a message.
    ASSERT_TRUE(
        session->waitForView([](const View& v) { return titled(v, kMainTitle) && v.focused; }));
    session->key("F12");
    EXPECT_FALSE(session->waitForView([](const View& v) { return titled(v, kMessageTitle); }, 1s));
    // A capture still works, and the window comes back after it.
    session->key("F9");
    EXPECT_TRUE(clipboardOfSize({kDesktop.width, kDesktop.height}, "after-f12.png"));
}

TEST_F(OnWayland, WithoutPortalThePortalRoadEndsWithAMessage) {
    // A session bus where no portal runs (and none can be started); the screen is read through
    // the portal, as on a desktop whose compositor lends no picture of its own.
    const fs::path config = session->folder() / "bare-bus.conf";
    std::ofstream(config) << "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>"
                             "<auth>EXTERNAL</auth><policy context=\"default\">"
                             "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
                             "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>";
    ChildProcess& bus = session->start(
        {"dbus-daemon", "--config-file=" + config.string(), "--nofork", "--print-address=1"});
    std::string address;
    ASSERT_TRUE(waitUntil(
        [&] {
            address = bus.standardOutput();
            return address.find('\n') != std::string::npos;
        },
        5s));
    address.erase(address.find('\n'));

    // Something on the clipboard that must stay.
    const fs::path kept = session->folder() / "kept.png";
    ASSERT_EQ(runCommand({"convert", "-size", "7x5", "xc:#336699", kept.string()}).exitCode, 0);
    session->copyToClipboard(kept, "image/png");
    ASSERT_TRUE(waitUntil([&] { return session->clipboardPng("kept-before.png").has_value(); }));

    ChildProcess& skrimo =
        startSkrimo({{"DBUS_SESSION_BUS_ADDRESS", address}, {"SKRIMO_SCREEN_SOURCE", "portal"}});
    for (const char* key : {"F9", "F8"}) {
        session->key(key);
        ASSERT_TRUE(session->waitForView([](const View& v) { return titled(v, kMessageTitle); }))
            << "no message after " << key;
        EXPECT_TRUE(session->waitForView([](const View& v) { return titled(v, kMainTitle); }));
        session->key("Return");
        ASSERT_TRUE(session->waitForNoView([](const View& v) { return titled(v, kMessageTitle); }));
        EXPECT_FALSE(session->waitForView([](const View& v) { return v.fullscreen; }, 500ms));
    }
    EXPECT_NE(skrimo.standardError().find("no desktop portal is running"), std::string::npos)
        << skrimo.standardError();
    EXPECT_TRUE(skrimo.running());
    const auto after = session->clipboardPng("kept-after.png");
    ASSERT_TRUE(after);
    EXPECT_EQ(differingPixels(*after, kept), 0);
}

} // namespace
} // namespace e2e
