// Times the program as another program sees it, on the running X display: whole processes
// started and timed until the server maps their window, and captures driven through XTEST and
// watched on the clipboard. Each figure stands beside its floor, measured the same way in the
// same run.
// Run it through bench/process.sh, which starts the X servers.
//
//   process_bench --skrimo PATH --bare PATH [--picture PNG] [--runs N] [--launches N]
//                 [--earlier PATH] [--trace] [what...]
//
//   startup   launch to the main window mapped, beside the bare Qt window (bench/bare_window):
//             the median and quartiles of --launches rounds (9 unless told), each round one
//             launch of each program, and of the ratios of the launches of a round; with
//             --earlier, another build of the program in the same rounds (a change's before
//             and after). Then the idle memory of each (RSS from /proc) and its peak
//             (getrusage at exit)
//   release   a near-full-screen section: from the button's release until the clipboard
//             offers the picture (its owner lists image/png among its TARGETS), until the
//             viewer is mapped, and until another program has pasted the picture as PNG
//             (`xclip -o`, started as soon as it is offered); beside a clipboard set by
//             `xclip -i` of a PNG file, seen and pasted the same way
//   f9        F9 until the clipboard offers the picture, beside the timer plus that floor;
//             then the process's peak memory, and the least that the viewer's leaving the
//             screen before the read costs: a bare window of its size hidden until the screen is
//             read
//   first     the first release of a fresh process and the first F9 of another, each beside
//             the next one of the same process and the clipboard's floor: the first capture
//             must cost what later ones do
//   Each capture row gives the quartiles of its runs beside the median.
//   --trace   prints the program's own trace of the last release and F9 (its skrimo.trace
//             lines, timed from the release or the key), and the median time of each step of
//             start-up ("start: ..." lines) of each program launched, the map among them
#include "bench/resident_memory.h"
#include "bench/x_probe.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using probe::Clock;
using probe::MapWatch;
using probe::msSince;
using probe::XProbe;
using std::chrono::milliseconds;

constexpr std::uint32_t kF8 = 0xffc5;
constexpr std::uint32_t kF9 = 0xffc6;
constexpr int kTimerMs = 300; // the capture's own interval before the freeze

void sleepMs(int ms) {
    std::this_thread::sleep_for(milliseconds(ms));
}

