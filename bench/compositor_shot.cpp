// Times a desktop's own screenshot service as its screenshot tool calls it, in process, so that
// the freeze can stand beside it without a process start or a file in between where the
// service hands the pixels over:
//
//   compositor_shot kwin RUNS         org.kde.KWin.ScreenShot2.CaptureWorkspace, no pointer, the
//                                     pixels read whole from the pipe
//   compositor_shot gnome RUNS FILE   org.gnome.Shell.Screenshot.Screenshot, no pointer, no
//                                     flash (the shell writes FILE: it hands over nothing else)
//   compositor_shot gnome-read RUNS FILE   the same, and FILE read back: the pixels in memory
//   compositor_shot screencopy RUNS   wlr-screencopy of every output, no pointer, as grim takes
//                                     it: the pixels in fresh shared memory
//
// Prints each run's milliseconds, one a line; the runs stand a second apart.
#include "bench/screencopy_shot.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QElapsedTimer>
#include <QImage>
#include <QThread>
#include <QVariantMap>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The shots stand apart as the freezes do: a compositor that draws to a frame clock answers a
// shot that follows another at once only with its next frame.
constexpr unsigned long kPauseMs = 1000;

bool kwinShot() {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        return false;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.kde.KWin"), QStringLiteral("/org/kde/KWin/ScreenShot2"),
        QStringLiteral("org.kde.KWin.ScreenShot2"), QStringLiteral("CaptureWorkspace"));
    call << QVariantMap{{QStringLiteral("include-cursor"), false},
                        {QStringLiteral("native-resolution"), true}}
         << QVariant::fromValue(QDBusUnixFileDescriptor(ends[1]));
    close(ends[1]);
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 30000);
    bool whole = false;
    if (reply.type() == QDBusMessage::ReplyMessage) {
        const QVariantMap meta = qdbus_cast<QVariantMap>(reply.arguments().value(0));
        const qsizetype size = qsizetype(meta.value(QStringLiteral("stride")).toUInt()) *
                               meta.value(QStringLiteral("height")).toUInt();
        std::vector<char> pixels(static_cast<size_t>(size));
        qsizetype got = 0;
        while (got < size) {
            const ssize_t n = read(ends[0], pixels.data() + got, size_t(size - got));
            if (n <= 0) {
                break;
            }
            got += n;
        }
        whole = size > 0 && got == size;
    } else {
        std::fprintf(stderr, "%s\n", qUtf8Printable(reply.errorMessage()));
    }
    close(ends[0]);
    return whole;
}

bool gnomeShot(const QString& file) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.gnome.Shell.Screenshot"), QStringLiteral("/org/gnome/Shell/Screenshot"),
        QStringLiteral("org.gnome.Shell.Screenshot"), QStringLiteral("Screenshot"));
    call << false << false << file;
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 30000);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(reply.errorMessage()));
        return false;
    }
    return reply.arguments().value(0).toBool();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString service = args.value(1);
    const bool gnome = service.startsWith(QLatin1String("gnome"));
    if (args.size() < 3 || (gnome && args.size() < 4)) {
        std::fprintf(stderr, "usage: compositor_shot kwin RUNS | gnome[-read] RUNS FILE | "
                             "screencopy RUNS\n");
        return 2;
    }
    std::function<bool()> shot;
    std::unique_ptr<ScreencopyShot> screencopy;
    if (service == QLatin1String("kwin")) {
        // Connected before the first shot, as the others are.
        if (!QDBusConnection::sessionBus().isConnected()) {
            std::fprintf(stderr, "no session bus\n");
            return 1;
        }
        shot = kwinShot;
    } else if (service == QLatin1String("screencopy")) {
        // Connected once, as the bus is for the others: the shots themselves are timed.
        screencopy = std::make_unique<ScreencopyShot>();
        if (!screencopy->offered()) {
            std::fprintf(stderr, "the compositor offers no screencopy\n");
            return 1;
        }
        shot = [&] {
            return screencopy->shoot();
        };
    } else {
        // The shell serves its screenshots to the owner of the screenshot tool's name.
        if (!QDBusConnection::sessionBus().registerService(
                QStringLiteral("org.gnome.Screenshot"))) {
            std::fprintf(stderr, "cannot own org.gnome.Screenshot\n");
            return 1;
        }
        const bool readBack = service == QLatin1String("gnome-read");
        shot = [file = args.value(3), readBack] {
            return gnomeShot(file) && (!readBack || !QImage(file).isNull());
        };
    }
    const int runs = args[2].toInt();
    for (int i = 0; i < runs; ++i) {
        if (i > 0) {
            QThread::msleep(kPauseMs);
        }
        QElapsedTimer clock;
        clock.start();
        if (!shot()) {
            std::fprintf(stderr, "the screenshot failed\n");
            return 1;
        }
        std::printf("%.2f\n", double(clock.nsecsElapsed()) / 1e6);
        std::fflush(stdout);
    }
    return 0;
}
