/*
 * Starts, changes and stops an X server with several monitors by calling the monitors bed script.
 * The constructor makes a scratch folder and tries display numbers until the script reports
 * success; folder_ then names the subfolder of that display, which the stop command needs. The
 * destructor stops the server before it deletes the scratch folder. unavailable() starts nothing,
 * so it can be asked before a server is built.
 */
#include "tests/e2e/support/monitor_server.h"

#include "tests/e2e/support/beds.h"
#include "tests/e2e/support/child_process.h"

#include <stdexcept>
#include <system_error>

#include <unistd.h>

namespace e2e {

namespace fs = std::filesystem;

namespace {

// Apart from the numbers the Xvfb sessions take.
constexpr int kFirstDisplay = 1000;
// First tries fall in 1000 to 1199, and the highest number ever tried is 1199 + 9 = 1208.
constexpr int kDisplaySpread = 200;
constexpr int kDisplayAttempts = 10;

// X servers leave a lock file and a socket named after their display; either one is enough to pass
// the number over.
bool displayInUse(int number) {
    const std::string n = std::to_string(number);
    return fs::exists("/tmp/.X" + n + "-lock") || fs::exists("/tmp/.X11-unix/X" + n);
}

std::vector<std::string> sizeArguments(const std::vector<Size>& monitors) {
    std::vector<std::string> sizes;
    for (const Size& m : monitors) {
        sizes.push_back(std::to_string(m.width) + "x" + std::to_string(m.height));
    }
    return sizes;
}

// The sizes go last, after the script's command and its own arguments, as in "start <folder> :1145
// 1920x1080 1280x1024".
CommandResult runScript(std::vector<std::string> args, const std::vector<Size>& monitors) {
    args.insert(args.begin(), {"bash", bedScript("monitors").string()});
    const std::vector<std::string> sizes = sizeArguments(monitors);
    args.insert(args.end(), sizes.begin(), sizes.end());
    return runCommand(args, {}, 30s);
}

} // namespace

std::optional<std::string> MonitorServer::unavailable() {
    if (!fs::exists(bedScript("monitors"))) {
        return "the monitor script " + bedScript("monitors").string() + " is missing";
    }
    if (findProgram("Xorg").empty() || !fs::exists("/usr/lib/xorg/modules/drivers/dummy_drv.so")) {
        return std::string("Xorg with the dummy driver is not installed; ./test installs it");
    }
    if (::geteuid() != 0) {
        return std::string("Xorg with the dummy driver needs root");
    }
    return std::nullopt;
}

MonitorServer::MonitorServer(const std::vector<Size>& monitors) {
    // mkdtemp() writes the folder's real name over the X's, so it needs a string it can change.
    std::string pattern = (fs::temp_directory_path() / "skrimo-monitors-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a folder for the monitor server");
    }
    folder_ = pattern;
    // The process id spreads suites that run side by side: 12345 % 200 = 145, so this one tries
    // 1145 to 1154.
    const int first = kFirstDisplay + static_cast<int>(::getpid() % kDisplaySpread);
    std::string failure;
    for (int number = first; number < first + kDisplayAttempts; ++number) {
        if (displayInUse(number)) {
            continue;
        }
        const std::string display = ":" + std::to_string(number);
        const CommandResult started =
            runScript({"start", (folder_ / display.substr(1)).string(), display}, monitors);
        // Another server may take the number after the check above; the start then fails and the
        // next number is tried.
        if (started.exitCode == 0) {
            display_ = display;
            folder_ /= display.substr(1);
            return;
        }
        failure = started.err;
        // Clears up what a failed start may have left running before the next try.
        runCommand({"bash", bedScript("monitors").string(), "stop",
                    (folder_ / display.substr(1)).string()});
    }
    throw std::runtime_error("the monitor server did not start: " + failure);
}

MonitorServer::~MonitorServer() {
    if (!display_.empty()) {
        runCommand({"bash", bedScript("monitors").string(), "stop", folder_.string()});
        // Back up to the folder that mkdtemp() made, so that the removal below takes all of it.
        folder_ = folder_.parent_path();
    }
    std::error_code ignored; // a server still writing its log as it stops
    fs::remove_all(folder_, ignored);
}

void MonitorServer::layout(const std::vector<Size>& monitors) {
    const CommandResult changed = runScript({"layout", display_}, monitors);
    if (changed.exitCode != 0) {
        throw std::runtime_error("the monitor layout did not change: " + changed.err);
    }
}

} // namespace e2e
