// Times the capture road on the running X display, side by side with a bare MIT-SHM read of the
// same desktop (every monitor). Run it through bench/capture.sh, which starts X servers of one
// screen of each size and desktops of several monitors.
//
//   capture_bench            medians of repeated runs: bare reads, freeze, release to viewer,
//                            each with the trace of its steps (timed from its start)
//   capture_bench --first    one freeze in this fresh process, in milliseconds: until shown, and
//                            until its picture and instructions are on the screen (--first
//                            --trace: with its trace)
//
// The freeze is timed twice: until the frozen-screen window is shown (the program's part), and
// until the screen shows the picture with the instructions over it (what the user sees): in
// Xvfb's own framebuffer where SKRIMO_BENCH_FRAMEBUFFER names its file (bench/capture.sh does),
// else as another program reading the screen meanwhile sees it.
#include "app/main_window.h"
#include "app/session.h"
#include "bench/framebuffer_file.h"
#include "bench/x_probe.h"
#include "capture/capturer.h"
#include "capture/clipboard_viewer.h"
#include "capture/frozen_screen_window.h"
#include "host/platform.h"
#include "host/qt/qt_services.h"
#include "host/x11/x11_screen.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>

#include <xcb/shm.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

namespace {

constexpr int kRuns = 15;

// The program's debug and trace lines (the skrimo and skrimo.trace categories), timed from the
// start of a step.
struct Trace {
    QElapsedTimer clock;
    std::vector<std::pair<double, QString>> lines;

