// Times the capture road on the running X display, side by side with a bare grab of the same
// screen. Run it through bench/capture.sh, which starts an X server of each size.
//
//   capture_bench            medians of repeated runs: bare grabs, freeze, release to viewer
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

    const QSize size = platform->screen().sizePixels();
    const QRect whole(QPoint(0, 0), size);
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11->connection();
    const xcb_screen_t* root = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    host::X11Screen shm(c, *root, host::X11Screen::Method::SharedMemory);
    host::X11Screen plain(c, *root, host::X11Screen::Method::GetImage);
    host::QtScreen qt;

    QImage buffer;
    const double shmMs = medianMs([&] { shm.grab(whole, buffer); });
    const double plainMs = medianMs([&] { plain.grab(whole, buffer); });
    const double qtMs = medianMs([&] { qt.grab(whole, buffer); });
    // The same read after the 300 ms that a capture waits, as the freeze meets it: caches
    // are no longer warm from the read before.
    const double shmIdleMs = medianMs([&] { shm.grab(whole, buffer); }, [] { idle(300); });
    const double bare = shmIdleMs;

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

    std::printf("screen %dx%d, medians of %d runs (ms)\n", size.width(), size.height(), kRuns);
    std::printf("  bare grab back to back: MIT-SHM %.2f, GetImage %.2f, Qt grabWindow %.2f\n",
                shmMs, plainMs, qtMs);
    std::printf("  bare grab after 300 ms idle: MIT-SHM %.2f\n", shmIdleMs);
    std::printf(
        "  freeze (delay timer tick to frozen image shown): %.2f = %.2fx the idle bare grab, "
        "%.2fx the back-to-back one\n",
        freeze, freeze / bare, freeze / std::min({shmMs, plainMs, qtMs}));
    std::printf("  release of a %dx%d section to clipboard and viewer: %.2f\n", size.width() - 7,
                size.height() - 7, release);
    return 0;
}