// A program started without a shell, its output dropped; stopped by its PID.
class Process {
public:
    // `errorFile` and `outputFile`, when given, receive the standard error and output.
    explicit Process(std::vector<std::string> args, const std::string& errorFile = {},
                     const std::string& outputFile = {}) {
        std::vector<char*> argv;
        for (std::string& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 1,
                                         outputFile.empty() ? "/dev/null" : outputFile.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&files, 2,
                                         errorFile.empty() ? "/dev/null" : errorFile.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int failed = posix_spawn(&pid_, argv[0], &files, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&files);
        if (failed != 0) {
            throw std::runtime_error("cannot start " + args[0]);
        }
    }
    ~Process() { stop(); }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t pid() const { return pid_; }

    double residentMb() const { return probe::residentMb(std::to_string(pid_)); }

    // Waits for the process to end by itself; whether it succeeded.
    bool wait() {
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = 0;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    // Stops the process; returns its peak resident memory in MB, as getrusage counts it.
    double stop() {
        if (pid_ <= 0) {
            return peakMb_;
        }
        kill(pid_, SIGTERM);
        int status = 0;
        rusage usage{};
        wait4(pid_, &status, 0, &usage);
        pid_ = 0;
        peakMb_ = double(usage.ru_maxrss) / 1024;
        return peakMb_;
    }

private:
    pid_t pid_ = 0;
    double peakMb_ = 0;
};

// Milliseconds on the system's monotonic clock, which Qt's "%{time boot}" also reads.
double monotonicMs(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(t.time_since_epoch()).count();
}

// A trace line of the program: milliseconds from a start, and its text.
struct TraceLine {
    double ms = 0;
    std::string text;
};

// The program's trace lines ("%{time boot} text") within five seconds after `fromMs`, on the
// monotonic clock, timed from it.
std::vector<TraceLine> readTrace(const std::string& file, double fromMs) {
    std::vector<TraceLine> trace;
    std::ifstream lines(file);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        double seconds = 0;
        if (!(fields >> seconds)) {
            continue;
        }
        const double ms = seconds * 1000 - fromMs;
        if (ms >= -1 && ms < 5000) {
            std::string text;
            std::getline(fields >> std::ws, text);
            trace.push_back({ms, text});
        }
    }
    return trace;
}

void printTrace(const char* title, const std::string& file, double fromMs) {
    std::printf("    trace of %s (ms from its start, to the program's millisecond):\n", title);
    for (const TraceLine& line : readTrace(file, fromMs)) {
        std::printf("      %7.0f %s\n", line.ms, line.text.c_str());
    }
}

// Polls `check` every millisecond or so; returns the milliseconds from `start` until it held,
// or -1 after the bound.
double until(Clock::time_point start, const std::function<bool()>& check, int boundMs = 20000) {
    while (msSince(start) < boundMs) {
        if (check()) {
            return msSince(start);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return -1;
}

// The program started with its trace lines going to `traceFile`, when one is named.
std::unique_ptr<Process> startTraced(const std::string& skrimo, const std::string& traceFile) {
    if (!traceFile.empty()) {
        setenv("QT_LOGGING_RULES", "skrimo.trace.debug=true", 1);
        setenv("QT_MESSAGE_PATTERN", "%{time boot} %{message}", 1);
    }
    auto app = std::make_unique<Process>(std::vector<std::string>{skrimo}, traceFile);
    unsetenv("QT_LOGGING_RULES");
    unsetenv("QT_MESSAGE_PATTERN");
    return app;
}

struct Launch {
    double mappedMs = 0;
    double idleMb = 0;
    double peakMb = 0;
    std::vector<TraceLine> trace; // timed from the launch, when asked for
};

// Starts the program and waits for its first window on the screen, as `maps` hears of it. With
// `settleMs`, the process then idles that long before its memory is read. With `traceFile`, its
// trace lines.
Launch launch(XProbe& x, MapWatch& maps, const std::string& program, int settleMs,
              const std::string& traceFile = {}) {
    Launch result;
    maps.forget();
    const Clock::time_point start = Clock::now();
    const std::unique_ptr<Process> process = startTraced(program, traceFile);
    const std::optional<Clock::time_point> mapped =
        maps.waitForWindowOf(x, process->pid(), std::chrono::seconds(10));
    if (!mapped) {
        throw std::runtime_error(program + " mapped no window");
    }
    result.mappedMs = std::chrono::duration<double, std::milli>(*mapped - start).count();
    if (settleMs > 0) {
        sleepMs(settleMs);
        result.idleMb = process->residentMb();
    }
    result.peakMb = process->stop();
    if (!traceFile.empty()) {
        result.trace = readTrace(traceFile, monotonicMs(start));
        std::remove(traceFile.c_str());
    }
    return result;
}

// The launches of one program in the start-up row.
struct Launches {
    std::string name;
    std::string program;
    std::vector<double> mappedMs;
    std::vector<std::vector<TraceLine>> traces;
};

// The median time of each start-up step ("start: ..." lines) over the launches, in the order
// of those medians, with the map as seen from outside among them.
void printStartTrace(const Launches& launches) {
    std::vector<std::string> steps;
    for (const std::vector<TraceLine>& trace : launches.traces) {
        for (const TraceLine& line : trace) {
            if (line.text.rfind("start: ", 0) == 0 &&
                std::find(steps.begin(), steps.end(), line.text) == steps.end()) {
                steps.push_back(line.text);
            }
        }
    }
    std::vector<TraceLine> medians{
        {probe::median(launches.mappedMs), "(mapped, seen from outside)"}};
    for (const std::string& step : steps) {
        std::vector<double> times;
        for (const std::vector<TraceLine>& trace : launches.traces) {
            for (const TraceLine& line : trace) {
                if (line.text == step) {
                    times.push_back(line.ms);
                    break;
                }
            }
        }
        medians.push_back({probe::median(times), step});
    }
    std::stable_sort(medians.begin(), medians.end(),
                     [](const TraceLine& a, const TraceLine& b) { return a.ms < b.ms; });
    std::printf("    %s, median ms from the launch (to the program's millisecond):\n",
                launches.name.c_str());
    for (const TraceLine& line : medians) {
        std::printf("      %6.1f %s\n", line.ms, line.text.c_str());
    }
}

// Pairs of launches of the same round: the first's time over the second's.
probe::Quartiles pairRatios(const Launches& a, const Launches& b) {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < a.mappedMs.size(); ++i) {
        ratios.push_back(a.mappedMs[i] / b.mappedMs[i]);
    }
    return probe::quartiles(ratios);
}

// `earlier`, when given, is another build of the program, launched in the same rounds: a
// change's before and after side by side.
void startup(XProbe& x, const std::string& skrimo, const std::string& bare,
             const std::string& earlier, int launches, int idleRuns, bool withTrace,
             double frameMb) {
    std::vector<Launches> programs{{"skrimo", skrimo, {}, {}}, {"bare Qt window", bare, {}, {}}};
    if (!earlier.empty()) {
        programs.push_back({"earlier build", earlier, {}, {}});
    }
    const std::string traceFile =
        withTrace ? "/tmp/process_bench_trace." + std::to_string(getpid()) : "";
    MapWatch maps;
    // Each round launches every program once, so that all meet the same machine; the order
    // turns from round to round, so that none always comes first.
    for (int round = 0; round < launches; ++round) {
        for (std::size_t k = 0; k < programs.size(); ++k) {
            Launches& p = programs[(k + round) % programs.size()];
            Launch l = launch(x, maps, p.program, 0, traceFile);
            p.mappedMs.push_back(l.mappedMs);
            p.traces.push_back(std::move(l.trace));
        }
    }
    const Launches& ours = programs[0];
    const Launches& floor = programs[1];
    const probe::Quartiles s = probe::quartiles(ours.mappedMs);
    const probe::Quartiles b = probe::quartiles(floor.mappedMs);
    // Each launch beside the bare one of its round: steadier than two medians when the
    // machine's pace drifts during the run.
    const probe::Quartiles pairs = pairRatios(ours, floor);
    std::printf("  launch to main window mapped, %d launches each: %.1f (quartiles %.1f-%.1f); "
                "bare Qt window %.1f (quartiles %.1f-%.1f); medians %.2fx; launch pairs %.2fx "
                "(quartiles %.2f-%.2f)\n",
                launches, s.median, s.lower, s.upper, b.median, b.lower, b.upper,
                s.median / b.median, pairs.median, pairs.lower, pairs.upper);
    if (!earlier.empty()) {
        const Launches& before = programs[2];
        const probe::Quartiles e = probe::quartiles(before.mappedMs);
        const probe::Quartiles beforePairs = pairRatios(before, floor);
        const probe::Quartiles change = pairRatios(ours, before);
        std::printf("  earlier build in the same rounds: %.1f (quartiles %.1f-%.1f); medians "
                    "%.2fx the bare window's; launch pairs %.2fx (quartiles %.2f-%.2f); this "
                    "build over the earlier one, pairs %.2fx (quartiles %.2f-%.2f)\n",
                    e.median, e.lower, e.upper, e.median / b.median, beforePairs.median,
                    beforePairs.lower, beforePairs.upper, change.median, change.lower,
                    change.upper);
    }
    if (withTrace) {
        for (const Launches& p : programs) {
            printStartTrace(p);
        }
    }

    std::vector<double> skrimoIdle, bareIdle, skrimoPeak, barePeak;
    for (int i = 0; i < idleRuns; ++i) {
        const Launch sl = launch(x, maps, skrimo, 1500); // the warm-up is done by then
        const Launch bl = launch(x, maps, bare, 1500);
        skrimoIdle.push_back(sl.idleMb);
        skrimoPeak.push_back(sl.peakMb);
        bareIdle.push_back(bl.idleMb);
        barePeak.push_back(bl.peakMb);
    }
    const double si = probe::median(skrimoIdle);
    const double bi = probe::median(bareIdle);
    std::printf("  idle RSS MB: %.1f (peak %.1f); bare Qt window %.1f (peak %.1f): %.2f frames "
                "over it\n",
                si, probe::median(skrimoPeak), bi, probe::median(barePeak), (si - bi) / frameMb);
}

// Pastes the clipboard's picture as PNG, as another program would (`xclip -o`); the
// milliseconds from `start` until it has all of it, or -1 when there was none.
double pasteAsPng(Clock::time_point start) {
    const std::string file = "/tmp/process_bench_paste." + std::to_string(getpid());
    Process xclip({"/usr/bin/xclip", "-selection", "clipboard", "-t", "image/png", "-o"}, {}, file);
    const bool pasted = xclip.wait();
    const double ms = msSince(start);
    std::ifstream png(file, std::ios::binary | std::ios::ate);
    const bool any = png && png.tellg() > 8;
    std::remove(file.c_str());
    return pasted && any ? ms : -1;
}

struct Seen {
    double clipboardMs = -1;
    double viewerMs = -1;
    double pastedMs = -1; // the picture pasted elsewhere as PNG, right after it was offered
};

// The clipboard set by another program, seen as the capture's result is seen.
Seen clipboardFloor(XProbe& x, const std::string& picture) {
    x.takeClipboard();
    const Clock::time_point start = Clock::now();
    Process xclip(
        {"/usr/bin/xclip", "-quiet", "-selection", "clipboard", "-t", "image/png", "-i", picture});
    Seen seen;
    seen.clipboardMs = until(start, [&] { return x.clipboardOffersPicture(); });
    seen.pastedMs = pasteAsPng(start);
    return seen;
}

// From `start` until the clipboard offers the picture and the viewer is mapped again (after
// the freeze had it hidden).
Seen watchCapture(XProbe& x, long pid, Clock::time_point start) {
    Seen seen;
    bool viewerWasHidden = false;
    while (msSince(start) < 20000 && (seen.clipboardMs < 0 || seen.viewerMs < 0)) {
        if (seen.clipboardMs < 0 && x.clipboardOffersPicture()) {
            seen.clipboardMs = msSince(start);
            seen.pastedMs = pasteAsPng(start);
        }
        if (seen.viewerMs < 0) {
            const bool shown = x.viewableWindowOf(pid, "Clipboard Viewer") != XCB_WINDOW_NONE;
            viewerWasHidden |= !shown;
            if (shown && viewerWasHidden) {
                seen.viewerMs = msSince(start);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return seen;
}

// The medians of repeated observations, each a pause after the one before, and the spread of
// the clipboard's.
struct SeenRuns {
    Seen median;
    probe::Quartiles clipboard;
};

SeenRuns medians(int runs, const std::function<Seen()>& once) {
    std::vector<double> clip, viewer, pasted;
    for (int i = 0; i < runs; ++i) {
        const Seen seen = once();
        clip.push_back(seen.clipboardMs);
        viewer.push_back(seen.viewerMs);
        pasted.push_back(seen.pastedMs);
        sleepMs(300);
    }
    return {{probe::median(clip), probe::median(viewer), probe::median(pasted)},
            probe::quartiles(clip)};
}

void focusMainWindow(XProbe& x, long pid) {
    const double ms = until(Clock::now(), [&] { return x.viewableWindowOf(pid, "Skrimo v") != 0; });
    if (ms < 0) {
        throw std::runtime_error("the main window is not shown" + x.connectionState());
    }
    x.focus(x.viewableWindowOf(pid, "Skrimo v"));
    sleepMs(100);
}

// `startedMs` receives the release's time on the monotonic clock.
Seen releaseOnce(XProbe& x, long pid, double& startedMs) {
    focusMainWindow(x, pid);
    x.takeClipboard();
    x.tapKey(kF8);
    if (until(Clock::now(), [&] { return x.viewableWindowOf(pid, {}, true) != 0; }) < 0) {
        throw std::runtime_error("no frozen screen after F8");
    }
    sleepMs(1000); // painted, and every event before the drag handled, also on a busy machine
    const int w = x.width();
    const int h = x.height();
    // Moving over the instructions hides them, so the press lands on the frozen picture.
    x.movePointer(5, 5);
    sleepMs(50);
    x.movePointer(2, 2);
    sleepMs(50);
    x.button(1, true);
    sleepMs(20);
    x.movePointer(w / 2, h / 2);
    sleepMs(20);
    x.movePointer(w - 3, h - 3);
    sleepMs(150);
    const Clock::time_point start = Clock::now();
    startedMs = monotonicMs(start);
    x.button(1, false);
    return watchCapture(x, pid, start);
}

Seen f9Once(XProbe& x, long pid, double& startedMs) {
    focusMainWindow(x, pid);
    x.takeClipboard();
    const Clock::time_point start = Clock::now();
    startedMs = monotonicMs(start);
    x.tapKey(kF9);
    return watchCapture(x, pid, start);
}

using CaptureOnce = Seen (*)(XProbe&, long, double&);

// The first capture of fresh processes beside the next one of each, until the clipboard offers
// the picture; `floor` is what it is beside, named `floorName`.
void firstCaptures(XProbe& x, const std::string& skrimo, int runs, const char* what,
                   CaptureOnce once, const char* floorName, double floor,
                   const std::string& traceFile) {
    std::vector<double> firsts, nexts, ratios;
    double lastFirstMs = -1; // on the monotonic clock
    for (int i = 0; i < runs; ++i) {
        const std::unique_ptr<Process> app = startTraced(skrimo, traceFile);
        focusMainWindow(x, app->pid());
        sleepMs(1500); // the warm-up after the map
        firsts.push_back(once(x, app->pid(), lastFirstMs).clipboardMs);
        sleepMs(300);
        double unused = 0;
        nexts.push_back(once(x, app->pid(), unused).clipboardMs);
        ratios.push_back(firsts.back() / nexts.back());
        app->stop();
    }
    const probe::Quartiles first = probe::quartiles(firsts);
    const probe::Quartiles next = probe::quartiles(nexts);
    const probe::Quartiles ratio = probe::quartiles(ratios);
    std::printf("  first %s of a fresh process until the clipboard offers it: %.1f (quartiles "
                "%.1f-%.1f); the next of the same process %.1f (quartiles %.1f-%.1f); %s "
                "%.1f; first/next pairs %.2fx (quartiles %.2f-%.2f)\n",
                what, first.median, first.lower, first.upper, next.median, next.lower, next.upper,
                floorName, floor, ratio.median, ratio.lower, ratio.upper);
    if (!traceFile.empty()) {
        printTrace((std::string("the last first ") + what).c_str(), traceFile, lastFirstMs);
    }
}

void captures(XProbe& x, const std::string& skrimo, const std::string& picture, int runs,
              const std::set<std::string>& what, bool withTrace, double frameMb) {
    const bool release = what.count("release") > 0;
    const bool f9 = what.count("f9") > 0;
    const Seen floors = medians(runs, [&] { return clipboardFloor(x, picture); }).median;
    const double floor = floors.clipboardMs;
    const double floorPaste = floors.pastedMs;
    std::printf("  clipboard set by xclip -i, seen from outside (the floor): %.1f; pasted as PNG "
                "%.1f\n",
                floor, floorPaste);

    const std::string traceFile =
        withTrace ? "/tmp/process_bench_trace." + std::to_string(getpid()) : "";
    if (what.count("first") > 0) {
        firstCaptures(x, skrimo, runs, "release", releaseOnce, "the floor", floor, traceFile);
        firstCaptures(x, skrimo, runs, "F9", f9Once, "timer + floor", kTimerMs + floor, traceFile);
    }
    if (!release && !f9) {
        if (withTrace) {
            std::remove(traceFile.c_str());
        }
        return;
    }
    const std::unique_ptr<Process> started = startTraced(skrimo, traceFile);
    Process& app = *started;
    double lastReleaseMs = -1, lastF9Ms = -1; // on the monotonic clock
    focusMainWindow(x, app.pid());
    sleepMs(1500); // the warm-up after the map
    const double idleMb = app.residentMb();
    if (release) {
        const SeenRuns runsSeen =
            medians(runs, [&] { return releaseOnce(x, app.pid(), lastReleaseMs); });
        const Seen& seen = runsSeen.median;
        std::printf("  release of a %dx%d section until the clipboard offers it: %.1f (floor "
                    "+%.1f, quartiles +%.1f to +%.1f); viewer mapped %.1f; pasted as PNG %.1f "
                    "(floor +%.1f)\n",
                    x.width() - 7, x.height() - 7, seen.clipboardMs, seen.clipboardMs - floor,
                    runsSeen.clipboard.lower - floor, runsSeen.clipboard.upper - floor,
                    seen.viewerMs, seen.pastedMs, seen.pastedMs - floorPaste);
    }
    double f9Ms = -1;
    if (f9) {
        const SeenRuns runsSeen = medians(runs, [&] { return f9Once(x, app.pid(), lastF9Ms); });
        const Seen& seen = runsSeen.median;
        f9Ms = seen.clipboardMs;
        const double timerAndFloor = kTimerMs + floor;
        std::printf("  F9 until the clipboard offers the picture: %.1f (timer %d + floor + "
                    "%.1f, quartiles +%.1f to +%.1f); viewer mapped %.1f; pasted as PNG %.1f "
                    "(timer + floor + %.1f)\n",
                    seen.clipboardMs, kTimerMs, seen.clipboardMs - timerAndFloor,
                    runsSeen.clipboard.lower - timerAndFloor,
                    runsSeen.clipboard.upper - timerAndFloor, seen.viewerMs, seen.pastedMs,
                    seen.pastedMs - kTimerMs - floorPaste);
    }
    // The viewer leaves the screen at each F9: the least that costs, with the viewer's size.
    std::pair<int, int> viewerSize(0, 0);
    if (f9) {
        viewerSize = x.sizeOf(x.viewableWindowOf(app.pid(), "Clipboard Viewer"));
    }
    const double peak = app.stop();
    if (f9 && viewerSize.first > 0) {
        std::vector<double> leaves;
        for (int i = 0; i < runs; ++i) {
            leaves.push_back(x.bareLeaveAndReadMs(viewerSize.first, viewerSize.second));
        }
        const probe::Quartiles leave = probe::quartiles(leaves);
        std::printf("  bare window of the viewer's size (%dx%d) hidden under the window manager "
                    "until it is off the screen and the screen is read: %.1f (quartiles "
                    "%.1f-%.1f); F9 is timer + floor + that + %.1f\n",
                    viewerSize.first, viewerSize.second, leave.median, leave.lower, leave.upper,
                    f9Ms - kTimerMs - floor - leave.median);
    }
    if (withTrace) {
        if (release) {
            printTrace("the last release", traceFile, lastReleaseMs);
        }
        if (f9) {
            printTrace("the last F9", traceFile, lastF9Ms);
        }
        std::remove(traceFile.c_str());
    }
    std::printf("  memory: idle RSS %.1f MB, peak over the captures (getrusage) %.1f MB = %.2f "
                "frames (%.2f over idle)\n",
                idleMb, peak, peak / frameMb, (peak - idleMb) / frameMb);
}

} // namespace

int main(int argc, char* argv[]) {
    std::string skrimo, bare, picture, earlier;
    int runs = 7;
    int launches = 9;
    bool withTrace = false;
    std::set<std::string> what;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--skrimo" && i + 1 < argc) {
            skrimo = argv[++i];
        } else if (a == "--bare" && i + 1 < argc) {
            bare = argv[++i];
        } else if (a == "--picture" && i + 1 < argc) {
            picture = argv[++i];
        } else if (a == "--runs" && i + 1 < argc) {
            runs = std::stoi(argv[++i]);
        } else if (a == "--launches" && i + 1 < argc) {
            launches = std::stoi(argv[++i]);
        } else if (a == "--earlier" && i + 1 < argc) {
            earlier = argv[++i];
        } else if (a == "--trace") {
            withTrace = true;
        } else {
            what.insert(a);
        }
    }
    if (what.empty()) {
        what = {"startup", "release", "f9", "first"};
    }
    if (skrimo.empty() || (what.count("startup") && bare.empty()) ||
        ((what.count("release") || what.count("f9") || what.count("first")) && picture.empty())) {
        std::fprintf(stderr, "usage: process_bench --skrimo PATH --bare PATH --picture PNG "
                             "[--runs N] [--launches N] [--earlier PATH] [--trace] [startup] "
                             "[release] [f9] [first]\n");
        return 2;
    }
    try {
        XProbe x;
        const double frameMb = double(x.width()) * x.height() * 4 / (1024 * 1024);
        std::printf("desktop %dx%d (one frame %.1f MB), medians of %d runs (ms)\n", x.width(),
                    x.height(), frameMb, runs);
        if (what.count("startup")) {
            startup(x, skrimo, bare, earlier, launches, std::min(runs, 3), withTrace, frameMb);
        }
        if (what.count("release") || what.count("f9") || what.count("first")) {
            captures(x, skrimo, picture, runs, what, withTrace, frameMb);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "process_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
