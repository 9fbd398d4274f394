/*
 * Runs one Wayland desktop through its test bed script and drives it as a user would, with keys,
 * pointer, clipboard and screenshots. The constructor makes a scratch folder, starts the bed and
 * reads back the environment that start() and run() hand to their programs; the destructor stops
 * those programs first and the bed after them. Under root the programs run as a separate user, so
 * the files they work on are given to that user. Sway is driven with its own tools and a virtual
 * pointer fed through a FIFO, the other desktops through the bed's subcommands. Steps whose effect
 * comes late poll for it with a timeout.
 */
#include "tests/e2e/support/wayland_session.h"

#include "tests/e2e/support/beds.h"
#include "tests/e2e/support/x_session.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace e2e {

namespace fs = std::filesystem;

namespace {

const fs::path kPointer = SKRIMO_VIRTUAL_POINTER;
const std::string kUser = "wltest"; // the test bed's user under root

// The effective user decides, in asUser(), giveToUser() and files() alike, whether the session
// belongs to kUser or to the caller; the three must agree.
bool asRoot() {
    return ::geteuid() == 0;
}

// "export A='x' B=y" lines, as the test bed prints them.
EnvChanges parseExports(const std::string& text) {
    EnvChanges env;
    std::string word;
    bool quoted = false;
    // Ends a word: the first '=' splits name from value, so a value may hold further '=' signs.
    // The word "export", empty words and words without '=' are dropped.
    const auto take = [&] {
        const auto eq = word.find('=');
        if (word != "export" && eq != std::string::npos) {
            env[word.substr(0, eq)] = word.substr(eq + 1);
        }
        word.clear();
    };
    for (const char c : text) {
        // Quotes are removed and only switch the splitting off: export A='x y' B=z gives A the
        // value "x y" and B the value "z".
        if (c == '\'') {
            quoted = !quoted;
        } else if (!quoted && (c == ' ' || c == '\n')) {
            take();
        } else {
            word += c;
        }
    }
    // The last word may end with the text, without a space or newline after it.
    take();
    return env;
}

// sway's tree: the windows are its leaves.
void collectViews(const QJsonObject& node, std::vector<View>& views) {
    // Only nodes with a process id are windows; outputs, workspaces and plain containers have none
    // and are just walked through.
    if (!node.value(QStringLiteral("pid")).isUndefined() &&
        !node.value(QStringLiteral("pid")).isNull()) {
        // The window's own surface: the container's corner plus the window's place in it.
        const QJsonObject r = node.value(QStringLiteral("rect")).toObject();
        const QJsonObject w = node.value(QStringLiteral("window_rect")).toObject();
        const auto at = [](const QJsonObject& o, const char* key) {
            return o.value(QString::fromLatin1(key)).toInt();
        };
        // A container at (100, 50) whose window_rect starts at (2, 20) gives a view at (102, 70),
        // with the size of window_rect. The fixed false is the minimized flag, which this tree is
        // not asked for.
        views.push_back(
            {node.value(QStringLiteral("name")).toString().toStdString(),
             {at(r, "x") + at(w, "x"), at(r, "y") + at(w, "y"), at(w, "width"), at(w, "height")},
             node.value(QStringLiteral("visible")).toBool(),
             node.value(QStringLiteral("fullscreen_mode")).toInt() != 0,
             node.value(QStringLiteral("focused")).toBool(),
             false,
             node.value(QStringLiteral("app_id")).toString().toStdString()});
    }
    // Floating windows hang in a list of their own, so both lists are walked, tiled ones first.
    for (const char* children : {"nodes", "floating_nodes"}) {
        for (const QJsonValue child : node.value(QString::fromLatin1(children)).toArray()) {
            collectViews(child.toObject(), views);
        }
    }
}

// Qt draws its own title bar and border around a window where the compositor draws none
// (mutter): the frame that GNOME lists holds them.
constexpr int kQtFrameSide = 3;
constexpr int kQtFrameTop = 30;

// The x, y, width and height of an object of the beds' JSON.
Rect rectOf(const QJsonObject& o) {
    const auto number = [&](const char* key) {
        return o.value(QString::fromLatin1(key)).toInt();
    };
    return Rect{number("x"), number("y"), number("width"), number("height")};
}

// The GNOME and KDE beds' `windows`: a JSON list of frames (KDE's with their contents).
std::vector<View> parseWindows(const std::string& json) {
    std::vector<View> views;
    // Text that is not a JSON list parses to an empty array and so gives no views rather than an
    // error.
    for (const QJsonValue value :
         QJsonDocument::fromJson(QByteArray::fromStdString(json)).array()) {
        const QJsonObject w = value.toObject();
        const auto flag = [&](const char* key) {
            return w.value(QString::fromLatin1(key)).toBool();
        };
        Rect content = rectOf(w);
        // The rectangle wanted is the window's contents. A bed that reports them is taken at its
        // word; otherwise the frame is cut down, except in full screen, where there is no frame to
        // take off.
        if (w.contains(QStringLiteral("content"))) {
            content = rectOf(w.value(QStringLiteral("content")).toObject());
        } else if (!flag("fullscreen")) {
            // A frame of 806x633 at (10, 20) holds contents of 800x600 at (13, 50): 3 pixels go at
            // each side and at the bottom, 30 at the top.
            content = {content.x + kQtFrameSide, content.y + kQtFrameTop,
                       content.width - 2 * kQtFrameSide,
                       content.height - kQtFrameTop - kQtFrameSide};
        }
        views.push_back({w.value(QStringLiteral("title")).toString().toStdString(), content,
                         flag("visible"), flag("fullscreen"), flag("focused"), flag("minimized"),
                         w.value(QStringLiteral("app")).toString().toStdString()});
    }
    return views;
}

std::string sizeArgument(const Size& s) {
    return std::to_string(s.width) + "x" + std::to_string(s.height);
}

} // namespace

