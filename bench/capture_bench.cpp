// Times the capture road on the running X display, side by side with a bare MIT-SHM read of the
// same desktop (every monitor). Run it through bench/capture.sh, which starts X servers of one
// screen of each size and desktops of several monitors.
//
//   capture_bench            medians of repeated runs: bare reads, freeze, release to viewer
//   capture_bench --first    one freeze in this fresh process, in milliseconds
#include "app/main_window.h"
#include "app/session.h"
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
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>

#include <xcb/shm.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kRuns = 15;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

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

double medianMs(const std::function<void()>& work, const std::function<void()>& reset = {}) {
    std::vector<double> samples;
    for (int i = 0; i < kRuns; ++i) {
        if (reset) {
            reset();
        }
        samples.push_back(timeMs(work));
    }
    return median(samples);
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

// A section capture from the capture delay timer's tick to the frozen image shown in its
// window.
double freezeOnce(MainWindow& mainWindow) {
    armSection(mainWindow);
    capture::FrozenScreenWindow& frozen = mainWindow.capturer().frozenScreen();
    const double ms = timeMs([&] {
        mainWindow.capturer().triggerNow();
        frozen.repaint(); // the frozen image on the screen
    });
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier); // cancel
    QCoreApplication::sendEvent(&frozen, &escape);
    QCoreApplication::processEvents();
    return ms;
}

} // namespace

int main(int argc, char* argv[]) {
    if (!Session::prepareProcess()) {
        return 1;
    }
    QApplication app(argc, argv);
    Session session;
    MainWindow& mainWindow = session.mainWindow();
    host::Platform* platform = &session.platform();
    QCoreApplication::processEvents();

    const bool firstOnly = argc > 1 && QByteArray(argv[1]) == "--first";
    if (firstOnly) {
        std::printf("%.3f\n", freezeOnce(mainWindow));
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

    std::vector<double> freezes;
    for (int i = 0; i < kRuns; ++i) {
        freezes.push_back(freezeOnce(mainWindow));
    }
    const double freeze = median(freezes);

    // A near-full-screen section, from the release to the clipboard set and the viewer shown.
    std::vector<double> releases;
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
        releases.push_back(timeMs([&] {
            sendMouse(frozen, QEvent::MouseButtonRelease, farCorner, Qt::LeftButton, Qt::NoButton);
            mainWindow.clipboardViewer()->repaint();
        }));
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
    std::printf("  release of a %dx%d section to clipboard and viewer: %.2f\n", size.width() - 7,
                size.height() - 7, release);
    return 0;
}
