#include "host/wayland/kwin_screen.h"

#include "host/runtime/log.h"
#include "host/wayland/desktop_picture.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <QElapsedTimer>
#include <QVariantMap>

#include <cerrno>
#include <memory>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace host {

namespace {

const QString kKWinService = QStringLiteral("org.kde.KWin");
const QString kKWinPath = QStringLiteral("/org/kde/KWin/ScreenShot2");
const QString kKWinInterface = QStringLiteral("org.kde.KWin.ScreenShot2");
// KWin answers once it has drawn the workspace, and writes the pixels after its answer: past
// these the read gives up.
constexpr int kAnswerPatienceMs = 10000;
constexpr int kPixelsPatienceMs = 5000;
// The most an unprivileged program may give a pipe by default.
constexpr int kPipeBytes = 1 << 20;

// The pipe's end that this program reads, closed with it.
struct ReadEnd {
    int fd = -1;
    ReadEnd() = default;
    ReadEnd(const ReadEnd&) = delete;
    ReadEnd& operator=(const ReadEnd&) = delete;
    ~ReadEnd() {
        if (fd >= 0) {
            close(fd);
        }
    }
};

// Reads `size` bytes from a non-blocking pipe, waiting at most `patienceMs` in all.
QString readAll(int fd, char* into, qsizetype size, int patienceMs) {
    QElapsedTimer clock;
    clock.start();
    qsizetype got = 0;
    while (got < size) {
        const ssize_t n = read(fd, into + got, size_t(size - got));
        if (n > 0) {
            got += n;
            continue;
        }
        if (n == 0) {
            return QStringLiteral("KWin sent %1 of the picture's %2 bytes.").arg(got).arg(size);
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EAGAIN) {
            return QStringLiteral("the picture's pipe cannot be read (%1).")
                .arg(QString::fromLocal8Bit(strerror(errno)));
        }
        const int left = patienceMs - int(clock.elapsed());
        pollfd watched{fd, POLLIN, 0};
        if (left <= 0 || poll(&watched, 1, left) == 0) {
            return QStringLiteral("KWin sent no more of the picture within %1 seconds.")
                .arg(patienceMs / 1000);
        }
    }
    return {};
}

// The picture that KWin's reply describes, read from the pipe.
QString takePicture(const QVariantMap& meta, int fd, QImage& picture) {
    if (meta.value(QStringLiteral("type")).toString() != QLatin1String("raw")) {
        return QStringLiteral("KWin's picture is of a kind this program does not read.");
    }
    const int width = meta.value(QStringLiteral("width")).toInt();
    const int height = meta.value(QStringLiteral("height")).toInt();
    const int stride = meta.value(QStringLiteral("stride")).toInt();
    const auto format = QImage::Format(meta.value(QStringLiteral("format")).toUInt());
    if (width <= 0 || height <= 0 || format <= QImage::Format_Invalid ||
        format >= QImage::NImageFormats) {
        return QStringLiteral("KWin's reply describes no picture.");
    }
    picture = QImage(width, height, format);
    if (picture.isNull() || picture.bytesPerLine() != stride) {
        return QStringLiteral("KWin's picture (%1x%2, %3 bytes a row) cannot be held.")
            .arg(width)
            .arg(height)
            .arg(stride);
    }
    return readAll(fd, reinterpret_cast<char*>(picture.bits()), picture.sizeInBytes(),
                   kPixelsPatienceMs);
}

} // namespace

bool KWinScreen::offered() {
    const QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() && bus.interface()->isServiceRegistered(kKWinService).value();
}

void KWinScreen::grabThen(const QRect& area, QImage& into, GrabDone done) {
    QElapsedTimer clock;
    clock.start();
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        done(QStringLiteral("no pipe for KWin's picture (%1).")
                 .arg(QString::fromLocal8Bit(strerror(errno))));
        return;
    }
    auto readEnd = std::make_shared<ReadEnd>();
    readEnd->fd = ends[0];
    fcntl(ends[0], F_SETFL, O_NONBLOCK);
    // A pipe that holds a megabyte wakes the reader a few times a picture, not a hundred.
    fcntl(ends[0], F_SETPIPE_SZ, kPipeBytes);
    QDBusMessage call = QDBusMessage::createMethodCall(kKWinService, kKWinPath, kKWinInterface,
                                                       QStringLiteral("CaptureWorkspace"));
    const QVariantMap options{{QStringLiteral("include-cursor"), false},
                              {QStringLiteral("native-resolution"), true}};
    // The message holds a copy of the write end; this one closes at once, so that KWin's is the
    // last.
    call << options << QVariant::fromValue(QDBusUnixFileDescriptor(ends[1]));
    close(ends[1]);
    auto* watcher = new QDBusPendingCallWatcher(
        QDBusConnection::sessionBus().asyncCall(call, kAnswerPatienceMs));
    QObject::connect(
        watcher, &QDBusPendingCallWatcher::finished, watcher,
        [this, watcher, readEnd, area, &into, done, clock] {
            watcher->deleteLater();
            const QDBusPendingReply<QVariantMap> reply = *watcher;
            const double answeredMs = double(clock.nsecsElapsed()) / 1e6;
            QString failure;
            if (reply.isError()) {
                failure = QStringLiteral("KWin took no screenshot (%1: %2).")
                              .arg(reply.error().name(), reply.error().message());
            } else {
                QImage picture;
                failure = takePicture(reply.value(), readEnd->fd, picture);
                if (failure.isEmpty() && !placeDesktopPicture(picture, monitors(), area, into)) {
                    failure = QStringLiteral("KWin's picture (%1x%2) does not fit the desktop.")
                                  .arg(picture.width())
                                  .arg(picture.height());
                }
            }
            qCDebug(lcSkrimo, "KWin screenshot in %.1f ms (answered after %.1f ms)",
                    double(clock.nsecsElapsed()) / 1e6, answeredMs);
            done(failure);
        });
}

} // namespace host