// The name does several jobs: it picks the bed's script, it is the value SKRIMO_WAYLAND_BED is
// compared with, and it appears in messages. A changed name has to change in all those places.
std::string desktopName(Desktop desktop) {
    switch (desktop) {
    case Desktop::Sway:
        return "sway";
    case Desktop::Gnome:
        return "gnome";
    case Desktop::Kde:
        return "kde";
    }
    return "?";
}

Desktop desktopFromEnvironment() {
    const char* chosen = std::getenv("SKRIMO_WAYLAND_BED");
    // An empty variable counts as unset and gives sway; a name that matches no desktop exactly
    // throws instead of falling back, so a typing error cannot run the wrong bed.
    const std::string name = chosen != nullptr && *chosen != 0 ? chosen : "sway";
    for (const Desktop d : {Desktop::Sway, Desktop::Gnome, Desktop::Kde}) {
        if (desktopName(d) == name) {
            return d;
        }
    }
    throw std::runtime_error("SKRIMO_WAYLAND_BED names no bed: \"" + name +
                             "\" (sway, gnome or kde)");
}

// On KDE each run of spaces in the expected title is folded to one before comparing, so "shot
// 1.png" matches a listed "shot 1.png". The listed title is never folded, and elsewhere the two
// must be equal.
bool titleMatches(Desktop desktop, const std::string& listed, const std::string& title) {
    if (desktop != Desktop::Kde) {
        return listed == title;
    }
    std::string folded;
    for (const char c : title) {
        if (c != ' ' || folded.empty() || folded.back() != ' ') {
            folded += c;
        }
    }
    return listed == folded;
}

// Looks only for the script and the programs and starts nothing, so it can be asked before every
// case. The first thing found missing is the one reported.
std::optional<std::string> WaylandSession::unavailable(Desktop desktop) {
    const fs::path script = bedScript(desktopName(desktop));
    if (!fs::exists(script)) {
        return "the test bed " + script.string() + " is missing";
    }
    std::vector<std::string> tools{"wl-paste", "wl-copy", "dbus-launch", "pipewire", "convert"};
    switch (desktop) {
    case Desktop::Sway:
        tools.insert(tools.end(), {"sway", "swaymsg", "grim", "wtype"});
        break;
    case Desktop::Gnome:
        tools.insert(tools.end(), {"gnome-shell", "gsettings", "python3"});
        break;
    case Desktop::Kde:
        tools.insert(tools.end(), {"kwin_wayland", "swaybg", "python3", "cc", "wayland-scanner"});
        break;
    }
    for (const std::string& tool : tools) {
        if (findProgram(tool).empty()) {
            return tool + " is not installed; ./test installs it";
        }
    }
    if (!fs::exists("/usr/libexec/xdg-desktop-portal")) {
        return std::string("xdg-desktop-portal is not installed; ./test installs it");
    }
    return std::nullopt;
}

// The first argument is the script's subcommand and the bed's folder goes in right after it:
// {"start", "1920x1080"} runs "bash <script> start <bed> 1920x1080". The list must not be empty.
// The script runs as the caller, not through asUser().
CommandResult WaylandSession::bed(const std::vector<std::string>& args, Ms timeout) const {
    std::vector<std::string> argv{"bash", script_.string(), args.front(), bed_.string()};
    argv.insert(argv.end(), args.begin() + 1, args.end());
    EnvChanges env = bedEnvironment_;
    if (desktop_ == Desktop::Kde) {
        env["BED_PREPARED"] = bedPreparedFolder("kde").string();
    }
    return runCommand(argv, env, timeout);
}

