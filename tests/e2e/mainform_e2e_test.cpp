// The main window as the user meets it: placed, captioned, on top, parked by F12, and ending
// the program when closed.
#include "tests/e2e/support/case_name.h"
#include "tests/e2e/support/x_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <stdexcept>
#include <thread>

namespace e2e {
namespace {

const std::string kMainTitle = "Skrimo v4.1";
const std::string kMessageTitle = "Skrimo  Win95";
constexpr Rgb kMagenta{255, 0, 255};
// 4680 x 2760 twips at 15 twips per pixel, frame included, at the top-left corner.
constexpr Rect kStartFrame{0, 0, 312, 184};

// The window is first mapped before its frame is known and takes its size a moment later.
bool settlesAt(XSession& session, WindowId window, Rect place) {
    return waitUntil([&] { return session.frame(window) == place; }, 3s);
}

class MainWindowOnScreen : public testing::TestWithParam<Size> {};

TEST_P(MainWindowOnScreen, OpensAtTheTopLeftCornerWithItsCaption) {
    XSession session({.width = GetParam().width, .height = GetParam().height});
    SkrimoApp& app = session.startSkrimo();
    EXPECT_EQ(session.windows().title(app.mainWindow()), kMainTitle);
    EXPECT_TRUE(settlesAt(session, app.mainWindow(), kStartFrame))
        << session.frame(app.mainWindow());
    const auto state = session.windows().atomNames(
        session.windows().property32(app.mainWindow(), "_NET_WM_STATE"));
    EXPECT_NE(std::find(state.begin(), state.end(), "_NET_WM_STATE_ABOVE"), state.end())
        << "not kept above other windows";
    // A fixed size: the window manager offers neither resizing nor maximising.
    const auto actions = session.windows().atomNames(
        session.windows().property32(app.mainWindow(), "_NET_WM_ALLOWED_ACTIONS"));
    ASSERT_NE(std::find(actions.begin(), actions.end(), "_NET_WM_ACTION_CLOSE"), actions.end());
    for (const char* refused : {"_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ",
                                "_NET_WM_ACTION_MAXIMIZE_VERT"}) {
        EXPECT_EQ(std::find(actions.begin(), actions.end(), refused), actions.end()) << refused;
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, MainWindowOnScreen,
                         testing::Values(Size{1024, 768}, Size{3840, 2160}), SizeName());

TEST(MainWindow, StaysAboveAWindowActivatedAfterIt) {
    XSession session;
    SkrimoApp& app = session.startSkrimo();
    ASSERT_TRUE(settlesAt(session, app.mainWindow(), kStartFrame));
    session.start({"xmessage", "-bg", "magenta", "-geometry", "400x300+150+100", "over"});
    const auto other = session.waitForWindow("xmessage");
    ASSERT_TRUE(other);
    session.activate(*other);
    EXPECT_EQ(session.activeWindow(), other);
    EXPECT_TRUE(session.isAbove(app.mainWindow(), *other));

    const Rect main = session.frame(app.mainWindow());
    const Rect covering = session.frame(*other);
    const Rect overlap = main.intersected(covering);
    ASSERT_FALSE(overlap.empty()) << main << " " << covering;
    const auto shot = session.screenshot();
    EXPECT_EQ(readImage(shot, overlap).count(kMagenta), 0) << "the other window shows through";
    // The check above would see the other window where it is not covered.
    const Rect uncovered{main.right(), covering.y + 40, 50, 50};
    EXPECT_GT(readImage(shot, uncovered).count(kMagenta), 0);
}

// A window of another program, given the focus.
WindowId focusAnotherWindow(XSession& session) {
    session.start({"xmessage", "-geometry", "+400+300", "another program"});
    const auto other = session.waitForWindow("xmessage");
    if (!other) {
        throw std::runtime_error("xmessage did not show");
    }
    session.activate(*other);
    return *other;
}

// The user's ways back to the parked window.
void f12InAnotherWindow(XSession& session, WindowId /*main*/) {
    const WindowId other = focusAnotherWindow(session);
    ASSERT_EQ(session.activeWindow(), other);
    session.key("F12");
}

void fromTheTaskbar(XSession& session, WindowId main) {
    focusAnotherWindow(session);
    session.activate(main); // as a taskbar entry does: _NET_ACTIVE_WINDOW
}

struct HideShowCase {
    const char* name;
    bool windowManager;
    void (*wayBack)(XSession&, WindowId);
};

class HideShow : public testing::TestWithParam<HideShowCase> {};

TEST_P(HideShow, F12ParksTheWindowLeftOfTheScreenAndBringsItBack) {
    XSession session({.windowManager = GetParam().windowManager});
    SkrimoApp& app = session.startSkrimo();
    const WindowId main = app.mainWindow();
    ASSERT_TRUE(settlesAt(session, main, kStartFrame)) << session.frame(main);
    const Rect shown = kStartFrame;
    session.activate(main);

    session.key("F12");
    const auto box = session.waitForWindow(kMessageTitle);
    ASSERT_TRUE(box) << "no message after F12";
    // The message belongs to the main window and stays readable although its owner is away.
    EXPECT_EQ(session.windows().property32(*box, "WM_TRANSIENT_FOR"),
              std::vector<std::uint32_t>{main});
    const Rect screen{0, 0, session.screenSize().width, session.screenSize().height};
    EXPECT_TRUE(waitUntil([&] {
        const Rect boxFrame = session.frame(*box);
        return boxFrame.intersected(screen) == boxFrame;
    })) << session.frame(*box);
    // -(4680 + 360) twips is -336 pixels; a window manager may keep a strip on the screen
    // until the message is closed.
    ASSERT_TRUE(waitUntil([&] { return session.frame(main).x < 0; }, 3s));
    const Rect parked = session.frame(main);
    if (session.hasWindowManager()) {
        EXPECT_GE(parked.x, -336);
        EXPECT_LE(parked.right(), parked.width / 4) << parked;
    } else {
        EXPECT_EQ(parked.x, -336);
    }
    EXPECT_EQ(parked.y, shown.y);

    // Once the message is closed, nothing of the window shows: minimised where a window
    // manager would keep that strip, and it keeps its taskbar entry (iconic, not withdrawn).
    session.key("Return");
    ASSERT_TRUE(session.waitForNoWindow(kMessageTitle));
    EXPECT_TRUE(waitUntil([&] { return !session.showsOnScreen(main); }, 3s))
        << "the parked window still shows: " << session.frame(main);
    if (session.hasWindowManager()) {
        constexpr std::uint32_t kIconicState = 3;
        EXPECT_TRUE(waitUntil([&] {
            const auto state = session.windows().property32(main, "WM_STATE");
            return !state.empty() && state.front() == kIconicState;
        })) << "not minimised";
    }

    GetParam().wayBack(session, main);
    EXPECT_TRUE(settlesAt(session, main, shown)) << session.frame(main);
    EXPECT_TRUE(session.showsOnScreen(main));
    EXPECT_TRUE(waitUntil([&] { return session.activeWindow() == main; }, 2s))
        << "the window came back without the focus";
    EXPECT_FALSE(session.waitForWindow(kMessageTitle, 300ms)) << "the way back asks nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, HideShow,
    testing::Values(HideShowCase{"OpenboxF12InAnotherWindow", true, f12InAnotherWindow},
                    HideShowCase{"OpenboxFromTheTaskbar", true, fromTheTaskbar},
                    HideShowCase{"NoWindowManagerF12InAnotherWindow", false, f12InAnotherWindow}),
    CaseName());

// Another program holds F8 for itself: the other keys cannot all be held for the window, so
// it stays the active one, moved off the screen as far as the window manager lets it, with
// its keys, as where no key can be held.
TEST(HideShowWithF8HeldElsewhere, KeepsTheWindowActiveWithItsKeys) {
    XSession session;
    const auto ready = session.folder() / "key-held";
    session.start({KEY_HOLDER, ready.string()});
    ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(ready); }, 5s));
    SkrimoApp& app = session.startSkrimo();
    const WindowId main = app.mainWindow();
    ASSERT_TRUE(settlesAt(session, main, kStartFrame)) << session.frame(main);
    session.activate(main);

