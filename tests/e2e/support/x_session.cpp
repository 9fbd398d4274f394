/*
 * Gives each test an X desktop of its own: a scratch folder, an Xvfb server unless the options
 * name a display, a connection for looking at windows and, if asked, openbox. Copies of skrimo
 * then run on it. Programs are launched through start() or run(), which share one environment
 * pointing at that display and folder, so display_ has to be settled first. Input goes through
 * xdotool; results come back from the window connection, import and xclip. Failed commands throw,
 * while waits that time out mostly return an empty value or false, and the destructor takes things
 * down in the reverse order.
 */
#include "tests/e2e/support/x_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include <unistd.h>

namespace e2e {

namespace fs = std::filesystem;

namespace {

constexpr int kFirstDisplay = 100; // above the numbers people pick by hand
// Display numbers run from 100 to 899, and startServer() tries at most 40 of them before it gives
// up.
constexpr int kDisplaySpread = 800;
constexpr int kDisplayAttempts = 40;

void requireProgram(const std::string& name) {
    if (findProgram(name).empty()) {
        throw std::runtime_error(name + " is not installed; ./test installs the test tools "
                                        "(scripts/install-deps.sh --test)");
    }
}

// Runs in the constructor's initializer list ahead of makeFolder(), through the comma operator, so
// a missing tool throws before a folder exists that nobody would remove.
void requireSessionTools(const SessionOptions& options) {
    requireProgram("Xvfb");
    requireProgram("xdotool");
    if (options.windowManager) {
        requireProgram("openbox");
    }
}

fs::path makeFolder() {
    // mkdtemp replaces the six X's in this buffer, so after the call the string holds the real
    // folder's path. The buffer must be writable, hence a std::string and not a literal.
    std::string pattern = (fs::temp_directory_path() / "skrimo-e2e-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a scratch folder in " +
                                 fs::temp_directory_path().string());
    }
    return pattern;
}

// A number counts as taken when either the server's lock file or its socket exists. This is only a
// look ahead that saves a failed start; whether Xvfb really got the number is settled in
// startServer().
bool displayInUse(int number) {
    const std::string n = std::to_string(number);
    return fs::exists("/tmp/.X" + n + "-lock") || fs::exists("/tmp/.X11-unix/X" + n);
}

} // namespace

// An empty SKRIMO_E2E_PROGRAM counts as unset, and the path built into the tests applies.
fs::path skrimoExecutable() {
    // A checked build (sanitizers) makes only the program; these suites then drive it.
    if (const char* other = std::getenv("SKRIMO_E2E_PROGRAM"); other != nullptr && *other != '\0') {
        return other;
    }
    return SKRIMO_EXECUTABLE;
}

// --- SkrimoApp ---

SkrimoApp::SkrimoApp(XSession& session, fs::path folder, ChildProcess& process)
    : session_(session)
    , folder_(std::move(folder))
    , process_(process) {}

std::vector<WindowId> SkrimoApp::windows() {
    return session_.windows().findOfProcess(pid());
}

std::optional<WindowId> SkrimoApp::waitForMenu(Ms timeout) {
    XWindows& x = session_.windows();
    // The process check keeps out menus of other programs and of other skrimo copies on the same
    // display. A window can list several types, so the menu type is searched for, not expected
    // first.
    const auto isMenu = [&](WindowId w) {
        const std::vector<std::string> types = x.types(w);
        return x.pid(w) == pid() && std::find(types.begin(), types.end(),
                                              "_NET_WM_WINDOW_TYPE_POPUP_MENU") != types.end();
    };
    std::optional<WindowId> menu;
    waitUntil(
        [&] {
            const std::vector<WindowId> found = x.find(isMenu, true);
            if (!found.empty()) {
                menu = found.front();
            }
            return menu.has_value();
        },
        timeout);
    return menu;
}

// Looks once, without waiting, for a mapped window whose rectangle equals the whole screen: on a
// 1920x1080 screen exactly 0, 0, 1920, 1080. A window that has no geometry any more compares
// unequal and is passed over.
bool SkrimoApp::frozenScreenShown() {
    const Size size = session_.screenSize();
    const Rect screen{0, 0, size.width, size.height};
    for (WindowId w : windows()) {
        if (session_.windows().mapped(w) && session_.windows().geometry(w) == screen) {
            return true;
        }
    }
    return false;
}

