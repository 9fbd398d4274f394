// Skrimo on a Wayland desktop of two outputs side by side that show the coordinate pattern: the
// screen is read by the compositor or its desktop portal (the roads to it are in
// wayland_screen_e2e_test.cpp), the frozen screen is a full-screen window on each output, the
// clipboard goes through the compositor. The same cases
// run on each desktop of the test beds; SKRIMO_WAYLAND_BED chooses it ("sway", "gnome",
// "kde"), and ctest runs one test a desktop (wayland_e2e_sway, ...). One desktop serves every
// case; each case starts its own copy of skrimo.
#include "tests/e2e/support/images.h"
#include "tests/e2e/support/suite_desktop.h"
#include "tests/e2e/support/x_session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

namespace e2e {
namespace {

namespace fs = std::filesystem;

// Cases that fail on a desktop today because of a fault of the program's, each with its fault.
// There they are skipped, with the fault as the reason; SKRIMO_WAYLAND_KNOWN_FAULTS=run runs
// them all the same. A case whose fault is mended leaves this list.
struct KnownFault {
    Desktop desktop;
    const char* test;
    const char* fault;
};
const std::vector<KnownFault> kKnownFaults{};

// Where each desktop puts its outputs, and what the pattern covers.
struct Layout {
    std::vector<Size> outputs;
    Rect desktop;
    Rect first;
    Rect second;
    // Where the first output shows the pattern: below GNOME's top bar.
    Rect firstPattern;
    // The second output without the pointer's corner (below): the portals of sway and KDE
    // may draw the pointer into their pictures.
    Rect secondBesidePointer;
    // The part of the desktop that no output covers (black in its picture), when there is one.
    std::optional<Rect> noOutput;
    // Where the pointer waits during captures: the desktop's last pixel, so that its arrow
    // falls beyond the outputs.
    Point pointerAside;
};

Layout layoutOf(Desktop desktop) {
    if (desktop == Desktop::Kde) { // KWin's virtual outputs all have one size
        return {{{1920, 1080}, {1920, 1080}},
                {0, 0, 3840, 1080},
                {0, 0, 1920, 1080},
                {1920, 0, 1920, 1080},
                {0, 0, 1920, 1080},
                {1920, 0, 1916, 1076},
                std::nullopt,
                {3839, 1079}};
    }
    const int topBar = desktop == Desktop::Gnome ? 32 : 0;
    return {{{1920, 1080}, {1280, 1024}},
            {0, 0, 3200, 1080},
            {0, 0, 1920, 1080},
            {1920, 0, 1280, 1024},
            {0, topBar, 1920, 1080 - topBar},
            {1920, 0, 1276, 1020},
            Rect{1920, 1024, 1280, 56},
            {3199, 1023}};
}

constexpr Rgb kBlack{0, 0, 0};
// A portal's picture takes seconds where the machine is busy (10 s seen with KDE's).
constexpr Ms kFrozenWait = 20s;
const std::string kMainTitle = "Skrimo v4.1";
const std::string kMessageTitle = "Skrimo  Win95";
const std::string kViewerTitle = "Skrimo Clipboard Viewer";

long long area(const Rect& r) {
    return static_cast<long long>(r.width) * r.height;
}

// The faults that keep the running case off this desktop, one a line; empty when it runs.
std::string knownFaults(Desktop desktop) {
    const char* run = std::getenv("SKRIMO_WAYLAND_KNOWN_FAULTS");
    if (run != nullptr && std::string(run) == "run") {
        return {};
    }
    const std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
    std::ostringstream faults;
    for (const KnownFault& f : kKnownFaults) {
        if (f.desktop == desktop && test == f.test) {
            faults << "known fault on " << desktopName(desktop) << ": " << f.fault << "\n";
        }
    }
    return faults.str();
}

class OnWayland : public testing::Test {
protected:
    static void SetUpTestSuite() { session.start(layout.outputs, layout.pointerAside); }
    static void TearDownTestSuite() { session.stop(); }

