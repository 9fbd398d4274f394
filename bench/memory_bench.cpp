// The program's memory on the running X display, in this process: idle once the window is up
// and the capture's buffers are made, then a capture of the whole desktop (F9) and a PNG and a
// GIF save of it through the Save As step, then a second F9 with the viewer open and the first
// capture held until the second one takes its place. Resident memory from /proc, the peak from
// getrusage, each also in frames (one desktop at 4 bytes a pixel). Run it through
// bench/process.sh, which starts the X servers.
#include "app/main_window.h"
#include "app/session.h"
#include "bench/resident_memory.h"
#include "capture/capturer.h"
#include "host/platform.h"
#include "output/save_step.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

double residentMb() {
    return probe::residentMb("self");
}

double peakMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024;
}

// The resident memory at each step of the capture the program traces (its skrimo.trace lines).
std::vector<std::pair<QString, double>>& steps() {
    static std::vector<std::pair<QString, double>> s;
    return s;
}

void noteStep(QtMsgType /*type*/, const QMessageLogContext& context, const QString& text) {
    if (context.category != nullptr && QByteArray(context.category) == "skrimo.trace") {
        steps().emplace_back(text, residentMb());
    }
}

void idle(int ms) {
    QElapsedTimer wait;
    wait.start();
    while (wait.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

} // namespace

int main(int argc, char* argv[]) {
    if (!Session::prepareProcess()) {
        return 1;
    }
    qInstallMessageHandler(noteStep);
    QLoggingCategory::setFilterRules(QStringLiteral("skrimo.trace.debug=true"));
    QApplication app(argc, argv);
    Session session;
    MainWindow& mainWindow = session.mainWindow();
    idle(1500); // shown, painted, and the capture's buffers made after the first paint
    const QSize desktop = session.platform().screen().desktopPixels().size();
    const double frameMb = double(desktop.width()) * desktop.height() * 4 / (1024 * 1024);
    const double idleMb = residentMb();
    const double startPeakMb = peakMb();

    bool captured = false;
    QObject::connect(&mainWindow.capturer(), &capture::Capturer::captured,
                     [&] { captured = true; });
    // F9, with the resident memory at each of its traced steps; whether it was done.
    const auto captureWhole = [&] {
        steps().clear();
        captured = false;
        mainWindow.armCapture(capture::CaptureKind::WholeScreen);
        QElapsedTimer wait;
        wait.start();
        while (!captured && wait.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        idle(300);
        return std::exchange(steps(), {});
    };
    const auto firstSteps = captureWhole();
    const bool firstDone = captured;
    const double capturedMb = residentMb();
    const double capturePeakMb = peakMb();

    QTemporaryDir folder;
    const QString appFolder = folder.path() + QStringLiteral("/");
    output::saveStep(session.heldImage(), appFolder, appFolder + QStringLiteral("shot.png"), false);
    const double pngPeakMb = peakMb();
    output::saveStep(session.heldImage(), appFolder, appFolder + QStringLiteral("shot.gif"), false);
    const double gifPeakMb = peakMb();
    const double savedMb = residentMb();

    const auto secondSteps = captureWhole();
    const bool secondDone = captured;
    const double secondMb = residentMb();
    const double secondPeakMb = peakMb();

    const auto frames = [&](double mb) {
        return (mb - idleMb) / frameMb;
    };
    std::printf("desktop %dx%d, one frame %.1f MB; memory in MB, and frames over idle\n",
                desktop.width(), desktop.height(), frameMb);
    std::printf("  idle: RSS %.1f (peak so far %.1f)\n", idleMb, startPeakMb);
    std::printf("  after F9%s: RSS %.1f (%.2f), peak %.1f (%.2f)\n", firstDone ? "" : " (NOT DONE)",
                capturedMb, frames(capturedMb), capturePeakMb, frames(capturePeakMb));
    std::printf("  PNG save: peak %.1f (%.2f); then GIF save: peak %.1f (%.2f), RSS after %.1f "
                "(%.2f)\n",
                pngPeakMb, frames(pngPeakMb), gifPeakMb, frames(gifPeakMb), savedMb,
                frames(savedMb));
    std::printf("  second F9%s: RSS %.1f (%.2f), peak of the whole run %.1f (%.2f)\n",
                secondDone ? "" : " (NOT DONE)", secondMb, frames(secondMb), secondPeakMb,
                frames(secondPeakMb));
    const auto printSteps = [&](const char* title, const auto& list) {
        std::printf("  RSS at each step of the %s:\n", title);
        for (const auto& [step, mb] : list) {
            std::printf("    %7.1f (%.2f)  %s\n", mb, frames(mb), qPrintable(step));
        }
    };
    printSteps("first capture", firstSteps);
    printSteps("second capture", secondSteps);
    return firstDone && secondDone ? 0 : 1;
}