std::optional<WindowId> SkrimoApp::waitForViewerActive(Ms timeout) {
    std::optional<WindowId> viewer;
    const bool active = waitUntil(
        [&] {
            // The title is looked up afresh on each try with a zero timeout, so the outer wait
            // alone sets the pace and the limit.
            viewer = session_.waitForWindow("Skrimo Clipboard Viewer", 0ms);
            return viewer && session_.activeWindow() == viewer;
        },
        timeout);
    // After a timeout `viewer` may still hold a window that was found but never became active, so
    // the result hangs on `active`.
    return active ? viewer : std::nullopt;
}

void SkrimoApp::waitForMainWindow(Ms timeout) {
    XWindows& x = session_.windows();
    const bool shown = waitUntil(
        [&] {
            // A process that has ended stops the wait at once instead of using up the timeout; the
            // check after the wait turns that into its own error, with what skrimo printed.
            if (!process_.running()) {
                return true;
            }
            for (WindowId w : x.findMapped("Skrimo v4.1")) {
                // Under a window manager the window counts only once it carries frame extents,
                // since its place and size may still change while it is being framed. Without a
                // window manager nobody sets that property, so being mapped is enough.
                const bool framed =
                    !session_.hasWindowManager() || !x.property32(w, "_NET_FRAME_EXTENTS").empty();
                if (x.pid(w) == pid() && framed) {
                    mainWindow_ = w;
                    return true;
                }
            }
            return false;
        },
        timeout);
    if (!process_.running()) {
        throw std::runtime_error("skrimo ended before showing its main window; it said: " +
                                 errorOutput());
    }
    if (!shown) {
        throw std::runtime_error("skrimo's main window did not appear; it said: " + errorOutput());
    }
}

// --- XSession ---