WaylandSession::WaylandSession(Desktop desktop, const std::vector<Size>& outputs,
                               const EnvChanges& bedEnvironment)
    : desktop_(desktop)
    , script_(bedScript(desktopName(desktop)))
    , bedEnvironment_(bedEnvironment) {
    std::string pattern = (fs::path("/tmp") / "skrimo-wayland-XXXXXX").string();
    // mkdtemp replaces the X's in the string itself and makes the folder with access for its owner
    // alone, which is why the permissions are widened next.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a folder for the Wayland session");
    }
    folder_ = pattern;
    // The session's user reads the copies of skrimo here and writes screenshots.
    fs::permissions(folder_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
    // This comes before the bed's first command, since the session's user must be able to write
    // here; under root it also creates that user when it does not exist yet.
    giveToUser(folder_);
    bed_ = folder_ / "bed";
    if (desktop_ == Desktop::Kde) {
        // Once for the build tree: the bed's input tool, and the piece of Plasma its portal needs.
        const CommandResult prepared = bed({"prepare"}, 300s);
        if (prepared.exitCode != 0) {
            throw std::runtime_error("the kde test bed cannot be prepared: " + prepared.err);
        }
    }
    std::vector<std::string> startBed{"start"};
    for (const Size& s : outputs) {
        startBed.push_back(sizeArgument(s));
    }
    const CommandResult started = bed(startBed, 90s);
    if (started.exitCode != 0) {
        // The destructor does not run for an object whose constructor throws, so whatever part of
        // the bed did start is stopped here. The reason was already captured in `started`.
        bed({"stop"});
        throw std::runtime_error("the " + desktopName(desktop_) +
                                 " test bed did not start: " + started.err);
    }
    // Can be asked only once the bed is up. Everything start() and run() launch gets these
    // variables, and home() reads HOME from them.
    environment_ = parseExports(bed({"env"}).out);
    // The caller's scratch folder may be closed to the session's user.
    environment_["TMPDIR"] = std::nullopt;
    if (desktop_ == Desktop::Sway) {
        try {
            startSway(outputs);
        } catch (...) { // no destructor runs: the desktop goes here
            programs_.clear();
            bed({"stop"});
            throw;
        }
    }
}

// Gives sway the input devices that a headless session lacks, then its focus settings. Both
// devices are programs started with start(), so they stay in programs_ and last until the session
// ends.
void WaylandSession::startSway(const std::vector<Size>& outputs) {
    // A keyboard that stays: without an input device the seat offers no keyboard, and one that
    // comes with each wtype and goes with it races the client's binding of it.
    start({"wtype", "-s", "86400000"});
    startPointer(outputs);
    const bool ready = waitUntil(
        [&] {
            const std::string seats = run({"swaymsg", "-t", "get_seats"}).out;
            // The seat's capabilities are a bit mask, 1 for a pointer and 2 for a keyboard, so 3
            // means that both have arrived. Keys or moves sent earlier could find no device to
            // carry them.
            return seats.find("\"capabilities\": 3") != std::string::npos;
        },
        10s, 100ms);
    if (!ready) {
        throw std::runtime_error("the seat has no keyboard and pointer");
    }
    // The keyboard stays with the window that has it while the pointer passes over others, and
    // the pointer stays where the tests put it when the keyboard moves to another output: the
    // tests' keys reach the window they mean, and the pointer stays out of the pictures.
    for (const char* setting : {"focus_follows_mouse no", "mouse_warping none"}) {
        if (run({"swaymsg", setting}).exitCode != 0) {
            throw std::runtime_error(std::string("sway does not take ") + setting);
        }
    }
}