    session.key("F12");
    ASSERT_TRUE(session.waitForWindow(kMessageTitle)) << "no message after F12";
    session.key("Return");
    ASSERT_TRUE(session.waitForNoWindow(kMessageTitle));
    ASSERT_TRUE(waitUntil([&] { return session.activeWindow() == main; }, 2s))
        << "the parked window did not get the focus back";
    EXPECT_LT(session.frame(main).x, 0);
    const auto state = session.windows().property32(main, "WM_STATE");
    ASSERT_FALSE(state.empty());
    EXPECT_EQ(state.front(), 1U) << "minimised without its keys"; // NormalState
    session.key("F12");
    EXPECT_TRUE(settlesAt(session, main, kStartFrame)) << session.frame(main);
}

TEST(HideShowAfterAMove, KeepsTheTopWhereTheUserDraggedTheWindow) {
    XSession session;
    SkrimoApp& app = session.startSkrimo();
    const WindowId main = app.mainWindow();
    ASSERT_TRUE(settlesAt(session, main, kStartFrame));
    // The window takes the move reports of the first second after placing itself for the
    // window system's answers; a hand reaches the title bar later than that.
    std::this_thread::sleep_for(1200ms);

    session.dragTitleBar(main, {200, 100});
    const Rect moved{200, 100, kStartFrame.width, kStartFrame.height};
    ASSERT_TRUE(settlesAt(session, main, moved)) << session.frame(main);
    session.activate(main);
    session.key("F12");
    ASSERT_TRUE(session.waitForWindow(kMessageTitle)) << "no message after F12";
    // Moved away at the same top, then minimised once the message is closed.
    EXPECT_TRUE(waitUntil([&] { return session.frame(main).x < 0; }, 3s)) << session.frame(main);
    EXPECT_EQ(session.frame(main).y, moved.y);
    session.key("Return");
    ASSERT_TRUE(session.waitForNoWindow(kMessageTitle));
    ASSERT_TRUE(waitUntil([&] { return !session.showsOnScreen(main); }, 3s))
        << "the parked window still shows: " << session.frame(main);
    session.key("F12");
    EXPECT_TRUE(settlesAt(session, main, {0, moved.y, moved.width, moved.height}))
        << session.frame(main);
}