    void SetUp() override {
        if (!session.require()) {
            return;
        }
        if (const std::string faults = knownFaults(desktop); !faults.empty()) {
            GTEST_SKIP() << faults << "(SKRIMO_WAYLAND_KNOWN_FAULTS=run runs it all the same)";
        }
    }

    void TearDown() override {
        if (session) {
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
            first |= v.fullscreen && v.visible && v.rect == layout.first;
            second |= v.fullscreen && v.visible && v.rect == layout.second;
        }
        return first && second;
    }

    static bool frozenGone() {
        return session->waitForNoView([](const View& v) { return v.fullscreen; });
    }

    // Polls the clipboard until it holds a picture of `size`. On GNOME each read takes the
    // keyboard for a moment: call it once the capture is over.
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

    static std::optional<fs::path> clipboardOfDesktop(const std::string& name) {
        return clipboardOfSize({layout.desktop.width, layout.desktop.height}, name);
    }

    // The viewer that a whole-screen capture opens, with the keyboard: the capture is over.
    static std::optional<View> viewerWithKeyboard() {
        return session->waitForView(
            [](const View& v) { return titled(v, kViewerTitle) && v.focused; });
    }

    // The pixels in which a desktop-sized picture differs from the compositor's own.
    static long long differingFromReference(const fs::path& picture) {
        const Image captured = readImage(picture);
        const Image expected = readImage(session.reference());
        if (captured.pixels.size() != expected.pixels.size()) {
            return area(layout.desktop);
        }
        long long differing = 0;
        for (std::size_t i = 0; i < captured.pixels.size(); ++i) {
            differing += captured.pixels[i] == expected.pixels[i] ? 0 : 1;
        }
        return differing;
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
        session->pointerMove(layout.pointerAside.x, layout.pointerAside.y);
        session->key("F8");
        ASSERT_TRUE(waitUntil(frozenShown, kFrozenWait)) << "no frozen screen";
        drag(from, to, keys);
        EXPECT_TRUE(frozenGone());
        const Size size{to.x - from.x - 2 + grownLeft, to.y - from.y - 2};
        const auto clip = clipboardOfSize(size, "section-" + std::to_string(from.x) + "-" +
                                                    std::to_string(from.y) + ".png");
        ASSERT_TRUE(clip) << "no " << size.width << "x" << size.height << " clipboard image";
        EXPECT_EQ(readImage(*clip).pixelsMatchingPattern({from.x + 1 - grownLeft, from.y + 1}),
                  static_cast<long long>(size.width) * size.height)
            << "drag from " << from.x << "," << from.y;
    }

    static bool titled(const View& v, const std::string& title) {
        return titleMatches(desktop, v.title, title) && v.visible;
    }