XSession::XSession(SessionOptions options)
    : options_(options)
    , folder_((requireSessionTools(options), makeFolder())) {
    fs::create_directories(folder_ / "home");
    fs::create_directories(folder_ / "runtime");
    // XDG_RUNTIME_DIR is meant to be open to its owner alone, and programs such as Qt's complain
    // about wider permissions.
    fs::permissions(folder_ / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    display_ = options_.display;
    if (display_.empty()) {
        startServer();
    }
    // Needs a server that accepts connections, and must come before startWindowManager(), which
    // polls through it.
    windows_ = std::make_unique<XWindows>(display_);
    if (options_.windowManager) {
        startWindowManager();
    }
}

XSession::~XSession() {
    // Outside a running test current_test_info() is null, and the folder is then removed whatever
    // happened earlier.
    const bool keep = testing::UnitTest::GetInstance()->current_test_info() != nullptr &&
                      testing::Test::HasFailure();
    // The picture has to be taken before any program stops, or it would no longer show the desktop
    // the test failed on.
    if (keep && windows_) {
        try {
            screenshot("at-failure.png");
        } catch (const std::exception&) {
            // Best effort only: the test has failed already.
        }
    }
    // The SkrimoApp objects refer to processes owned by programs_, so they go first. Programs stop
    // newest first, which ends skrimo before the window manager, and the server goes last because
    // the window connection and the programs depend on it.
    apps_.clear();
    for (auto it = programs_.rbegin(); it != programs_.rend(); ++it) {
        (*it)->stop();
    }
    programs_.clear();
    windows_.reset();
    server_.reset();
    if (keep) {
        std::cerr << "e2e: kept " << folder_.string() << " (logs, at-failure.png)\n";
    } else {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
}

void XSession::startServer() {
    const std::string screen =
        std::to_string(options_.width) + "x" + std::to_string(options_.height) + "x24";
    // Tests run in parallel: start at a number of our own and move on when one is taken.
    const int first = kFirstDisplay + static_cast<int>(::getpid() % kDisplaySpread);
    for (int attempt = 0; attempt < kDisplayAttempts; ++attempt) {
        // Wraps round within the range: from 890, attempt 15 gives 100 + (790 + 15) % 800 = 105.
        const int number = kFirstDisplay + (first - kFirstDisplay + attempt) % kDisplaySpread;
        if (displayInUse(number)) {
            continue;
        }
        const fs::path log = folder_ / ("Xvfb-" + std::to_string(number));
        // -displayfd 1 prints the number on stdout once the server accepts connections.
        auto server = std::make_unique<ChildProcess>(
            std::vector<std::string>{"Xvfb", ":" + std::to_string(number), "-displayfd", "1",
                                     "-screen", "0", screen, "-nolisten", "tcp", "-noreset"},
            EnvChanges{}, log);
        // Ends on the printed number or on the server's exit, so a lost race for the number costs
        // little time. Both are checked again below, as the wait can also run out.
        waitUntil([&] { return !server->standardOutput().empty() || !server->running(); }, 10s);
        if (server->running() && !server->standardOutput().empty()) {
            display_ = ":" + std::to_string(number);
            server_ = std::move(server);
            return;
        }
        // Another server took the number between our look and its start.
    }
    throw std::runtime_error("could not start Xvfb on any display number; see the logs in " +
                             folder_.string());
}

// Waits in two stages: first for the window manager to announce itself or exit, then, only if it
// still runs, for it to frame a window. The second stage keeps later windows from being mapped
// before openbox handles them.
void XSession::startWindowManager() {
    ChildProcess& wm =
        start({"openbox", "--sm-disable"}, {{"XDG_CONFIG_HOME", (folder_ / "config").string()},
                                            {"XDG_CACHE_HOME", (folder_ / "cache").string()}});
    // Ready once it frames a window of ours: the check property alone comes too early.
    if (!waitUntil([&] { return windows_->windowManagerRunning() || !wm.running(); }, 10s) ||
        !wm.running() || !windows_->windowManagerFrames(10s)) {
        throw std::runtime_error("openbox did not start: " + wm.standardError());
    }
}

// Read afresh for each program, so display_ must be set before the first call. QT_QPA_PLATFORM
// could steer Qt away from X, and XAUTHORITY names credentials meant for another display; neither
// is given a value here.
EnvChanges XSession::environment() const {
    return {{"DISPLAY", display_},
            {"HOME", (folder_ / "home").string()},
            {"XDG_RUNTIME_DIR", (folder_ / "runtime").string()},
            // The user's own settings file would count for a copy without one of its own.
            {"XDG_CONFIG_HOME", (folder_ / "config").string()},
            {"QT_QPA_PLATFORM", std::nullopt},
            {"XAUTHORITY", std::nullopt}};
}

// `extra` is laid over the session's environment and wins where both name a variable. The process
// belongs to the session, and the returned reference stays valid as programs_ grows because the
// vector holds pointers.
ChildProcess& XSession::start(const std::vector<std::string>& argv, const EnvChanges& extra) {
    EnvChanges env = environment();
    for (const auto& [name, value] : extra) {
        env[name] = value;
    }
    const std::string name = fs::path(argv.empty() ? "program" : argv.front()).filename().string();
    // The count of programs so far keeps log names apart: openbox, started first, logs as
    // openbox-0, and a skrimo after it as skrimo-1.
    const fs::path log = folder_ / (name + "-" + std::to_string(programs_.size()));
    programs_.push_back(std::make_unique<ChildProcess>(argv, env, log));
    return *programs_.back();
}

// For short commands: it waits for the end, and the process is neither added to programs_ nor
// given a log in the folder.
CommandResult XSession::run(const std::vector<std::string>& argv, Ms timeout) {
    return runCommand(argv, environment(), timeout);
}

namespace {

// Skrimo runs in the locale that the tests' own LC_ALL names, when it names one, so that the
// suites can run in another language (LC_ALL=de_DE.UTF-8 ctest -L e2e); the tools that read
// the results keep the clean environment's. The options may still set it otherwise.
EnvChanges skrimoEnvironment(const EnvChanges& asked) {
    EnvChanges env;
    if (const char* locale = std::getenv("LC_ALL"); locale != nullptr && *locale != '\0') {
        env["LC_ALL"] = locale;
    }
    for (const auto& [name, value] : asked) {
        env[name] = value;
    }
    return env;
}

} // namespace

SkrimoApp& XSession::startSkrimo(const SkrimoOptions& options) {
    const EnvChanges environment = skrimoEnvironment(options.environment);
    // An installed skrimo runs where it is, so the options for settings, help file and folder
    // preparation have no effect on it.
    if (options.installed) {
        ChildProcess& process = start({options.installed->string()}, environment);
        // Stored before the wait, so the app stays registered with the session even when
        // waitForMainWindow() throws.
        apps_.push_back(
            std::make_unique<SkrimoApp>(*this, options.installed->parent_path(), process));
        apps_.back()->waitForMainWindow();
        return *apps_.back();
    }
    // A copy of its own: the settings file and the files that skrimo writes beside the
    // executable belong to this run alone.
    const fs::path folder = folder_ / ("skrimo-" + std::to_string(apps_.size()));
    fs::create_directories(folder);
    const fs::path source = skrimoExecutable();
    fs::copy_file(source, folder / "skrimo");
    const fs::path help = source.parent_path() / "skrimo.html";
    if (options.withHelpFile && fs::exists(help)) {
        fs::copy_file(help, folder / "skrimo.html");
    }
    if (options.settings) {
        // The temporary stream closes at the end of this statement, so the settings are on disk
        // before skrimo starts.
        std::ofstream(folder / "skrimo.ini") << *options.settings;
    }
    // Runs after the other files are in place and before the start, so a test can change or
    // replace any of them.
    if (options.prepareFolder) {
        options.prepareFolder(folder);
    }
    ChildProcess& process = start({(folder / "skrimo").string()}, environment);
    apps_.push_back(std::make_unique<SkrimoApp>(*this, folder, process));
    apps_.back()->waitForMainWindow();
    return *apps_.back();
}

// Joins the arguments into the error text, so a failing test shows which input step went wrong and
// what xdotool said.
void XSession::xdotool(const std::vector<std::string>& args, Ms timeout) {
    std::vector<std::string> argv{"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    const CommandResult result = run(argv, timeout);
    if (result.exitCode != 0) {
        std::string command;
        for (const std::string& a : args) {
            command += " " + a;
        }
        throw std::runtime_error("xdotool" + command + " failed: " + result.err);
    }
}

void XSession::key(const std::string& keys) {
    xdotool({"key", keys});
}

// One xdotool process sends all the repeats without a pause between them, and the long timeout
// leaves room for large counts.
void XSession::keyRepeated(const std::string& key, int times) {
    xdotool({"key", "--delay", "0", "--repeat", std::to_string(times), key}, 240s);
}

void XSession::type(const std::string& text) {
    // The "--" ends xdotool's options, so text that begins with a dash is typed and not parsed.
    xdotool({"type", "--", text});
}

void XSession::mouseMove(int x, int y) {
    // With --sync xdotool returns once the pointer has moved, so a press sent next lands at the
    // new place.
    xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y)});
}