WaylandSession::~WaylandSession() {
    // A failed run keeps the folder: the logs and the pictures it compared.
    const bool keep = testing::UnitTest::GetInstance()->failed_test_count() > 0;
    // The programs are clients of the desktop and go before it; pointer_ and the entries of
    // skrimos_ point into this list and must not be used afterwards.
    programs_.clear(); // stops them
    bed({"stop"});
    if (!keep) {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
}

std::vector<std::string> WaylandSession::asUser(const std::vector<std::string>& argv) const {
    if (!asRoot()) {
        return argv;
    }
    // The "--" ends runuser's own options, so that those of the wrapped command, such as wtype's
    // "-s", reach the command.
    std::vector<std::string> wrapped{"runuser", "-u", kUser, "--"};
    wrapped.insert(wrapped.end(), argv.begin(), argv.end());
    return wrapped;
}

// Changes the owner of this one path and not of what a folder contains, so callers pass each file
// that matters. Without root it does nothing, because the session then runs as the caller, who
// made the files.
void WaylandSession::giveToUser(const fs::path& path) const {
    if (!asRoot()) {
        return;
    }
    const passwd* user = ::getpwnam(kUser.c_str());
    if (user == nullptr) {
        // The test bed creates its user at its first start.
        runCommand({"useradd", "-m", kUser});
        // Asked again because the first answer was null; a useradd that failed shows up here as a
        // user still missing, and the call throws.
        user = ::getpwnam(kUser.c_str());
    }
    if (user == nullptr || ::chown(path.c_str(), user->pw_uid, user->pw_gid) != 0) {
        throw std::runtime_error("cannot give " + path.string() + " to " + kUser);
    }
}

// Returns at once with the program running; run() is the one that waits for the end. Values in
// `extra` win over the bed's environment.
ChildProcess& WaylandSession::start(const std::vector<std::string>& argv, const EnvChanges& extra) {
    EnvChanges env = environment_;
    for (const auto& [name, value] : extra) {
        env[name] = value;
    }
    // The position in programs_ makes the log's name unique: a first wtype logs to "wtype-0", and
    // a second one later cannot write over it.
    const fs::path log = folder_ / (fs::path(argv.front()).filename().string() + "-" +
                                    std::to_string(programs_.size()));
    // The list holds pointers, so the reference returned stays good when the list grows, until
    // programs_ is cleared.
    programs_.push_back(std::make_unique<ChildProcess>(asUser(argv), env, log));
    return *programs_.back();
}

CommandResult WaylandSession::run(const std::vector<std::string>& argv, Ms timeout,
                                  const EnvChanges& extra) {
    EnvChanges env = environment_;
    for (const auto& [name, value] : extra) {
        env[name] = value;
    }
    return runCommand(asUser(argv), env, timeout);
}

void WaylandSession::startPointer(const std::vector<Size>& outputs) {
    // The pointer program is told the extent of all outputs side by side: 1920x1080 and 1280x1024
    // make 3200x1080, the sum of the widths and the greatest height.
    int width = 0;
    int height = 0;
    for (const Size& s : outputs) {
        width += s.width;
        height = std::max(height, s.height);
    }
    pointerCommands_ = folder_ / "pointer";
    // The umask takes bits away from the mode given to mkfifo, so chmod sets it again; the caller
    // writes to the FIFO while the session's user reads it.
    if (::mkfifo(pointerCommands_.c_str(), 0666) != 0 ||
        ::chmod(pointerCommands_.c_str(), 0666) != 0) {
        throw std::runtime_error("cannot make the pointer's FIFO");
    }
    pointer_ = &start({kPointer.string(), pointerCommands_.string(), std::to_string(width),
                       std::to_string(height)});
    // No command may be sent before this line is out, since sendPointer() counts it among the
    // lines it waits for.
    if (!waitUntil([&] { return pointer_->standardOutput().find("ready") != std::string::npos; },
                   10s)) {
        throw std::runtime_error("the virtual pointer did not start: " + pointer_->standardError());
    }
}

namespace {

constexpr std::string_view kActiveWindow = "active window: ";

// Whether skrimo's last "active window" line says that one of its menus has the keyboard.
bool menuActive(const std::string& log) {
    // The search runs from the end, as older lines tell of focus long gone. The newline is part of
    // the comparison, so a line still being written does not count.
    const auto line = log.rfind(kActiveWindow);
    return line != std::string::npos &&
           log.compare(line + kActiveWindow.size(), 7, "a menu\n") == 0;
}

// The title in skrimo's last "active window" line, or nothing when it names none.
std::optional<std::string> activeWindowTitle(const std::string& log) {
    const auto line = log.rfind(kActiveWindow);
    if (line == std::string::npos) {
        return std::nullopt;
    }
    const auto open = line + kActiveWindow.size();
    // The closing quote is the one right before the newline, so a title may hold quotes itself.
    // For the line active window: "Skrimo v4.1" the result is Skrimo v4.1; an unfinished line
    // gives nothing and the caller polls again.
    const auto close = log.find("\"\n", open);
    if (log.compare(open, 1, "\"") != 0 || close == std::string::npos) {
        return std::nullopt;
    }
    return log.substr(open + 1, close - open - 1);
}

// Skrimo's last "active window" line, for a failure's message.
std::string lastActiveWindowLine(const std::string& log) {
    const auto line = log.rfind(kActiveWindow);
    if (line == std::string::npos) {
        return "no \"active window\" line";
    }
    // If the line has no newline yet, find returns npos, and substr cuts the oversized length at
    // the end of the log.
    return log.substr(line, log.find('\n', line) - line);
}

} // namespace

// The compositor moves the focus before the client has handled it, and a key sent in between could
// be lost or go to the wrong window. So both sides must agree: the title the compositor lists as
// focused and the one in skrimo's own log.
void WaylandSession::waitUntilSkrimoHasKeyboard() {
    // With no copy running, the keys are meant for something else and there is nothing to wait
    // for. Only the copy started last is looked at.
    if (skrimos_.empty() || !skrimos_.back()->running()) {
        return;
    }
    std::optional<View> focused;
    const bool active = waitUntil(
        [&] {
            focused = focusedView();
            const std::string log = skrimos_.back()->standardError();
            if (focused && menuActive(log)) {
                return true; // a menu takes the keys whichever window the compositor focuses
            }
            const auto titled = activeWindowTitle(log);
            return focused && titled && titleMatches(desktop_, focused->title, *titled);
        },
        10s, 20ms);
    if (!active) {
        throw std::runtime_error("skrimo never took the keyboard that the compositor gave \"" +
                                 (focused ? focused->title : std::string("no window")) +
                                 "\"; skrimo last said " +
                                 lastActiveWindowLine(skrimos_.back()->standardError()));
    }
}

// The whole command travels as a single argument, for example "key c ctrl", and the bed splits it.
void WaylandSession::input(const std::string& command) {
    const CommandResult taken = bed({"input", command});
    if (taken.exitCode != 0) {
        throw std::runtime_error("the bed's input did not take \"" + command + "\": " + taken.err);
    }
}

fs::path WaylandSession::home() const {
    const auto home = environment_.find("HOME");
    // An entry may be present without a value, as TMPDIR is here; for HOME that counts as missing
    // too.
    if (home == environment_.end() || !home->second) {
        throw std::runtime_error("the bed names no HOME");
    }
    return *home->second;
}

void WaylandSession::key(const std::string& name, const std::string& modifier) {
    waitUntilSkrimoHasKeyboard();
    if (desktop_ != Desktop::Sway) {
        input("key " + name + (modifier.empty() ? "" : " " + modifier));
        return;
    }
    std::vector<std::string> argv{"wtype"};
    if (!modifier.empty()) {
        // "-M" presses the modifier and "-m" releases it after the key; without the release it
        // would still be held when wtype is done with the key.
        argv.insert(argv.end(), {"-M", modifier, "-k", name, "-m", modifier});
    } else {
        argv.insert(argv.end(), {"-k", name});
    }
    const CommandResult typed = run(argv);
    if (typed.exitCode != 0) {
        throw std::runtime_error("wtype " + name + " failed: " + typed.err);
    }
}

void WaylandSession::type(const std::string& text) {
    waitUntilSkrimoHasKeyboard();
    if (desktop_ != Desktop::Sway) {
        input("type " + text);
        return;
    }
    // The "--" lets the text begin with a dash without being read as an option.
    const CommandResult typed = run({"wtype", "--", text});
    if (typed.exitCode != 0) {
        throw std::runtime_error("wtype failed: " + typed.err);
    }
}

// Needs at least one output. The outputs stand side by side from x = 0, and `left` is the x at
// which the current one begins; after the loop it is the width of the whole desktop.
void WaylandSession::paintPattern(const std::vector<Size>& outputs) {
    int left = 0;
    int lowest = outputs.front().height;
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        lowest = std::min(lowest, outputs[i].height);
        if (desktop_ != Desktop::Sway) {
            left += outputs[i].width;
            continue; // the bed shows the pattern from its start
        }
        const Size& o = outputs[i];
        const fs::path ppm = folder_ / ("pattern-" + std::to_string(i) + ".ppm");
        const fs::path png = folder_ / ("pattern-" + std::to_string(i) + ".png");
        {
            // The block closes the stream, and so writes out its last bytes, before convert reads
            // the file.
            std::ofstream out(ppm, std::ios::binary);
            out << "P6\n" << o.width << " " << o.height << "\n255\n";
            for (int y = 0; y < o.height; ++y) {
                for (int x = 0; x < o.width; ++x) {
                    // The colour encodes the position on the whole desktop: with a first output
                    // 1920 wide, the second one's first pixel gets the colour of x = 1920, not of
                    // 0.
                    const Rgb c = patternColour(left + x, y);
                    out.put(char(c.r)).put(char(c.g)).put(char(c.b));
                }
            }
        }
        if (runCommand({"convert", ppm.string(), png.string()}, {}, 60s).exitCode != 0) {
            throw std::runtime_error("cannot write the pattern " + png.string());
        }
        giveToUser(png);
        // Sway numbers its headless outputs from 1, the loop from 0. The picture is as large as
        // its output, so "center" shows it unscaled and every pixel keeps its colour.
        const std::string output = "HEADLESS-" + std::to_string(i + 1);
        const CommandResult set = run({"swaymsg", "output", output, "bg", png.string(), "center"});
        if (set.exitCode != 0) {
            throw std::runtime_error("swaymsg output bg failed: " + set.out + set.err);
        }
        left += o.width;
    }
    // swaybg draws in a moment: the pattern is up once a row across every output shows it (one
    // in the middle: GNOME's top bar covers the first rows, the pointer may wait at a corner).
    const bool shown = waitUntil(
        [&] {
            // Half the lowest height lies on every output: 1080 and 1024 give row 512, checked
            // over all 3200 columns. The cut-out row begins at (0, 512) of the desktop, hence the
            // origin passed to the comparison.
            const Rect row{0, lowest / 2, left, 1};
            return readImage(screenshot("pattern.png"), row).pixelsMatchingPattern({0, row.y}) ==
                   left;
        },
        15s, 100ms);
    if (!shown) {
        throw std::runtime_error("the desktop does not show the pattern");
    }
}

