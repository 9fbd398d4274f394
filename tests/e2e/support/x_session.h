#pragma once

// End-to-end test harness: a private X server (Xvfb) with an optional window manager
// (openbox), the real skrimo executable running on it, input through xdotool, and results read
// back from the X server, the clipboard (xclip) and screenshots (ImageMagick).
//
//     e2e::XSession session({.width = 1024, .height = 768, .windowManager = true});
//     e2e::SkrimoApp& app = session.startSkrimo({.settings = "[Calibration]\nCalibx=0\n"});
//     session.activate(app.mainWindow());
//     session.key("F12");
//     ASSERT_TRUE(session.waitForWindow("Skrimo  Win95"));
//     EXPECT_LT(session.frame(app.mainWindow()).x, 0);
//     session.key("Return");
//
// Every program the session starts is stopped by its PID when the session ends, also when the
// test fails; a failed test keeps the session's folder (logs and a last screenshot).
// Harness failures (a missing tool, a server that does not start) throw std::runtime_error.

#include "tests/e2e/support/child_process.h"
#include "tests/e2e/support/geometry.h"
#include "tests/e2e/support/images.h"
#include "tests/e2e/support/root_pattern.h"
#include "tests/e2e/support/wait.h"
#include "tests/e2e/support/x_windows.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

// The skrimo executable that this build made, or the one SKRIMO_E2E_PROGRAM names.
std::filesystem::path skrimoExecutable();

struct SessionOptions {
    int width = 1024;
    int height = 768;
    bool windowManager = true;
    // A server that is already running (one with several monitors, say), used instead of a
    // new Xvfb of the size above; whoever started it stops it.
    std::string display{};
};

struct SkrimoOptions {
    // Written to skrimo.ini beside the executable; no settings file when empty.
    std::optional<std::string> settings{};
    // Whether the help file stands beside the executable.
    bool withHelpFile = true;
    // Added to (or removed from) the environment the session gives its programs. Skrimo also
    // gets the tests' own LC_ALL, when it is set, unless this sets it otherwise.
    EnvChanges environment{};
    // Runs this executable where it stands (an installed copy) instead of a copy of the
    // build's own; `settings` and `withHelpFile` do not apply to it.
    std::optional<std::filesystem::path> installed{};
    // Called with the copy's folder just before the program starts: lays files that the
    // options above cannot describe (a FIFO in place of a file, a folder that cannot be written).
    std::function<void(const std::filesystem::path&)> prepareFolder{};
};

class XSession;

// One running copy of skrimo, started by XSession::startSkrimo.
class SkrimoApp {
public:
    SkrimoApp(XSession& session, std::filesystem::path folder, ChildProcess& process);

    long long pid() const { return process_.pid(); }
    // The folder that holds this copy of the executable (and its settings and help files).
    const std::filesystem::path& folder() const { return folder_; }
    // The main window ("Skrimo v4.1"), as the client's own window.
    WindowId mainWindow() const { return mainWindow_; }

    bool running() { return process_.running(); }
    std::optional<int> waitForExit(Ms timeout) { return process_.waitForExit(timeout); }
    void stop() { process_.stop(); }
    std::string errorOutput() const { return process_.standardError(); }

    // Every window of the process that still exists on the server, mapped or not.
    std::vector<WindowId> windows();

    // The drop-down menu that the program shows, once it is mapped.
    std::optional<WindowId> waitForMenu(Ms timeout = 3s);

    // Waits for the main window to be mapped (and framed, under a window manager).
    void waitForMainWindow(Ms timeout = 10s);

    // Whether a window of this copy covers the whole screen, mapped: the frozen screen.
    bool frozenScreenShown();

    // Waits for the end of a capture: the clipboard viewer shown and given the focus. Keys
    // sent before then may reach the viewer instead of the window the test activates.
    std::optional<WindowId> waitForViewerActive(Ms timeout = 5s);

private:
    XSession& session_;
    std::filesystem::path folder_;
    ChildProcess& process_;
    WindowId mainWindow_ = 0;
};

