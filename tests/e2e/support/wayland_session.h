#pragma once

// End-to-end harness for Wayland: one of the test beds' headless desktops (tests/beds: sway,
// GNOME Shell or KDE's KWin, one output per size) with PipeWire and the desktop portal on a
// private session bus, the real skrimo executable on it, keys and the pointer through the bed's
// own means (sway: wtype and a virtual pointer; GNOME and KDE: the bed's `input`), and results
// read back from the compositor itself (the bed's `shot` and `windows`; sway: grim and its
// window tree) and with wl-paste (the clipboard).
//
//     WaylandSession session(Desktop::Gnome, {{1920, 1080}, {1280, 1024}});
//     e2e::ChildProcess& skrimo = session.startSkrimo();
//     session.key("F9");
//     auto clip = session.clipboardPng();
//
// The desktops run as the bed's user under root (sway refuses to run as root), and the
// session's folder (with the copies of skrimo) is that user's.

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

// The desktops the harness drives, each a bed of tests/beds.
enum class Desktop { Sway, Gnome, Kde };
std::string desktopName(Desktop desktop); // the bed's name: "sway", "gnome", "kde"
// The desktop that SKRIMO_WAYLAND_BED names ("sway" when it is unset); throws on another name.
Desktop desktopFromEnvironment();

// Whether a title as the desktop lists it is `title`: KWin folds runs of spaces into one.
bool titleMatches(Desktop desktop, const std::string& listed, const std::string& title);

// A window as the compositor lists it; `rect` is its own surface, without the title bar that
// the compositor (sway, KWin) or Qt (on GNOME) draws around it.
struct View {
    std::string title;
    Rect rect;
    bool visible = false;
    bool fullscreen = false;
    bool focused = false;
    bool minimized = false;
    std::string appId; // the name the program gives its windows' desktop entry
};

// One of GNOME Shell's own modal dialogs (a portal's question): no window, so not a View.
struct ShellDialog {
    struct Button {
        std::string label;
        Rect rect; // on the desktop
    };
    std::vector<std::string> texts; // its words, top to bottom
    std::vector<Button> buttons;
};

// A regular file and when it last changed.
struct FileStamp {
    std::filesystem::path path;
    std::filesystem::file_time_type changed;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

class WaylandSession {
public:
    // Outputs left to right; throws when the desktop or its portal does not come up. KWin's
    // outputs all have one size. `bedEnvironment` reaches the bed's script (its options, such as
    // WLBED_SCREENSHOT_CHECKS).
    WaylandSession(Desktop desktop, const std::vector<Size>& outputs,
                   const EnvChanges& bedEnvironment = {});
    ~WaylandSession();
    WaylandSession(const WaylandSession&) = delete;
    WaylandSession& operator=(const WaylandSession&) = delete;

    // Why the desktop's bed cannot run here, or nothing when it can.
    static std::optional<std::string> unavailable(Desktop desktop);

    Desktop desktop() const { return desktop_; }
    const std::filesystem::path& folder() const { return folder_; }
    // The session's HOME, made afresh by the bed.
    std::filesystem::path home() const;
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

    // --- Keyboard (keys go to the focused window) and pointer ---
    // An XKB key name ("F9", "Escape", "Left", "Return"), with a modifier held ("ctrl"). When
    // the focused window is skrimo's, the keys wait until skrimo calls that window active (or
    // one of its menus, which takes the keys): the toolkit does so a round trip after the
    // keyboard arrives, and shortcuts typed in between are lost.
    void key(const std::string& name, const std::string& modifier = {});
    // Returns once skrimo calls the window that has the keyboard active (see key); throws when
    // it does not within seconds.
    void waitUntilSkrimoHasKeyboard();
    void type(const std::string& text);
    void pointerMove(int x, int y); // desktop (layout) coordinates
    // Moves the pointer onto a window of skrimo's that shows a cross or a text beam there, and
    // returns once the compositor draws that pointer: the window is then on screen and takes
    // the presses. A window that the compositor lists may still wait for its first frame and
    // let a press fall through to the desktop.
    void pointerOnto(int x, int y);
    // The same at `offset` inside the first view that `window` matches, read afresh each try: a
    // new window may still move while it takes its size.
    void pointerOnto(const std::function<bool(const View&)>& window, Point offset);
    void pointerDown();
    void pointerUp();

    // Shows the coordinate pattern (root_pattern.h) on the outputs, left to right, as their
    // backgrounds; returns once the compositor's picture shows it. (The GNOME and KDE beds
    // show it from the start; GNOME's top bar covers the first 32 rows.)
    void paintPattern(const std::vector<Size>& outputs);

    // --- Windows ---
    std::vector<View> views();
    std::optional<View> focusedView();
    // Polls the compositor's windows until one satisfies `match` (or none does).
    std::optional<View> waitForView(const std::function<bool(const View&)>& match, Ms timeout = 8s);
    bool waitForNoView(const std::function<bool(const View&)>& match, Ms timeout = 8s);
    // GNOME only: the shell's modal dialogs that show now (the bed's `dialogs`).
    std::vector<ShellDialog> shellDialogs();

    // --- Screen and clipboard ---
    // The whole desktop as the compositor's own screenshot shows it (sway: grim; GNOME and
    // KDE: the bed's `shot`, which leaves the pointer out unless `withPointer`), a PNG file in
    // the session's folder.
    std::filesystem::path screenshot(const std::string& name = "screen.png",
                                     bool withPointer = false);
    // The clipboard's image/png (wl-paste); nothing when it holds no picture. On GNOME each
    // read maps a small window that takes the keyboard for a moment: read once a capture is
    // over.
    std::optional<std::filesystem::path> clipboardPng(const std::string& name = "clipboard.png");
    // Puts a file on the clipboard (wl-copy) as the given type.
    void copyToClipboard(const std::filesystem::path& file, const std::string& type);

    // --- Files ---
    // The regular files of the session's user under the session's HOME and the temporary
    // folder (this harness's own session folders left out), sorted: what a run leaves behind
    // is the difference of two listings.
    std::vector<FileStamp> files() const;
    // The files of `after` that are not in `before` or changed since.
    static std::vector<std::filesystem::path> newFiles(const std::vector<FileStamp>& before,
                                                       const std::vector<FileStamp>& after);

private:
    void startSway(const std::vector<Size>& outputs);
    CommandResult bed(const std::vector<std::string>& args, Ms timeout = 30s) const;
    void input(const std::string& command);
    std::vector<std::string> asUser(const std::vector<std::string>& argv) const;
    // Makes `path` the session user's, when the session runs as another user.
    void giveToUser(const std::filesystem::path& path) const;
    void startPointer(const std::vector<Size>& outputs);
    void pointerOnto(const std::function<std::optional<Point>()>& where);

    Desktop desktop_;
    std::filesystem::path script_; // the bed's script
    EnvChanges bedEnvironment_;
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