namespace {

long long lines(const std::string& text) {
    // Counts line ends, so a line that is only partly written is not taken for an answer.
    return std::count(text.begin(), text.end(), '\n');
}

void sendPointer(const fs::path& fifo, ChildProcess& pointer, int& sent,
                 const std::string& command) {
    // The temporary stream opens the FIFO, writes and closes it within this statement, so the
    // command is sent before the wait begins.
    std::ofstream(fifo) << command << "\n";
    ++sent;
    // "ready", then one line for each command the compositor has handled.
    if (!waitUntil([&] { return lines(pointer.standardOutput()) >= sent + 1; }, 5s)) {
        throw std::runtime_error("the virtual pointer did not take \"" + command + "\"");
    }
}

} // namespace

void WaylandSession::pointerMove(int x, int y) {
    if (desktop_ != Desktop::Sway) {
        input("move " + std::to_string(x) + " " + std::to_string(y));
        return;
    }
    sendPointer(pointerCommands_, *pointer_, pointerCommandsSent_,
                "move " + std::to_string(x) + " " + std::to_string(y));
}

void WaylandSession::pointerOnto(int x, int y) {
    pointerOnto([x, y] { return std::optional<Point>(Point{x, y}); });
}

void WaylandSession::pointerOnto(const std::function<bool(const View&)>& window, Point offset) {
    // The position is worked out anew at each attempt, so a window that appears late or still
    // moves is followed. The first view that matches is taken, and the offset counts from the
    // corner of its contents.
    pointerOnto([&]() -> std::optional<Point> {
        for (const View& v : views()) {
            if (window(v)) {
                return Point{v.rect.x + offset.x, v.rect.y + offset.y};
            }
        }
        return std::nullopt;
    });
}