void XSession::mouseDown(int button) {
    xdotool({"mousedown", std::to_string(button)});
}

void XSession::mouseUp(int button) {
    xdotool({"mouseup", std::to_string(button)});
}

void XSession::click(int button) {
    xdotool({"click", std::to_string(button)});
}

// Moves a window by its title bar until its frame's corner is at `frameTopLeft`. The window needs
// a frame: without one the client and frame tops coincide and the grip would fall on the window
// itself.
void XSession::dragTitleBar(WindowId window, Point frameTopLeft) {
    // Grab the title bar between the window's icon and its buttons.
    const Rect frameNow = frame(window);
    const Rect client = *windows_->geometry(window);
    // Relative to the frame. For a frame at 100, 80 that is 800 wide with the client's top at 104,
    // the grip is 266, 12, so the press lands at 366, 92.
    const Point grip{frameNow.width / 3, (client.y - frameNow.y) / 2};
    mouseMove(frameNow.x + grip.x, frameNow.y + grip.y);
    mouseDown();
    // In steps, as a hand moves: the window manager reports the window's way along.
    constexpr int kSteps = 6;
    for (int step = 1; step <= kSteps; ++step) {
        // Each step is worked out from the starting frame, so rounding does not add up.
        // Multiplying before dividing makes the last step exact: for a way of 100 it gives 100 * 6
        // / 6 = 100, where 100 / 6 * 6 would stop at 96.
        mouseMove(frameNow.x + grip.x + (frameTopLeft.x - frameNow.x) * step / kSteps,
                  frameNow.y + grip.y + (frameTopLeft.y - frameNow.y) * step / kSteps);
    }
    mouseUp();
}