    static const Desktop desktop;
    static const Layout layout;
    static SuiteDesktop session;
};

const Desktop OnWayland::desktop = desktopFromEnvironment();
const Layout OnWayland::layout = layoutOf(OnWayland::desktop);
SuiteDesktop OnWayland::session{OnWayland::desktop};

TEST_F(OnWayland, WholeScreenIsTheCompositorsPictureWithNothingOfSkrimo) {
    startSkrimo();
    session->pointerMove(layout.pointerAside.x, layout.pointerAside.y);
    session->key("F9");
    // The viewer shows the capture, beside the main window.
    const auto viewer = viewerWithKeyboard();
    ASSERT_TRUE(viewer) << "no viewer with the focus";
    ASSERT_TRUE(session->waitForView([](const View& v) { return titled(v, kMainTitle); }));
    const auto clip = clipboardOfDesktop("whole.png");
    ASSERT_TRUE(clip) << "no desktop-sized clipboard image";
    // The main window stood on the first output: the picture is the desktop without it.
    EXPECT_EQ(differingFromReference(*clip), 0);
    EXPECT_EQ(
        readImage(*clip, layout.firstPattern).pixelsMatchingPattern({0, layout.firstPattern.y}),
        area(layout.firstPattern));
    EXPECT_EQ(
        readImage(*clip, layout.secondBesidePointer).pixelsMatchingPattern({layout.second.x, 0}),
        area(layout.secondBesidePointer));
    if (layout.noOutput) {
        EXPECT_EQ(readImage(*clip, *layout.noOutput).count(kBlack), area(*layout.noOutput));
    }
    // The portal's scratch file is gone.
    EXPECT_FALSE(fs::exists("/tmp/out.png"));

    const auto shown = [&] {
        // Where the compositor has the viewer now: a desktop may still move it after it first
        // lists it. Below the rows where the capture holds GNOME's top bar (black, with words).
        const auto now =
            session->waitForView([](const View& v) { return titled(v, kViewerTitle); });
        if (!now) {
            return false;
        }
        const Rect inside{now->rect.x + 10, now->rect.y + 40 + layout.firstPattern.y, 100, 100};
        const Image part = readImage(session->screenshot("viewer.png"), inside);
        // Scaled or not, the viewer's pixels are the capture's: pattern colours, not its own.
        return part.count(Rgb{212, 208, 200}) == 0 && part.count(Rgb{255, 255, 255}) < 100 &&
               part.count(kBlack) < 100;
    };
    // A software-rendered desktop on a busy machine may take seconds to show the next frame.
    EXPECT_TRUE(waitUntil(shown, kFrozenWait, 200ms)) << "the viewer does not show the capture";
}

TEST_F(OnWayland, SectionsOnEachOutputArrowKeyAndCancel) {
    struct Section {
        const char* where;
        Point from;
        Point to;
        std::vector<std::string> keys;
        int grownLeft;
    };
    const std::vector<Section> sections{
        {"first output", {100, 80}, {400, 300}, {}, 0},
        {"second output", {2200, 300}, {2500, 500}, {}, 0},
        // One Left arrow moves the corner one pixel left: a column more.
        {"second output, Left arrow", {2300, 200}, {2500, 400}, {"Left"}, 1},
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
    ASSERT_TRUE(waitUntil(frozenShown, kFrozenWait));
    session->key("Escape");
    EXPECT_TRUE(frozenGone());
    EXPECT_TRUE(session->waitForView([](const View& v) { return titled(v, kMainTitle); }));
    const auto after = session->clipboardPng("after-cancel.png");
    ASSERT_TRUE(after);
    EXPECT_EQ(differingPixels(*before, *after), 0);
    // And the next capture is a capture, not a cancel.
    SCOPED_TRACE("after Esc, the first output with a Left arrow");
    expectExactSection({300, 200}, {500, 400}, {"Left"}, 1);
}

// The viewer that the last capture opened leaves the screen before it is read: a section where
// it stood is the desktop's. Three times, from the viewer each capture opens anew. After a
// section the compositor may leave the keyboard with the main window (GNOME does, now and then,
// when the viewer asks for it): F8 works from either, and the viewer stands on the screen.
TEST_F(OnWayland, SectionsWhereTheViewerStoodAreTheDesktops) {
    startSkrimo();
    session->pointerMove(layout.pointerAside.x, layout.pointerAside.y);
    session->key("F9");
    for (int capture = 0; capture < 3; ++capture) {
        SCOPED_TRACE("section " + std::to_string(capture));
        const auto viewer = session->waitForView(
            [](const View& v) { return titled(v, kViewerTitle) && v.visible; });
        ASSERT_TRUE(viewer) << "no viewer on the screen";
        const Point from{viewer->rect.x + 100 + 50 * capture, viewer->rect.y + 100};
        expectExactSection(from, {from.x + 240, from.y + 160});
    }
}

// No program may move the pointer here: the arrow keys move a crosshair that the frozen screen
// draws, inverting the pixels beneath; Enter presses, the arrows drag, Enter releases. The
// section equals the mouse drag between the same corners pixel for pixel. Before any arrow,
// Enter cancels as every other key does.
TEST_F(OnWayland, KeyboardSectionEqualsTheMouseDrag) {
    const Point from{300, 200};
    const Point to{500, 400};
    startSkrimo();
    // The mouse drag's section, then a whole-screen capture, so that the clipboard holds the
    // keyboard's section only once it is captured. Each capture is over once its viewer shows:
    // a clipboard read before then takes the keyboard while the viewer asks for it, and GNOME
    // may leave it elsewhere.
    expectExactSection(from, to);
    const auto byMouse = clipboardOfSize({198, 198}, "mouse.png");
    ASSERT_TRUE(byMouse);
    session->key("F9");
    ASSERT_TRUE(viewerWithKeyboard()) << "no viewer with the keyboard after the whole screen";
    ASSERT_TRUE(clipboardOfDesktop("whole.png"));

    session->pointerMove(layout.pointerAside.x, layout.pointerAside.y);
    session->key("F8");
    ASSERT_TRUE(waitUntil(frozenShown, kFrozenWait)) << "no frozen screen";
    // The real pointer stays where it is, apart from the crosshair.
    session->pointerOnto(from.x - 30, from.y);
    for (int i = 0; i < 3; ++i) {
        session->key("Right", "shift");
    }
    const auto crosshairAt = [](Point p) {
        const Image shown = readImage(session->screenshot("crosshair.png"));
        for (const Point arm : {Point{p.x + 5, p.y}, Point{p.x, p.y + 5}}) {
            const Rgb beneath = patternColour(arm.x, arm.y);
            const Rgb inverted{static_cast<std::uint8_t>(255 - beneath.r),
                               static_cast<std::uint8_t>(255 - beneath.g),
                               static_cast<std::uint8_t>(255 - beneath.b)};
            if (shown.at(arm.x, arm.y) != inverted) {
                return false;
            }
        }
        return true;
    };
    ASSERT_TRUE(waitUntil([&] { return crosshairAt(from); }, kFrozenWait, 100ms))
        << "no crosshair at " << from.x << "," << from.y;
    session->key("Return");
    for (int i = 0; i < 20; ++i) {
        session->key("Right", "shift");
        session->key("Down", "shift");
    }
    session->key("Return");
    EXPECT_TRUE(frozenGone());
    // After a section the keyboard may stay with the main window: the viewer on the screen
    // says the capture is over, and F8 works from either window.
    ASSERT_TRUE(session->waitForView([](const View& v) { return titled(v, kViewerTitle); }))
        << "no viewer after the keyboard's section";
    const auto byKeys = clipboardOfSize({198, 198}, "keys.png");
    ASSERT_TRUE(byKeys) << "no 198x198 clipboard image";
    EXPECT_EQ(differingPixels(*byMouse, *byKeys), 0);

    // Enter before any arrow cancels: the clipboard keeps the keyboard's section.
    session->key("F8");
    ASSERT_TRUE(waitUntil(frozenShown, kFrozenWait));
    session->key("Return");
    EXPECT_TRUE(frozenGone());
    EXPECT_TRUE(session->waitForView([](const View& v) { return titled(v, kMainTitle); }));
    const auto after = session->clipboardPng("after-cancel.png");
    ASSERT_TRUE(after);
    EXPECT_EQ(differingPixels(*byKeys, *after), 0);
}

TEST_F(OnWayland, SectionAcrossTheOutputs) {
    // The compositor keeps sending the pointer to the window where the button went down, so a
    // drag may end on the other output; the outline shows on the first one only.
    const Point from{1800, 300};
    startSkrimo();
    expectExactSection(from, {2100, 500});
    // Each output's part against the compositor's own picture of it.
    const auto clip = session->clipboardPng("across.png");
    ASSERT_TRUE(clip);
    const Image section = readImage(*clip);
    const Image desktopShot = readImage(session.reference());
    for (const auto& [output, place] :
         {std::pair{"first", layout.first}, {"second", layout.second}}) {
        long long inside = 0;
        long long differing = 0;
        for (int y = 0; y < section.height; ++y) {
            for (int x = 0; x < section.width; ++x) {
                const Point at{from.x + 1 + x, from.y + 1 + y};
                if (at.x >= place.x && at.x < place.x + place.width) {
                    ++inside;
                    differing += section.at(x, y) == desktopShot.at(at.x, at.y) ? 0 : 1;
                }
            }
        }
        EXPECT_GT(inside, 0) << output;
        EXPECT_EQ(differing, 0) << "of " << inside << " pixels on the " << output << " output";
    }
}

TEST_F(OnWayland, SaveAsWritesTheCapture) {
    startSkrimo();
    session->pointerMove(layout.pointerAside.x, layout.pointerAside.y);
    session->key("F9");
    ASSERT_TRUE(viewerWithKeyboard());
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
    // The file is the desktop as the compositor shows it (the whole-screen case holds the
    // clipboard to the same picture).
    EXPECT_EQ(differingFromReference(saved), 0);
}

// Alt+F in the viewer opens the main window's File menu, a popup of that window made with the
// viewer's key press, with its first item active and the keys: Enter there opens Save As.
TEST_F(OnWayland, AltFInTheViewerOpensTheFileMenu) {
    startSkrimo();
    session->pointerMove(layout.pointerAside.x, layout.pointerAside.y);
    session->key("F9");
    ASSERT_TRUE(viewerWithKeyboard());
    session->key("f", "alt");
    session->key("Return");
    EXPECT_TRUE(session->waitForView([](const View& v) { return titled(v, "Save As"); }))
        << "Enter in the File menu opened no Save As";
}

// The windows carry the name of the program's desktop entry (their app id), by which the
// desktop shows them with the entry's name, icon and actions.
TEST_F(OnWayland, WindowsNameTheDesktopEntry) {
    startSkrimo();
    const auto panel = session->waitForView([](const View& v) { return titled(v, kMainTitle); });
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->appId, "com.example.skrimo");
}

// From the command line, with no panel: the file is the desktop as the compositor shows it.
TEST_F(OnWayland, WholeScreenOutputIsTheCompositorsPicture) {
    session->pointerMove(layout.pointerAside.x, layout.pointerAside.y);
    const fs::path out = session->folder() / "output.png";
    const CommandResult run = session->run(
        {skrimoExecutable().string(), "--whole-screen", "--output", out.string()}, 60s);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(imageSize(out), (Size{layout.desktop.width, layout.desktop.height}));
    EXPECT_EQ(differingFromReference(out), 0);
    // No panel showed, and none is left.
    EXPECT_FALSE(session->waitForView([](const View& v) { return titled(v, kMainTitle); }, 0s));
}

TEST_F(OnWayland, F12Minimises) {
    // The protocol log shows what the program asked of the compositor.
    ChildProcess& skrimo = startSkrimo({{"WAYLAND_DEBUG", "client"}});
    session->key("F12");
    ASSERT_TRUE(session->waitForView([](const View& v) { return titled(v, kMessageTitle); }))
        << "no advice after F12";
    session->key("Return");
    ASSERT_TRUE(session->waitForNoView([](const View& v) { return titled(v, kMessageTitle); }));
    EXPECT_TRUE(waitUntil(
        [&] { return skrimo.standardError().find("set_minimized()") != std::string::npos; }, 5s));
    if (desktop == Desktop::Sway) {
        // sway does not minimise: the window stays, with the keyboard, and F12 restores it
        // without a message.
        ASSERT_TRUE(
            session->waitForView([](const View& v) { return titled(v, kMainTitle) && v.focused; }));
        session->key("F12");
        EXPECT_FALSE(
            session->waitForView([](const View& v) { return titled(v, kMessageTitle); }, 1s));
        // A capture still works, and the window comes back after it.
        session->key("F9");
        ASSERT_TRUE(viewerWithKeyboard());
        EXPECT_TRUE(clipboardOfDesktop("after-f12.png"));
        return;
    }
    // The window is minimised, and stays so.
    const auto minimised = [](const View& v) {
        return v.title == kMainTitle && v.minimized;
    };
    ASSERT_TRUE(session->waitForView(minimised)) << "the main window was not minimised";
    EXPECT_FALSE(session->waitForView([](const View& v) { return titled(v, kMainTitle); }, 2s))
        << "the main window came back by itself";
}

TEST_F(OnWayland, F12FromTheViewerMinimisesAndBringsTheWindowBack) {
    if (desktop == Desktop::Sway) {
        GTEST_SKIP() << "sway does not minimise: F12Minimises covers its way";
    }
    startSkrimo();
    session->pointerMove(layout.pointerAside.x, layout.pointerAside.y);
    session->key("F9");
    ASSERT_TRUE(viewerWithKeyboard()) << "no viewer with the focus";
    session->key("F12");
    ASSERT_TRUE(session->waitForView([](const View& v) { return titled(v, kMessageTitle); }))
        << "no advice after F12";
    session->key("Return");
    ASSERT_TRUE(session->waitForNoView([](const View& v) { return titled(v, kMessageTitle); }));
    ASSERT_TRUE(session->waitForView([](const View& v) {
        return titleMatches(desktop, v.title, kMainTitle) && v.minimized;
    })) << "the main window was not minimised";
    // The keyboard is back with the viewer, and F12 there brings the main window back.
    ASSERT_TRUE(viewerWithKeyboard()) << "the viewer lost the keyboard";
    session->key("F12");
    EXPECT_TRUE(session->waitForView([](const View& v) {
        return titled(v, kMainTitle) && !v.minimized;
    })) << "F12 did not bring the main window back";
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

// A clipboard owner that offers pictures and never sends them (as the clipboard bridges of
// virtual machines and remote desktops may) holds nothing up: each activation of the viewer
// asks the clipboard again, and a command given right after is answered at once each time.
// A reading that waited for the owner would hold the program up a second for each picture type
// offered, five seconds here. A picture that an owner does send still shows.
TEST_F(OnWayland, SilentClipboardOwnerFreezesNothing) {
    if (desktop != Desktop::Sway) {
        GTEST_SKIP() << "the silent owner needs the wlroots data-control protocol, and the case "
                        "moves the keyboard between windows with swaymsg: sway only";
    }
    // Gives the window the keyboard and waits until the program has taken it: the toolkit settles
    // which window is active only after a round trip with the compositor, so a window that loses
    // the keyboard and gets it back before that stays active and reads nothing anew.
    const auto focus = [](const std::string& title) {
        ASSERT_EQ(session->run({"swaymsg", "[title=\"^" + title + "$\"] focus"}).exitCode, 0)
            << title;
        session->waitUntilSkrimoHasKeyboard();
    };
    // Where the viewer shows the top-left corner of the clipboard's picture (none: its plain
    // background).
    const auto viewerArea = [] {
        const auto viewer =
            session->waitForView([](const View& v) { return titled(v, kViewerTitle); });
        if (!viewer) {
            return Image{};
        }
        const Rect area{viewer->rect.x + 20, viewer->rect.y + 50, 100, 80};
        return readImage(session->screenshot("viewer.png"), area);
    };
    ChildProcess& skrimo = startSkrimo();
    session->pointerMove(layout.pointerAside.x, layout.pointerAside.y);
    session->key("F9");
    ASSERT_TRUE(viewerWithKeyboard()) << "no viewer with the focus";

    // A program that sends its picture: the viewer shows it once it is activated again.
    const fs::path sent = session->folder() / "sent.png";
    const Rgb sentColour{0x33, 0x66, 0x99};
    ASSERT_EQ(runCommand({"convert", "-size", "200x150", "xc:#336699", sent.string()}).exitCode, 0);
    session->copyToClipboard(sent, "image/png");
    ASSERT_TRUE(waitUntil([&] {
        const auto png = session->clipboardPng("sent-pasted.png");
        return png && imageSize(*png) == Size{200, 150};
    }));
    focus(kMainTitle);
    focus(kViewerTitle);
    EXPECT_TRUE(waitUntil([&] { return viewerArea().count(sentColour) == 100 * 80; }, 5s, 200ms))
        << "the viewer does not show the picture on the clipboard";

    ChildProcess& owner = session->start({WAYLAND_SILENT_CLIPBOARD_OWNER, "image/png", "image/bmp",
                                          "image/jpeg", "image/gif", "image/tiff"});
    ASSERT_TRUE(waitUntil([&] {
        return owner.standardOutput().find("ready") != std::string::npos;
    })) << owner.standardError();
    for (int activation = 0; activation < 3; ++activation) {
        SCOPED_TRACE("activation " + std::to_string(activation));
        focus(kMainTitle);
        const auto activated = std::chrono::steady_clock::now();
        focus(kViewerTitle);
        session->key("p", "ctrl");
        const auto print = session->waitForView([](const View& v) { return titled(v, "Print"); });
        ASSERT_TRUE(print) << "no Print window";
        EXPECT_LT(std::chrono::steady_clock::now() - activated, 2s)
            << "the Print window came late: the viewer's activation held the program up";
        session->key("c", "alt");
        ASSERT_TRUE(session->waitForNoView([](const View& v) { return titled(v, "Print"); }));
    }
    EXPECT_NE(owner.standardOutput().find("asked for image/png"), std::string::npos)
        << "the viewer never asked the owner for its picture";
    EXPECT_NE(skrimo.standardError().find("the clipboard's owner does not send its image/png"),
              std::string::npos)
        << "the program did not give up on the owner";
    // Nothing came: the viewer shows its plain background once the program has given up on the
    // read of its last activation. Each activation asks anew and only the latest read is shown,
    // so until then the viewer may still show what it showed before.
    Image shown;
    EXPECT_TRUE(waitUntil(
        [&] {
            shown = viewerArea();
            return !shown.pixels.empty() && shown.count(sentColour) == 0 &&
                   shown.count(shown.pixels.front()) == 100 * 80;
        },
        3s, 200ms))
        << "the viewer does not show its plain background: " << shown.count(sentColour)
        << " of its pixels show the picture read before";
    EXPECT_TRUE(session->waitForView([](const View& v) { return titled(v, kMainTitle); }));
    // The cases after this one find no clipboard that never answers.
    owner.stop();
}

TEST_F(OnWayland, NoFileOfACaptureIsLeftBehind) {
    const std::vector<FileStamp> before = session->files();
    startSkrimo();
    session->pointerMove(layout.pointerAside.x, layout.pointerAside.y);
    session->key("F9");
    ASSERT_TRUE(viewerWithKeyboard());
    session->key("F8");
    ASSERT_TRUE(waitUntil(frozenShown, kFrozenWait)) << "no frozen screen";
    drag({100, 80}, {300, 200});
    ASSERT_TRUE(frozenGone());
    // What the captures wrote while the program still runs: gone once each capture is over.
    // The desktop's own files are its business: its caches (GNOME's shell fills its sound
    // cache as it plays the shutter sound) and the locks of the X servers it starts.
    const fs::path caches = session->home() / ".cache";
    std::ostringstream left;
    for (const fs::path& f : WaylandSession::newFiles(before, session->files())) {
        const std::string name = f.filename().string();
        const bool xLock =
            f.parent_path() == "/tmp" && name.starts_with(".X") && name.ends_with("-lock");
        if (!f.string().starts_with(caches.string() + "/") && !xLock) {
            left << "\n  " << f.string();
        }
    }
    EXPECT_EQ(left.str(), "") << "left behind";
}

} // namespace
} // namespace e2e