void WaylandSession::pointerOnto(const std::function<std::optional<Point>()>& where) {
    // The column above the pointer's hot spot, where a cross or a text beam reaches and the
    // desktop's arrow does not. The compositor draws the pointer into every picture, so the
    // column is compared with itself while the pointer is just below it.
    std::optional<Point> at;
    const auto grab = [&](const std::string& name) {
        // For a point at (500, 300) this covers x 498 to 502 and y 288 to 297, so it ends two rows
        // short of the hot spot.
        const Rect column{at->x - 2, at->y - 12, 5, 10};
        if (desktop_ != Desktop::Sway) {
            return readImage(screenshot(name, true), column).pixels;
        }
        const fs::path file = folder_ / name;
        const std::string region = std::to_string(column.x) + "," + std::to_string(column.y) + " " +
                                   std::to_string(column.width) + "x" +
                                   std::to_string(column.height);
        if (run({"grim", "-g", region, file.string()}, 30s).exitCode != 0) {
            throw std::runtime_error("grim failed at " + region);
        }
        // grim was given the region, so this file holds the column alone and is read whole.
        return readImage(file).pixels;
    };
    const bool drawn = waitUntil(
        [&] {
            at = where();
            if (!at) {
                return false;
            }
            // Forty rows further down, the pointer's shape is clear of the column. Both pictures
            // are taken in the same attempt, so that older changes on the screen do not pass for
            // the pointer.
            pointerMove(at->x, at->y + 40);
            const std::vector<Rgb> away = grab("pointer-away.png");
            pointerMove(at->x, at->y);
            return grab("pointer-here.png") != away;
        },
        10s, 50ms);
    if (!drawn) {
        // `at` holds the last attempt's answer and tells the two failures apart: a window that was
        // there but showed no cross or beam, or no window at all.
        throw std::runtime_error(at ? "no window of skrimo's takes the pointer at " +
                                          std::to_string(at->x) + "," + std::to_string(at->y)
                                    : std::string("no window to put the pointer on"));
    }
}

void WaylandSession::pointerDown() {
    if (desktop_ != Desktop::Sway) {
        input("down");
        return;
    }
    sendPointer(pointerCommands_, *pointer_, pointerCommandsSent_, "down");
}

void WaylandSession::pointerUp() {
    if (desktop_ != Desktop::Sway) {
        input("up");
        return;
    }
    sendPointer(pointerCommands_, *pointer_, pointerCommandsSent_, "up");
}