    void start() {
        lines.clear();
        clock.start();
    }
    void print(const char* title) const {
        std::printf("    trace of %s (ms from its start):\n", title);
        for (const auto& [ms, text] : lines) {
            std::printf("      %8.2f  %s\n", ms, qPrintable(text));
        }
    }
};

Trace& trace() {
    static Trace t;
    return t;
}

void collectTrace(QtMsgType /*type*/, const QMessageLogContext& context, const QString& text) {
    if (context.category != nullptr && QByteArray(context.category).startsWith("skrimo") &&
        trace().clock.isValid()) {
        trace().lines.emplace_back(double(trace().clock.nsecsElapsed()) / 1e6, text);
    }
}

// A request that the server answers after every request before it: the pictures sent so
// far are on the screen.
void roundTrip(xcb_connection_t* c) {
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

using probe::median;

double timeMs(const std::function<void()>& work) {
    QElapsedTimer clock;
    clock.start();
    work();
    return clock.nsecsElapsed() / 1e6;
}

void idle(int ms) {
    QElapsedTimer wait;
    wait.start();
    while (wait.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

std::vector<double> samplesMs(const std::function<void()>& work,
                              const std::function<void()>& reset = {}) {
    std::vector<double> samples;
    for (int i = 0; i < kRuns; ++i) {
        if (reset) {
            reset();
        }
        samples.push_back(timeMs(work));
    }
    return samples;
}

double medianMs(const std::function<void()>& work, const std::function<void()>& reset = {}) {
    return median(samplesMs(work, reset));
}

// The bare read: one MIT-SHM GetImage of the root window's area into a segment of its own, the
// pixels left where the server put them.
class BareRead {
public:
    BareRead(xcb_connection_t* c, xcb_window_t root, QSize size)
        : c_(c)
        , root_(root)
        , size_(size) {
        const int id =
            shmget(IPC_PRIVATE, std::size_t(size.width()) * size.height() * 4, IPC_CREAT | 0600);
        data_ = shmat(id, nullptr, 0);
        shmctl(id, IPC_RMID, nullptr);
        segment_ = xcb_generate_id(c);
        xcb_shm_attach(c, segment_, id, 0);
        read();
    }
    ~BareRead() {
        xcb_shm_detach(c_, segment_);
        xcb_flush(c_);
        shmdt(data_);
    }
    std::uint32_t segment() const { return segment_; }
    void read() {
        std::free(xcb_shm_get_image_reply(c_,
                                          xcb_shm_get_image(c_, root_, 0, 0, size_.width(),
                                                            size_.height(), ~0u,
                                                            XCB_IMAGE_FORMAT_Z_PIXMAP, segment_, 0),
                                          nullptr));
    }

private:
    xcb_connection_t* c_;
    xcb_window_t root_;
    QSize size_;
    void* data_ = nullptr;
    std::uint32_t segment_ = 0;
};

// The least any freeze can do, as the floor beside the program's: the bare read, then a window
// of the desktop's size (kept made, outside the window manager) mapped and given the picture
// from the same segment, with a box of the instructions' colour where they stand, until the
// screen shows the box.
class BareFreeze {
public:
    BareFreeze(xcb_connection_t* c, const xcb_screen_t& root, QSize size, QRect box)
        : c_(c)
        , size_(size)
        , box_(box)
        , read_(c, root.root, size)
        , depth_(root.root_depth) {
        window_ = xcb_generate_id(c);
        const std::uint32_t overrideRedirect = 1;
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window_, root.root, 0, 0, size.width(),
                          size.height(), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, root.root_visual,
                          XCB_CW_OVERRIDE_REDIRECT, &overrideRedirect);
        gc_ = xcb_generate_id(c);
        const std::uint32_t instructionsColour = 0xffff80; // true colour, 8 bits a channel
        xcb_create_gc(c, gc_, window_, XCB_GC_FOREGROUND, &instructionsColour);
        roundTrip(c);
    }
    ~BareFreeze() {
        xcb_free_gc(c_, gc_);
        xcb_destroy_window(c_, window_);
        roundTrip(c_);
    }
    void freeze() {
        read_.read();
        xcb_map_window(c_, window_);
        xcb_shm_put_image(c_, window_, gc_, size_.width(), size_.height(), 0, 0, size_.width(),
                          size_.height(), 0, 0, depth_, XCB_IMAGE_FORMAT_Z_PIXMAP, 0,
                          read_.segment(), 0);
        const xcb_rectangle_t box{std::int16_t(box_.x()), std::int16_t(box_.y()),
                                  std::uint16_t(box_.width()), std::uint16_t(box_.height())};
        xcb_poly_fill_rectangle(c_, window_, gc_, 1, &box);
        roundTrip(c_);
    }
    void unmap() {
        xcb_unmap_window(c_, window_);
        roundTrip(c_);
    }

private:
    xcb_connection_t* c_;
    QSize size_;
    QRect box_;
    BareRead read_;
    std::uint8_t depth_;
    xcb_window_t window_ = 0;
    xcb_gcontext_t gc_ = 0;
};

// Arms a section capture as F8 does and waits out the trigger's interval, leaving the tick to
// the caller.
void armSection(MainWindow& mainWindow) {
    mainWindow.armCapture(capture::CaptureKind::Section);
    mainWindow.capturer().findChild<QTimer*>(QStringLiteral("captureDelayTimer"))->stop();
    idle(300);
}

// The mouse on the frozen screen, at a pixel of it.
void sendMouse(QWidget& window, QEvent::Type type, QPoint at, Qt::MouseButton button,
               Qt::MouseButtons held) {
    QMouseEvent event(type, at, window.mapToGlobal(at), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &event);
}

// The frozen screen's instructions as the screen shows them, read over and over from outside,
// on a thread and a connection of its own, as any other program would see them: the first
// paint is the first read that shows them as they stand once the freeze has settled, whoever
// drew them and however, and whatever the program's thread was doing at the time.
class InstructionsOnScreen {
public:
    // Where the frozen screen's instructions stand once it is shown, in the screen's pixels:
    // the window stands at the desktop's corner, the root window's.
    static QRect areaOf(const QWidget& frozen) {
        const auto* label = frozen.findChild<QWidget*>(QStringLiteral("instructionsLabel"));
        const double ratio = label->devicePixelRatioF();
        return {qRound(label->x() * ratio), qRound(label->y() * ratio),
                qRound(label->width() * ratio), qRound(label->height() * ratio)};
    }

    explicit InstructionsOnScreen(QRect area) {
        reader_ = std::thread([this, area] {
            // The framebuffer itself where the server shares it; else the screen as another
            // client reads it, which waits for the server to turn to it.
            const char* framebuffer = std::getenv("SKRIMO_BENCH_FRAMEBUFFER");
            std::optional<FramebufferFile> file;
            std::optional<probe::XProbe> observer;
            if (framebuffer != nullptr && *framebuffer != 0) {
                file.emplace(framebuffer);
            } else {
                observer.emplace();
            }
            auto read = [&] {
                return file ? file->pixels(area)
                            : observer->screenPixels(area.x(), area.y(), area.width(),
                                                     area.height());
            };
            std::vector<std::uint8_t> last = read();
            started_ = true;
            while (!stop_) {
                std::vector<std::uint8_t> pixels = read();
                const probe::Clock::time_point answered = probe::Clock::now();
                if (pixels != last) {
                    changes_.push_back({answered, pixels});
                    last = std::move(pixels);
                }
            }
            settled_ = read();
        });
        while (!started_) {
            std::this_thread::yield();
        }
    }
    ~InstructionsOnScreen() { stop(); }
    // Once the freeze has settled: how long after `start` the screen first showed the
    // instructions as they stand now; -1 when no read did.
    double firstPaintMs(probe::Clock::time_point start) {
        stop();
        for (const Change& c : changes_) {
            if (c.pixels == settled_) {
                return std::chrono::duration<double, std::milli>(c.answered - start).count();
            }
        }
        return -1;
    }

private:
    struct Change {
        probe::Clock::time_point answered;
        std::vector<std::uint8_t> pixels;
    };
    void stop() {
        stop_ = true;
        if (reader_.joinable()) {
            reader_.join();
        }
    }

    std::thread reader_;
    std::atomic<bool> started_ = false;
    std::atomic<bool> stop_ = false;
    std::vector<Change> changes_;
    std::vector<std::uint8_t> settled_;
};

// The read's own duration, as the program's debug line "screen read WxH in X ms" gives it.
double readMs(const Trace& t) {
    for (const auto& line : t.lines) {
        const QString& text = line.second;
        if (text.startsWith(QLatin1String("screen read ")) &&
            text.contains(QLatin1String(" in "))) {
            return text.section(QLatin1Char(' '), -2, -2).toDouble();
        }
    }
    return -1;
}

struct Freeze {
    double shown = 0;   // the frozen-screen window shown, as the program leaves it
    double painted = 0; // its picture and instructions on the X server
    double read = 0;    // the screen read within it
    Trace trace;
};

// A section capture from the capture delay timer's tick to the frozen image shown in its
// window, and on to the picture with its instructions on the screen.
Freeze freezeOnce(MainWindow& mainWindow) {
    armSection(mainWindow);
    capture::FrozenScreenWindow& frozen = mainWindow.capturer().frozenScreen();
    Freeze result;
    InstructionsOnScreen instructions(InstructionsOnScreen::areaOf(frozen));
    const probe::Clock::time_point trigger = probe::Clock::now();
    trace().start();
    mainWindow.capturer().triggerNow();
    result.shown = double(trace().clock.nsecsElapsed()) / 1e6;
    idle(100);
    result.painted = instructions.firstPaintMs(trigger);
    result.read = readMs(trace());
    result.trace = trace();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier); // cancel
    QCoreApplication::sendEvent(&frozen, &escape);
    QCoreApplication::processEvents();
    return result;
}

// The run whose value is the median of the values.
template <typename T>
const T& medianRun(const std::vector<T>& runs, const std::function<double(const T&)>& value) {
    std::vector<std::size_t> order(runs.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return value(runs[a]) < value(runs[b]); });
    return runs[order[order.size() / 2]];
}

} // namespace

