#include "host/imaging/atomic_file.h"

#include "host/imaging/temporary_names.h"
#include "host/runtime/error.h"

#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host {

namespace {

constexpr std::size_t kStreamBuffer = 1 << 20;
constexpr int kNameAttempts = 16;
constexpr mode_t kPrivateMode = S_IRUSR | S_IWUSR;

// The mode a new file gets from open() with 0666 under the process's umask.
mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// A document keeps the mode of the file it replaces; a new one gets the usual one.
mode_t documentMode(const QByteArray& target) {
    struct stat existing {};
    return ::stat(target.constData(), &existing) == 0 && S_ISREG(existing.st_mode)
               ? (existing.st_mode & 07777)
               : newFileMode();
}

// Whether the descriptor's file is the one of that name.
bool isNamed(int fd, const QByteArray& name) {
    struct stat held {};
    struct stat named {};
    return ::fstat(fd, &held) == 0 && ::lstat(name.constData(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

// The new name is durable once the folder is on disk too. A folder that cannot be synced
// (some file systems refuse) leaves the save done all the same.
void syncFolder(const QByteArray& folder) {
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

AtomicFile::AtomicFile(const QString& target, Kind kind)
    : target_(QFile::encodeName(target))
    , folder_(QFile::encodeName(QFileInfo(target).path()))
    , kind_(kind) {
    // A file without a name first: a program killed while it writes leaves nothing behind.
    // It gets its name through /proc, so that must be there. Nobody else can see it before it
    // is marked as running.
    if (::access("/proc/self/fd", X_OK) == 0) {
        file_ = Descriptor(::open(folder_.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    }
    unnamed_ = file_.get() >= 0;
    if (unnamed_) {
        markAsRunning(file_.get());
    } else {
        openNamed();
    }
    if (file_.get() < 0) {
        throw Error::fromErrno(errno);
    }
    ::fchmod(file_.get(), kind_ == Kind::Scratch ? kPrivateMode : documentMode(target_));
    // The stream writes through a descriptor of its own; file_ stays open after commit().
    const int streamFd = ::dup(file_.get());
    stream_ = streamFd >= 0 ? ::fdopen(streamFd, "wb") : nullptr;
    if (stream_ == nullptr) {
        const int err = errno;
        if (streamFd >= 0) {
            ::close(streamFd);
        }
        discard();
        throw Error::fromErrno(err);
    }
    std::setvbuf(stream_, nullptr, _IOFBF, kStreamBuffer);
}

// The file system cannot make a file without a name: a named one, removed again if the save
// fails. Another save's sweep may take the name between its making and its marking; it is
// checked once marked, and a name lost so is replaced by a new one.
void AtomicFile::openNamed() {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        temporary_ = temporaryNameTemplate(folder_);
        file_ = Descriptor(::mkostemp(temporary_.data(), O_CLOEXEC));
        if (file_.get() < 0) {
            return;
        }
        if (markAsRunning(file_.get()) && isNamed(file_.get(), temporary_)) {
            hasTemporaryName_ = true;
            return;
        }
    }
    file_ = Descriptor();
    errno = EEXIST;
}

AtomicFile::~AtomicFile() {
    if (!committed_) {
        discard();
    }
}

void AtomicFile::discard() {
    if (stream_ != nullptr) {
        std::fclose(stream_);
        stream_ = nullptr;
    }
    if (hasTemporaryName_) {
        ::unlink(temporary_.constData());
        hasTemporaryName_ = false;
    }
}

void AtomicFile::write(const void* data, std::size_t size) {
    if (firstError_ == 0 && size > 0 && std::fwrite(data, 1, size, stream_) != size) {
        firstError_ = errno != 0 ? errno : EIO;
    }
}

Descriptor AtomicFile::commit() {
    if (firstError_ == 0 && std::fflush(stream_) != 0) {
        firstError_ = errno != 0 ? errno : EIO;
    }
    // On disk before it takes the target's name: after a power cut the target is the old file
    // or the whole new one, never an empty one.
    if (firstError_ == 0 && kind_ == Kind::Document && ::fsync(file_.get()) != 0) {
        firstError_ = errno;
    }
    if (std::fclose(stream_) != 0 && firstError_ == 0) {
        firstError_ = errno != 0 ? errno : EIO;
    }
    stream_ = nullptr;
    committed_ = true;
    if (firstError_ == 0) {
        placeAtTarget();
    }
    if (firstError_ != 0) {
        discard();
        throw Error::fromErrno(firstError_);
    }
    Descriptor written = std::move(file_);
    if (kind_ == Kind::Document) {
        written = Descriptor(); // closed as soon as it is in place
        syncFolder(folder_);
    }
    removeLeftovers(folder_);
    return written;
}

void AtomicFile::placeAtTarget() {
    if (kind_ == Kind::Scratch) {
        // A rename over an existing file makes ext4 write the new one out at once, its guard
        // for files replaced without a sync: 20-30 ms for a 4K scratch bitmap. A scratch file
        // may be missing for a moment instead. (A link or a folder there is not followed.)
        ::unlink(target_.constData());
    }
    if (unnamed_) {
        // Where nothing stands at the target's name, the file takes it in one step.
        if (linkUnnamedAs(target_)) {
            return;
        }
        if (errno != EEXIST) {
            firstError_ = errno;
            return;
        }
        // linkat cannot replace the target: a fresh name beside it for the rename.
        giveTemporaryName();
        if (firstError_ != 0) {
            return;
        }
    }
    if (::rename(temporary_.constData(), target_.constData()) != 0) {
        firstError_ = errno;
        return;
    }
    hasTemporaryName_ = false;
}

bool AtomicFile::linkUnnamedAs(const QByteArray& name) const {
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(file_.get());
    return ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0;
}

void AtomicFile::giveTemporaryName() {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        temporary_ = randomTemporaryName(folder_);
        if (linkUnnamedAs(temporary_)) {
            hasTemporaryName_ = true;
            return;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    firstError_ = errno;
}

} // namespace host