ChildProcess& WaylandSession::startSkrimo(const EnvChanges& extra) {
    // The counter never goes back, even after stopSkrimo(), so each copy gets a fresh folder and
    // files left beside an earlier one do not reach it.
    const fs::path folder = folder_ / ("skrimo-" + std::to_string(skrimoCopies_++));
    fs::create_directories(folder);
    const fs::path source = skrimoExecutable();
    fs::copy_file(source, folder / "skrimo");
    const fs::path help = source.parent_path() / "skrimo.html";
    if (fs::exists(help)) {
        fs::copy_file(help, folder / "skrimo.html");
    }
    // The folder is given as well as the program, so that skrimo, running as the session's user,
    // can create files beside itself.
    for (const fs::path& p : {folder, folder / "skrimo"}) {
        giveToUser(p);
    }
    // Its debug lines tell when it has the keyboard (and go to its log, which a failed run keeps).
    EnvChanges env = extra;
    // emplace leaves a value from the caller alone. Such a caller has to keep these debug lines
    // on, because waitUntilSkrimoHasKeyboard() reads the active window from them.
    env.emplace("QT_LOGGING_RULES", "skrimo.debug=true");
    ChildProcess& process = start({(folder / "skrimo").string()}, env);
    // Only a pointer; programs_ owns the process.
    skrimos_.push_back(&process);
    const auto shown =
        waitForView([](const View& v) { return v.title == "Skrimo v4.1" && v.visible; }, 15s);
    if (!shown) {
        throw std::runtime_error("skrimo's main window did not show: " + process.standardError());
    }
    return process;
}

// The processes are stopped but stay in programs_, so references that startSkrimo() returned
// remain valid and their logs can still be read. With the list empty, key() and type() no longer
// wait for skrimo.
void WaylandSession::stopSkrimo() {
    for (ChildProcess* p : skrimos_) {
        p->stop();
    }
    skrimos_.clear();
}

// A fresh snapshot at each call; the polling methods below ask again rather than keep a list.
std::vector<View> WaylandSession::views() {
    if (desktop_ != Desktop::Sway) {
        const CommandResult listed = bed({"windows"});
        if (listed.exitCode != 0) {
            throw std::runtime_error("the bed lists no windows: " + listed.err);
        }
        return parseWindows(listed.out);
    }
    const CommandResult tree = run({"swaymsg", "-t", "get_tree", "-r"});
    std::vector<View> all;
    collectViews(QJsonDocument::fromJson(QByteArray::fromStdString(tree.out)).object(), all);
    return all;
}

// Gives a copy of the first match, or nothing when the time runs out; it is for the caller to
// decide whether that is a failure.
std::optional<View> WaylandSession::waitForView(const std::function<bool(const View&)>& match,
                                                Ms timeout) {
    std::optional<View> found;
    waitUntil(
        [&] {
            for (const View& v : views()) {
                if (match(v)) {
                    found = v;
                    return true;
                }
            }
            return false;
        },
        timeout, 50ms);
    return found;
}

std::optional<View> WaylandSession::focusedView() {
    for (const View& v : views()) {
        if (v.focused) {
            return v;
        }
    }
    return std::nullopt;
}

bool WaylandSession::waitForNoView(const std::function<bool(const View&)>& match, Ms timeout) {
    return waitUntil(
        [&] {
            // The list is held in a variable so that begin and end belong to the same snapshot.
            const std::vector<View> all = views();
            return std::none_of(all.begin(), all.end(), match);
        },
        timeout, 50ms);
}

std::vector<ShellDialog> WaylandSession::shellDialogs() {
    // A logic_error, as asking on another desktop is a mistake in the test and not a failure of
    // the bed.
    if (desktop_ != Desktop::Gnome) {
        throw std::logic_error("only GNOME Shell lists its own dialogs");
    }
    const CommandResult listed = bed({"dialogs"});
    if (listed.exitCode != 0) {
        throw std::runtime_error("the bed lists no dialogs: " + listed.err);
    }
    std::vector<ShellDialog> dialogs;
    for (const QJsonValue value :
         QJsonDocument::fromJson(QByteArray::fromStdString(listed.out)).array()) {
        const QJsonObject d = value.toObject();
        // The reference points into the vector and stays good because no other dialog is added
        // before this one is filled.
        ShellDialog& dialog = dialogs.emplace_back();
        for (const QJsonValue text : d.value(QStringLiteral("texts")).toArray()) {
            dialog.texts.push_back(text.toString().toStdString());
        }
        for (const QJsonValue b : d.value(QStringLiteral("buttons")).toArray()) {
            const QJsonObject button = b.toObject();
            dialog.buttons.push_back(
                {button.value(QStringLiteral("label")).toString().toStdString(), rectOf(button)});
        }
    }
    return dialogs;
}