int main(int argc, char* argv[]) {
    if (!Session::prepareProcess()) {
        return 1;
    }
    qInstallMessageHandler(collectTrace);
    QLoggingCategory::setFilterRules(QStringLiteral("skrimo.debug=true\nskrimo.trace.debug=true"));
    QApplication app(argc, argv);
    Session session;
    MainWindow& mainWindow = session.mainWindow();
    host::Platform* platform = &session.platform();
    QCoreApplication::processEvents();

    const bool firstOnly = argc > 1 && QByteArray(argv[1]) == "--first";
    if (firstOnly) {
        const Freeze first = freezeOnce(mainWindow);
        std::printf("%.3f %.3f\n", first.shown, first.painted);
        if (argc > 2 && QByteArray(argv[2]) == "--trace") {
            first.trace.print("the first freeze");
        }
        return 0;
    }

    // The whole desktop, every monitor, in device pixels: what a freeze reads.
    const QRect whole = platform->screen().desktopPixels();
    const QSize size = whole.size();
    const auto monitorCount = platform->screen().monitors().size();
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11->connection();
    const xcb_screen_t* root = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    host::X11Screen shm(c, *root, host::X11Screen::Method::SharedMemory);
    host::X11Screen plain(c, *root, host::X11Screen::Method::GetImage);
    host::QtScreen qt;

    BareRead bare(c, root->root, size);
    const double bareMs = medianMs([&] { bare.read(); });
    QImage buffer;
    const double shmMs = medianMs([&] { shm.grab(whole, buffer); });
    const double plainMs = medianMs([&] { plain.grab(whole, buffer); });
    const double qtMs = medianMs([&] { qt.grab(whole, buffer); });
    // The same read after the 300 ms that a capture waits, as the freeze meets it: caches
    // are no longer warm from the read before.
    const double bareIdleMs = medianMs([&] { bare.read(); }, [] { idle(300); });
    std::vector<double> bareFreezes;
    {
        // Watched as the program's freeze is, by the same reader.
        const QRect watched = InstructionsOnScreen::areaOf(mainWindow.capturer().frozenScreen());
        BareFreeze floor(c, *root, size, watched);
        for (int i = 0; i < kRuns; ++i) {
            floor.unmap();
            idle(300);
            InstructionsOnScreen box(watched);
            const probe::Clock::time_point start = probe::Clock::now();
            floor.freeze();
            idle(100);
            bareFreezes.push_back(box.firstPaintMs(start));
        }
    }
    const probe::Quartiles bareFreeze = probe::quartiles(bareFreezes);
    const double bareFreezeMs = bareFreeze.median;

    std::vector<Freeze> freezes;
    for (int i = 0; i < kRuns; ++i) {
        freezes.push_back(freezeOnce(mainWindow));
    }
    std::vector<double> shown, painted, reads;
    for (const Freeze& f : freezes) {
        shown.push_back(f.shown);
        painted.push_back(f.painted);
        reads.push_back(f.read);
    }
    const double freeze = median(shown);
    const probe::Quartiles paintedSpread = probe::quartiles(painted);
    const double freezePainted = paintedSpread.median;

    // A near-full-screen section, from the release to the clipboard set and the viewer shown.
    std::vector<double> releases;
    std::vector<Trace> releaseTraces;
    for (int i = 0; i < kRuns; ++i) {
        armSection(mainWindow);
        mainWindow.capturer().triggerNow();
        idle(200); // the frozen screen is painted before the user's hand gets anywhere
        capture::FrozenScreenWindow& frozen = mainWindow.capturer().frozenScreen();
        const QPoint corner(2, 2);
        const QPoint farCorner(size.width() - 3, size.height() - 3);
        sendMouse(frozen, QEvent::MouseButtonPress, corner, Qt::LeftButton, Qt::LeftButton);
        sendMouse(frozen, QEvent::MouseMove, corner, Qt::NoButton, Qt::LeftButton);
        sendMouse(frozen, QEvent::MouseMove, farCorner, Qt::NoButton, Qt::LeftButton);
        trace().start();
        sendMouse(frozen, QEvent::MouseButtonRelease, farCorner, Qt::LeftButton, Qt::NoButton);
        mainWindow.clipboardViewer()->repaint();
        releases.push_back(double(trace().clock.nsecsElapsed()) / 1e6);
        releaseTraces.push_back(trace());
    }
    const double release = median(releases);

    std::printf("desktop %dx%d of %d monitor(s), medians of %d runs (ms)\n", size.width(),
                size.height(), int(monitorCount), kRuns);
    std::printf("  bare MIT-SHM read: back to back %.2f, after 300 ms idle %.2f\n", bareMs,
                bareIdleMs);
    std::printf("  screen service read: MIT-SHM %.2f, GetImage %.2f, Qt grabWindow %.2f\n", shmMs,
                plainMs, qtMs);
    std::printf(
        "  freeze (delay timer tick to frozen image shown): %.2f = %.2fx the idle bare read, "
        "%.2fx the back-to-back one\n",
        freeze, freeze / bareIdleMs, freeze / bareMs);
    std::printf("  freeze to the picture and its instructions on the screen: %.2f (quartiles %.2f, "
                "%.2f) = %.2fx the idle bare read; the read within it %.2f\n",
                freezePainted, paintedSpread.lower, paintedSpread.upper, freezePainted / bareIdleMs,
                median(reads));
    std::printf("  bare freeze (bare read, map a window, put the picture and a box where the "
                "instructions stand, until the screen shows them): %.2f "
                "(quartiles %.2f, %.2f) = %.2fx the idle bare read; the program's freeze to its "
                "picture on the screen is %.2fx it\n",
                bareFreezeMs, bareFreeze.lower, bareFreeze.upper, bareFreezeMs / bareIdleMs,
                freezePainted / bareFreezeMs);
    medianRun<Freeze>(freezes, [](const Freeze& f) {
        return f.painted;
    }).trace.print("the median freeze");
    std::printf("  release of a %dx%d section to clipboard and viewer: %.2f\n", size.width() - 7,
                size.height() - 7, release);
    medianRun<Trace>(releaseTraces, [](const Trace& t) {
        return t.lines.empty() ? 0 : t.lines.back().first;
    }).print("the median release");
    return 0;
}
