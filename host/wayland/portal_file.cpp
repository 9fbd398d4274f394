/*
 * Takes over the picture file that the portal names: checks it, reads it and removes it. The
 * path's status is judged before opening, and the opened descriptor is judged again and compared
 * with it, so the bytes read belong to the file that was checked. The name is compared once more
 * before removal. The request's start time must come from portalRequestClockNs() before the
 * request is sent, since older files are refused.
 */
#include "host/wayland/portal_file.h"

#include "host/imaging/picture_files.h"
#include "host/imaging/picture_limits.h"
#include "host/runtime/descriptor.h"
#include "host/runtime/error.h"
#include "host/runtime/error_numbers.h"
#include "host/runtime/log.h"
#include "host/runtime/regular_file.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host {

namespace {

// An inode number is unique only within its device, so both must agree.
bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

// A link is seen as one only when the status comes from lstat(); fstat() and stat() describe the
// file behind it. Whatever is neither a regular file nor a link keeps the default kind, Other.
PortalFileFacts portalFileFacts(const struct stat& status) {
    PortalFileFacts facts;
    if (S_ISREG(status.st_mode)) {
        facts.kind = PortalFileFacts::Kind::Regular;
    } else if (S_ISLNK(status.st_mode)) {
        facts.kind = PortalFileFacts::Kind::Link;
    }
    facts.owner = status.st_uid;
    // The status change time cannot be set back by hand, as the modification time can.
    facts.changedNs = qint64(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec;
    facts.bytes = status.st_size;
    return facts;
}

// The first rule broken decides the verdict, and so the reason the user reads: a link owned by
// someone else is reported as a link.
PortalFileVerdict judgePortalFile(const PortalFileFacts& facts, uid_t user, qint64 requestBeganNs,
                                  qint64 maxBytes) {
    if (facts.kind == PortalFileFacts::Kind::Link) {
        return PortalFileVerdict::Link;
    }
    if (facts.kind != PortalFileFacts::Kind::Regular) {
        return PortalFileVerdict::NotRegular;
    }
    if (facts.owner != user) {
        return PortalFileVerdict::NotOurs;
    }
    // Equal times pass, because a file made within the same clock tick as the request bears the
    // same time.
    if (facts.changedNs < requestBeganNs) {
        return PortalFileVerdict::OlderThanRequest;
    }
    if (facts.bytes > maxBytes) {
        return PortalFileVerdict::TooLarge;
    }
    return PortalFileVerdict::Take;
}

QString portalFileRefusal(PortalFileVerdict verdict) {
    switch (verdict) {
    case PortalFileVerdict::Take:
        // A file that may be taken has no refusal, so the result is an empty string.
        break;
    case PortalFileVerdict::NotRegular:
        return QStringLiteral("is not a regular file");
    case PortalFileVerdict::Link:
        return QStringLiteral("is a link");
    case PortalFileVerdict::NotOurs:
        return QStringLiteral("belongs to another user");
    case PortalFileVerdict::OlderThanRequest:
        return QStringLiteral("is older than the request");
    case PortalFileVerdict::TooLarge:
        return QStringLiteral("is larger than any picture Skrimo reads");
    }
    return QString();
}

qint64 portalRequestClockNs() {
    // The kernel stamps files from its coarse clock, which may stand a tick behind the precise
    // one: a file made just after a precise reading could seem older than the request.
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    // Nanoseconds, as in changedNs, so that the two compare directly: 12 s and 4000000 ns give
    // 12004000000.
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

QImage takePortalPicture(const QString& file, qint64 requestBeganNs, QString& failure) {
    const QByteArray name = QFile::encodeName(file);
    // Sets the caller's `failure` and returns a null image, so each refusal below is a single
    // return.
    const auto refuse = [&](const QString& why) {
        failure = QStringLiteral("the portal's picture \"%1\" %2.").arg(file, why);
        return QImage();
    };
    struct stat named {};
    if (::lstat(name.constData(), &named) != 0) {
        return refuse(QStringLiteral("cannot be found (%1)")
                          .arg(QString::fromLocal8Bit(std::strerror(errno))));
    }
    const uid_t user = ::geteuid();
    const PortalFileVerdict verdict =
        judgePortalFile(portalFileFacts(named), user, requestBeganNs, kMaxPictureFileBytes);
    if (verdict != PortalFileVerdict::Take) {
        return refuse(portalFileRefusal(verdict) + QStringLiteral("; it is left as it is"));
    }
    QImage picture;
    try {
        // Opened without following a link and without waiting; the file opened must be the
        // one judged, and is read through the same descriptor.
        const Descriptor opened(
            ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
        if (opened.get() < 0) {
            throw Error::fromErrno(errno);
        }
        struct stat status {};
        if (::fstat(opened.get(), &status) != 0) {
            throw Error::fromErrno(errno);
        }
        // Judged again because the same file may have grown or changed its owner since the first
        // look; matching device and inode alone would not show that.
        if (!sameFile(status, named) ||
            judgePortalFile(portalFileFacts(status), user, requestBeganNs, kMaxPictureFileBytes) !=
                PortalFileVerdict::Take) {
            // Caught just below, so a replaced file is refused like an unreadable one and is not
            // removed.
            throw Error(kErrorNotRegularFile, QStringLiteral("was replaced while it was opened"));
        }
        picture = readPicture(readRegularFile(opened, kMaxPictureFileBytes));
    } catch (const Error& error) {
        return refuse(QStringLiteral("cannot be read (%1); it is left as it is").arg(error.text()));
    }
    // Read: the file has served its purpose. Removed only while the name still is that file.
    struct stat now {};
    // `named` is still the status from before the opening. If the name now leads to another file,
    // or the removal fails, only a warning is logged and the picture is still returned.
    if (::lstat(name.constData(), &now) == 0 && sameFile(now, named) &&
        ::unlink(name.constData()) == 0) {
        qCDebug(lcSkrimo, "portal picture %s read and removed", qUtf8Printable(file));
    } else {
        qCWarning(lcSkrimo, "cannot remove the portal's picture %s", qUtf8Printable(file));
    }
    return picture;
}

} // namespace host
