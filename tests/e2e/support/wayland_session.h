#pragma once

// End-to-end harness for Wayland: the shared test bed's headless sway desktop (one output per
// size) with PipeWire and the desktop portal on a private session bus, the real skrimo
// executable on it, keys through wtype, the pointer through a virtual pointer, and results read
// back with grim (the screen), wl-paste (the clipboard) and sway's window tree.
//
//     if (auto why = e2e::WaylandSession::unavailable()) GTEST_SKIP() << *why;
//     e2e::WaylandSession session({{1920, 1080}, {1280, 1024}});
//     e2e::ChildProcess& skrimo = session.startSkrimo();
//     session.key("F9");
//     auto clip = session.clipboardPng();
//
// sway refuses to run as root: under root the session and every program in it run as the test
// bed's user, and the session's folder (with the copies of skrimo) is that user's.

#include "tests/e2e/support/child_process.h"
#include "tests/e2e/support/geometry.h"
#include "tests/e2e/support/images.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

// A window of sway's tree; `rect` is its own surface, without sway's decoration.
struct View {
    std::string title;
    Rect rect;
    bool visible = false;
    bool fullscreen = false;
    bool focused = false;
};

class WaylandSession {
public:
    // Outputs left to right; throws when the desktop or its portal does not come up.
    explicit WaylandSession(const std::vector<Size>& outputs);
    ~WaylandSession();
    WaylandSession(const WaylandSession&) = delete;
    WaylandSession& operator=(const WaylandSession&) = delete;

    // Why the test bed cannot run here, or nothing when it can.
    static std::optional<std::string> unavailable();

    const std::filesystem::path& folder() const { return folder_; }
    // The environment that reaches the desktop and its session bus.
    const EnvChanges& environment() const { return environment_; }

    // Programs run as the session's user, on its display and bus.
    ChildProcess& start(const std::vector<std::string>& argv, const EnvChanges& extra = {});
    CommandResult run(const std::vector<std::string>& argv, Ms timeout = 10s,
                      const EnvChanges& extra = {});

    // A copy of skrimo in a folder of its own, started; returns once its main window shows.
    ChildProcess& startSkrimo(const EnvChanges& extra = {});
    // Stops the copies started so far.
    void stopSkrimo();

    // --- Keyboard (wtype: keys go to the focused window) and pointer ---
    // An XKB key name ("F9", "Escape", "Left", "Return"), with a modifier held ("ctrl"). When
    // the focused window is skrimo's, the keys wait until skrimo calls that window active: the
    // toolkit does so a round trip after the keyboard arrives, and shortcuts typed in between
    // are lost.
    void key(const std::string& name, const std::string& modifier = {});
    void type(const std::string& text);
    void pointerMove(int x, int y); // desktop (layout) coordinates
    // Moves the pointer onto a window of skrimo's that shows a cross or a text beam there, and
    // returns once the compositor draws that pointer: the window is then on screen and takes
    // the presses. A window that sway lists may still wait for its first frame and let a press
    // fall through to the desktop.
    void pointerOnto(int x, int y);
    // The same at `offset` inside the first view that `window` matches, read afresh each try: a
    // new window may still move while it takes its size.
    void pointerOnto(const std::function<bool(const View&)>& window, Point offset);
    void pointerDown();
    void pointerUp();

    // Shows the coordinate pattern (root_pattern.h) on the outputs, left to right, as their
    // backgrounds (swaybg); returns once grim sees it.
    void paintPattern(const std::vector<Size>& outputs);

    // --- Windows ---
    std::vector<View> views();
    std::optional<View> focusedView();
    // Polls sway's tree until a view satisfies `match` (or none does).
    std::optional<View> waitForView(const std::function<bool(const View&)>& match, Ms timeout = 8s);
    bool waitForNoView(const std::function<bool(const View&)>& match, Ms timeout = 8s);

    // --- Screen and clipboard ---
    // The whole desktop as grim sees it, a PNG file in the session's folder.
    std::filesystem::path screenshot(const std::string& name = "screen.png");
    // The clipboard's image/png (wl-paste); nothing when it holds no picture.
    std::optional<std::filesystem::path> clipboardPng(const std::string& name = "clipboard.png");
    // Puts a file on the clipboard (wl-copy) as the given type.
    void copyToClipboard(const std::filesystem::path& file, const std::string& type);

private:
    std::vector<std::string> asUser(const std::vector<std::string>& argv) const;
    // Makes `path` the session user's, when the session runs as another user.
    void giveToUser(const std::filesystem::path& path) const;
    void startPointer(const std::vector<Size>& outputs);
    void waitUntilSkrimoHasKeyboard();
    void pointerOnto(const std::function<std::optional<Point>()>& where);

    std::filesystem::path folder_;
    std::filesystem::path bed_; // the test bed's own folder
    EnvChanges environment_;
    std::vector<std::unique_ptr<ChildProcess>> programs_;
    std::filesystem::path pointerCommands_;
    ChildProcess* pointer_ = nullptr;
    int pointerCommandsSent_ = 0;
    int skrimoCopies_ = 0;
    std::vector<ChildProcess*> skrimos_;
};

} // namespace e2e