class XSession {
public:
    explicit XSession(SessionOptions options = {});
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    const std::string& display() const { return display_; }
    long long serverPid() const { return server_ ? server_->pid() : 0; }
    Size screenSize() const { return {options_.width, options_.height}; }
    bool hasWindowManager() const { return options_.windowManager; }
    // Scratch folder of this session: logs, screenshots, copies of skrimo.
    const std::filesystem::path& folder() const { return folder_; }
    XWindows& windows() { return *windows_; }

    // --- Programs on this display ---
    // The environment every program started here gets.
    EnvChanges environment() const;
    // A program that runs beside the test until the session ends (or it is stopped).
    ChildProcess& start(const std::vector<std::string>& argv, const EnvChanges& extra = {});
    // A program run to its end.
    CommandResult run(const std::vector<std::string>& argv, Ms timeout = 10s);
    // A copy of skrimo in a folder of its own, started and shown. Its main window may still be
    // taking its final size and place: poll for the geometry a test expects.
    SkrimoApp& startSkrimo(const SkrimoOptions& options = {});

    // --- Keyboard and mouse (xdotool, through XTEST: keys go to the focused window) ---
    void key(const std::string& keys); // xdotool names: "F12", "alt+f", "Return", "alt+F4"
    // The key pressed and released `times` times, as fast as the server takes them.
    void keyRepeated(const std::string& key, int times);
    void type(const std::string& text);
    void mouseMove(int x, int y);
    void mouseDown(int button = 1);
    void mouseUp(int button = 1);
    void click(int button = 1);
    // Drags the window by its title bar until its frame's top-left corner stands at the point
    // (needs the window manager).
    void dragTitleBar(WindowId window, Point frameTopLeft);
    // Makes the window active (gives it the focus when there is no window manager).
    void activate(WindowId window);

    // --- Windows ---
    std::optional<WindowId> waitForWindow(const std::string& title, Ms timeout = 5s);
    bool waitForNoWindow(const std::string& title, Ms timeout = 5s);
    // The outer frame, including the window manager's decoration, in root coordinates.
    Rect frame(WindowId window);
    // Whether any pixel of the window, frame included, is on the screen: its top-level window
    // is mapped and meets the screen.
    bool showsOnScreen(WindowId window);
    // Whether upper's top-level window stands above lower's.
    bool isAbove(WindowId upper, WindowId lower);
    std::optional<WindowId> activeWindow() { return windows_->activeWindow(); }
    void requestClose(WindowId window) { windows_->requestClose(window); }

    // --- Screen and clipboard ---
    // Paints the coordinate pattern (root_pattern.h) on the root window.
    void paintPattern();
    // Paints pseudo-random pixels on the root window: a desktop whose pictures take long to
    // save, whatever the encoder.
    void paintNoise();
    // The whole screen as a PNG file in the session's folder (`import -window root`).
    std::filesystem::path screenshot(const std::string& name = "screen.png");
    // The clipboard's image as PNG (`xclip ... -t image/png -o`); nothing when it holds none.
    std::optional<std::filesystem::path> clipboardPng(const std::string& name = "clipboard.png");
    // The clipboard's offered formats (TARGETS).
    std::vector<std::string> clipboardTargets();

private:
    void startServer();
    void startWindowManager();
    void xdotool(const std::vector<std::string>& args, Ms timeout = 10s);
    void paintRoot(const std::vector<std::string>& painter);

    SessionOptions options_;
    std::filesystem::path folder_;
    std::string display_;
    std::unique_ptr<ChildProcess> server_;
    std::unique_ptr<XWindows> windows_;
    std::vector<std::unique_ptr<ChildProcess>> programs_;
    std::vector<std::unique_ptr<SkrimoApp>> apps_;
};

} // namespace e2e
