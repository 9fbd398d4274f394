#include "host/wayland/kwin_screen.h"

#include "host/imaging/image_buffer.h"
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
#include <functional>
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
    // Below zero means that nothing is held. Copying is ruled out because two copies would close
    // the same descriptor twice.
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

// Reads `size` bytes from a non-blocking pipe, waiting at most `patienceMs` in all; `arrived`
// is told of each part as it comes.
QString readAll(int fd, char* into, qsizetype size, int patienceMs,
                const std::function<void(qsizetype from, qsizetype to)>& arrived) {
    QElapsedTimer clock;
    clock.start();
    qsizetype got = 0;
    while (got < size) {
        const ssize_t n = read(fd, into + got, size_t(size - got));
        if (n > 0) {
            arrived(got, got + n);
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

// Whether KWin's pixels in this format become the 32-bit RGB words of `into` once made opaque:
// a premultiplied pixel made opaque is that pixel drawn onto black, and a desktop's pixels are
// opaque but where nothing covers it.
bool opaqueAsIs(QImage::Format format) {
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied;
}

// KWin's pixels read straight into the memory that `into` has ready: no second picture, no
// copy. Each word is made opaque as it comes, while it is fresh in the cache.
QString readStraight(int fd, const QList<Monitor>& monitors, const QRect& area, QImage& into) {
    prepareImage(into, area.size());
    if (into.isNull()) {
        return QStringLiteral("a picture of %1x%2 cannot be held.")
            .arg(area.width())
            .arg(area.height());
    }
    auto* words = reinterpret_cast<quint32*>(into.bits());
    const auto opaque = [words](qsizetype from, qsizetype to) {
        // The words that these bytes complete; one they only begin is done with the next.
        for (qsizetype i = from / 4; i < to / 4; ++i) {
            words[i] |= 0xff000000u;
        }
    };
    const QString failure =
        readAll(fd, reinterpret_cast<char*>(words), into.sizeInBytes(), kPixelsPatienceMs, opaque);
    if (failure.isEmpty()) {
        blackenUnshown(into, area, monitors);
    }
    return failure;
}

// KWin's picture read whole, then laid onto the monitors.
QString readAndPlace(int fd, const QSize& size, int stride, QImage::Format format,
                     const QList<Monitor>& monitors, const QRect& area, QImage& into) {
    QImage picture(size, format);
    if (picture.isNull() || picture.bytesPerLine() != stride) {
        return QStringLiteral("KWin's picture (%1x%2, %3 bytes a row) cannot be held.")
            .arg(size.width())
            .arg(size.height())
            .arg(stride);
    }
    const QString failure =
        readAll(fd, reinterpret_cast<char*>(picture.bits()), picture.sizeInBytes(),
                kPixelsPatienceMs, [](qsizetype /*from*/, qsizetype /*to*/) {});
    if (failure.isEmpty() && !placeDesktopPicture(picture, monitors, area, into)) {
        return QStringLiteral("KWin's picture (%1x%2) does not fit the desktop.")
            .arg(size.width())
            .arg(size.height());
    }
    return failure;
}

// The picture that KWin's reply describes, read from the pipe onto the monitors of `into`:
// straight in where it lands unchanged.
QString takePicture(const QVariantMap& meta, int fd, const QList<Monitor>& monitors,
                    const QRect& area, QImage& into) {
    if (meta.value(QStringLiteral("type")).toString() != QLatin1String("raw")) {
        return QStringLiteral("KWin's picture is of a kind this program does not read.");
    }
    const QSize size(meta.value(QStringLiteral("width")).toInt(),
                     meta.value(QStringLiteral("height")).toInt());
    const int stride = meta.value(QStringLiteral("stride")).toInt();
    const auto format = QImage::Format(meta.value(QStringLiteral("format")).toUInt());
    if (size.isEmpty() || format <= QImage::Format_Invalid || format >= QImage::NImageFormats) {
        return QStringLiteral("KWin's reply describes no picture.");
    }
    if (opaqueAsIs(format) && qsizetype(stride) == qsizetype(size.width()) * 4 &&
        desktopPictureFitsAsIs(size, monitors, area)) {
        return readStraight(fd, monitors, area, into);
    }
    return readAndPlace(fd, size, stride, format, monitors, area, into);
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
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [this, watcher, readEnd, area, &into, done, clock] {
                         watcher->deleteLater();
                         const QDBusPendingReply<QVariantMap> reply = *watcher;
                         const double answeredMs = double(clock.nsecsElapsed()) / 1e6;
                         QString failure;
                         if (reply.isError()) {
                             failure = QStringLiteral("KWin took no screenshot (%1: %2).")
                                           .arg(reply.error().name(), reply.error().message());
                         } else {
                             failure =
                                 takePicture(reply.value(), readEnd->fd, monitors(), area, into);
                         }
                         qCDebug(lcSkrimo, "KWin screenshot in %.1f ms (answered after %.1f ms)",
                                 double(clock.nsecsElapsed()) / 1e6, answeredMs);
                         done(failure);
                     });
}

} // namespace host