// Ways in which the user ends the program.
void exitByKeys(XSession& session, SkrimoApp& app) {
    session.key("alt+f");
    ASSERT_TRUE(app.waitForMenu()) << "the File menu did not open";
    session.key("e");
}

void exitByMouse(XSession& session, SkrimoApp& app) {
    // "&File" is the menu bar's first title, "&Exit" its menu's last item.
    const Rect client = *session.windows().geometry(app.mainWindow());
    session.mouseMove(client.x + 12, client.y + 10);
    session.click();
    const auto menu = app.waitForMenu();
    ASSERT_TRUE(menu) << "the File menu did not open";
    const Rect items = session.frame(*menu);
    session.mouseMove(items.x + 20, items.bottom() - 10);
    session.click();
}

void closeByAltF4(XSession& session, SkrimoApp&) {
    session.key("alt+F4");
}

void closeByRequest(XSession& session, SkrimoApp& app) {
    session.requestClose(app.mainWindow());
}

struct EndCase {
    const char* name;
    bool windowManager;
    void (*end)(XSession&, SkrimoApp&);
};

class Ending : public testing::TestWithParam<EndCase> {};

TEST_P(Ending, EndsTheProgramWithAllItsWindows) {
    XSession session({.windowManager = GetParam().windowManager});
    SkrimoApp& app = session.startSkrimo();
    session.activate(app.mainWindow());
    GetParam().end(session, app);
    const auto exitCode = app.waitForExit(2s);
    ASSERT_TRUE(exitCode) << "still running two seconds later";
    EXPECT_EQ(*exitCode, 0);
    EXPECT_TRUE(waitUntil([&] { return app.windows().empty(); }, 1s));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, Ending,
    testing::Values(EndCase{"ExitFromTheFileMenuByKeys", true, exitByKeys},
                    EndCase{"ExitFromTheFileMenuByMouse", true, exitByMouse},
                    EndCase{"AltF4", true, closeByAltF4},
                    EndCase{"CloseRequestThroughTheWindowManager", true, closeByRequest},
                    EndCase{"CloseRequestWithoutWindowManager", false, closeByRequest}),
    CaseName());

struct NoDisplayCase {
    const char* name;
    bool setDisplay; // to a display where no server runs
};

class WithoutDisplay : public testing::TestWithParam<NoDisplayCase> {};

TEST_P(WithoutDisplay, ExitsWithOneLineSayingADisplayIsNeeded) {
    EnvChanges env{{"DISPLAY", std::nullopt},
                   {"WAYLAND_DISPLAY", std::nullopt},
                   {"QT_QPA_PLATFORM", std::nullopt}};
    if (GetParam().setDisplay) {
        int number = 4000;
        while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number))) {
            ++number;
        }
        env["DISPLAY"] = ":" + std::to_string(number);
    }
    const CommandResult result = runCommand({skrimoExecutable().string()}, env, 10s);
    ASSERT_TRUE(result.finished);
    EXPECT_NE(result.exitCode, 0);
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_TRUE(result.err.ends_with('\n')) << result.err;
    std::string lower = result.err;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    EXPECT_NE(lower.find("display"), std::string::npos) << result.err;
}

INSTANTIATE_TEST_SUITE_P(Environments, WithoutDisplay,
                         testing::Values(NoDisplayCase{"DisplayUnset", false},
                                         NoDisplayCase{"NoServerOnTheDisplay", true}),
                         CaseName());

} // namespace
} // namespace e2e