fs::path WaylandSession::screenshot(const std::string& name, bool withPointer) {
    const fs::path file = folder_ / name;
    std::error_code ignored;
    // Names are used again, as by the polls above, and a picture left from an earlier shot must
    // not pass for the new one. That there is none yet is no error.
    fs::remove(file, ignored);
    std::vector<std::string> shot{"shot", file.string()};
    if (withPointer && desktop_ != Desktop::Sway) {
        shot.push_back("--cursor");
    }
    const CommandResult taken = bed(shot);
    if (taken.exitCode != 0) {
        throw std::runtime_error("the compositor's screenshot failed: " + taken.err);
    }
    return file;
}

std::optional<fs::path> WaylandSession::clipboardPng(const std::string& name) {
    std::vector<std::string> paste{"wl-paste", "--no-newline", "--type", "image/png"};
    if (desktop_ == Desktop::Kde) {
        // Through KWin's data control, wl-paste waits for ever while nobody owns the clipboard.
        paste.insert(paste.begin(), {"timeout", "3"});
    }
    // "--no-newline" keeps the PNG's bytes as they are. When `timeout` ends the wait after 3
    // seconds its exit code is not zero, so an unowned clipboard also comes out as nothing.
    const CommandResult pasted = run(paste);
    if (pasted.exitCode != 0 || pasted.out.empty()) {
        return std::nullopt;
    }
    const fs::path file = folder_ / name;
    std::ofstream(file, std::ios::binary) << pasted.out;
    return file;
}

void WaylandSession::copyToClipboard(const fs::path& file, const std::string& type) {
    giveToUser(file);
    // "exec" and "--foreground" make wl-copy itself the process that start() holds, so it serves
    // the clipboard until the session stops it. The type and the path go in as $1 and $2, so the
    // shell does not interpret what they contain. The call does not wait for the clipboard to
    // change.
    start({"sh", "-c", "exec wl-copy --foreground --type \"$1\" < \"$2\"", "sh", type,
           file.string()});
}

std::vector<FileStamp> WaylandSession::files() const {
    const passwd* user = asRoot() ? ::getpwnam(kUser.c_str()) : nullptr;
    const uid_t owner = user != nullptr ? user->pw_uid : ::geteuid();
    std::vector<FileStamp> found;
    // A folder that does not exist adds nothing to the list.
    const auto collect = [&](const fs::path& top) {
        struct stat topInfo {};
        if (::stat(top.c_str(), &topInfo) != 0) {
            return;
        }
        std::error_code error;
        fs::recursive_directory_iterator it(top, fs::directory_options::skip_permission_denied,
                                            error);
        for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
            const fs::path& path = it->path();
            // The test harnesses' own folders (this session's and those of suites beside it).
            const std::string name = path.filename().string();
            // Only folders directly in /tmp are passed over, so a HOME inside one of them is still
            // listed by its own collect() call.
            if (path.parent_path() == "/tmp" &&
                (name.starts_with("skrimo-wayland-") || name.starts_with("skrimo-e2e-") ||
                 name.starts_with("skrimo-monitors-"))) {
                // `continue` alone skips just the entry; without this the next increment would go
                // down into the folder.
                it.disable_recursion_pending();
                continue;
            }
            struct stat info {};
            // lstat does not follow links, so a symbolic link is not a regular file below and is
            // left out.
            if (::lstat(path.c_str(), &info) != 0) {
                continue; // gone while it was listed
            }
            if (S_ISDIR(info.st_mode) && info.st_dev != topInfo.st_dev) {
                it.disable_recursion_pending(); // another file system mounted here (a /proc)
                continue;
            }
            // Only the session's files: the suites beside it write in the temporary folder too.
            if (S_ISREG(info.st_mode) && info.st_uid == owner) {
                std::error_code gone; // a file may go while it is listed
                found.push_back({path, it->last_write_time(gone)});
            }
        }
    };
    collect(home());
    collect("/tmp");
    // Directory order is unspecified; sorting by path makes two listings comparable.
    std::sort(found.begin(), found.end(),
              [](const FileStamp& a, const FileStamp& b) { return a.path < b.path; });
    return found;
}

// A file counts as added when `before` has no equal stamp. Files that have gone are not reported,
// and the result keeps the order of `after`.
std::vector<fs::path> WaylandSession::newFiles(const std::vector<FileStamp>& before,
                                               const std::vector<FileStamp>& after) {
    std::vector<fs::path> added;
    for (const FileStamp& f : after) {
        if (std::find(before.begin(), before.end(), f) == before.end()) {
            added.push_back(f.path);
        }
    }
    return added;
}

} // namespace e2e