void XSession::activate(WindowId window) {
    // windowactivate is a request to the window manager; with none running, the input focus has to
    // be set directly.
    xdotool({options_.windowManager ? "windowactivate" : "windowfocus", "--sync",
             std::to_string(window)});
}

std::optional<WindowId> XSession::waitForWindow(const std::string& title, Ms timeout) {
    std::optional<WindowId> found;
    waitUntil(
        [&] {
            const std::vector<WindowId> list = windows_->findMapped(title);
            if (!list.empty()) {
                found = list.front();
            }
            return found.has_value();
        },
        timeout);
    return found;
}

// Also true at once when no such window was ever there, so a test that means "it closed" must have
// seen the window first.
bool XSession::waitForNoWindow(const std::string& title, Ms timeout) {
    return waitUntil([&] { return windows_->findMapped(title).empty(); }, timeout);
}

// Asks for the outermost window around `window`: the window manager's frame when there is one,
// else the window itself.
Rect XSession::frame(WindowId window) {
    const std::optional<Rect> outer = windows_->geometry(windows_->topLevel(window));
    if (!outer) {
        throw std::runtime_error("window " + std::to_string(window) + " does not exist");
    }
    return *outer;
}

// Partly on screen is enough, and windows lying on top are not considered. On a 1920 wide screen a
// frame starting at x = 1920 does not count. The size comes from the options, so with a display
// given there it has to match that server's.
bool XSession::showsOnScreen(WindowId window) {
    const Rect screen{0, 0, options_.width, options_.height};
    return windows_->mapped(windows_->topLevel(window)) &&
           !frame(window).intersected(screen).empty();
}

// Compares places in the stacking list, where a later entry is higher. Both windows must be in it,
// since a missing one gets the end position and would rank above all the others.
bool XSession::isAbove(WindowId upper, WindowId lower) {
    const std::vector<WindowId> order = windows_->stacking();
    const auto position = [&](WindowId w) {
        return std::find(order.begin(), order.end(), windows_->topLevel(w)) - order.begin();
    };
    return position(upper) > position(lower);
}

void XSession::paintPattern() {
    paintRoot({PAINT_ROOT_PATTERN});
}

void XSession::paintNoise() {
    paintRoot({PAINT_ROOT_PATTERN, "--noise"});
}

void XSession::paintRoot(const std::vector<std::string>& painter) {
    const CommandResult result = run(painter);
    if (result.exitCode != 0) {
        throw std::runtime_error("painting the root window failed: " + result.err);
    }
}

fs::path XSession::screenshot(const std::string& name) {
    // Asked for here and not in the constructor, so suites that take no pictures run without it.
    requireProgram("import");
    const fs::path file = folder_ / name;
    const CommandResult result = run({"import", "-window", "root", file.string()}, 60s);
    if (result.exitCode != 0) {
        throw std::runtime_error("import -window root failed: " + result.err);
    }
    return file;
}

std::optional<fs::path> XSession::clipboardPng(const std::string& name) {
    requireProgram("xclip");
    const CommandResult result = run({"xclip", "-selection", "clipboard", "-t", "image/png", "-o"});
    // A clipboard without a PNG is an ordinary answer for a test, so it gives nothing instead of
    // throwing.
    if (result.exitCode != 0 || result.out.empty()) {
        return std::nullopt;
    }
    const fs::path file = folder_ / name;
    std::ofstream(file, std::ios::binary) << result.out;
    return file;
}

// TARGETS asks the clipboard's owner for the types it offers, which xclip prints one to a line. A
// failed read gives an empty list, the same as a clipboard that offers nothing.
std::vector<std::string> XSession::clipboardTargets() {
    requireProgram("xclip");
    const CommandResult result = run({"xclip", "-selection", "clipboard", "-t", "TARGETS", "-o"});
    std::vector<std::string> targets;
    std::istringstream lines(result.exitCode == 0 ? result.out : std::string());
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty()) {
            targets.push_back(line);
        }
    }
    return targets;
}

} // namespace e2e
