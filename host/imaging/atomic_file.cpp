#include "host/imaging/atomic_file.h"

#include "host/runtime/error.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host {

namespace {

constexpr std::size_t kStreamBuffer = 1 << 20;

// The mode a new file gets from open() with 0666 under the process's umask.
mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

constexpr int kNameAttempts = 16;

QByteArray randomSuffix() {
    static constexpr char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray suffix(6, '\0');
    for (char& c : suffix) {
        c = kLetters[QRandomGenerator::global()->bounded(int{sizeof kLetters} - 1)];
    }
    return suffix;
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

AtomicFile::AtomicFile(const QString& target, Durability durability)
    : target_(QFile::encodeName(target))
    , durability_(durability) {
    const QFileInfo info(target);
    folder_ = QFile::encodeName(info.path());
    // A short hidden name of our own: the target's name may already be as long as allowed.
    temporary_ = folder_ + "/.skrimo-XXXXXX";
    // A file without a name first: a program killed while it writes leaves nothing behind.
    // It gets its name through /proc, so that must be there.
    int fd = ::access("/proc/self/fd", X_OK) == 0
                 ? ::open(folder_.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600)
                 : -1;
    unnamed_ = fd >= 0;
    if (!unnamed_) {
        // The file system cannot make one: a named file, removed again if the save fails.
        fd = ::mkostemp(temporary_.data(), O_CLOEXEC);
    }
    if (fd < 0) {
        throw Error::fromErrno(errno);
    }
    // Keep the mode of the file being replaced; a new file gets the usual one.
    struct stat existing {};
    const mode_t mode = (::stat(target_.constData(), &existing) == 0 && S_ISREG(existing.st_mode))
                            ? (existing.st_mode & 07777)
                            : newFileMode();
    ::fchmod(fd, mode);
    stream_ = ::fdopen(fd, "wb");
    if (stream_ == nullptr) {
        const int err = errno;
        ::close(fd);
        if (!unnamed_) {
            ::unlink(temporary_.constData());
        }
        throw Error::fromErrno(err);
    }
    std::setvbuf(stream_, nullptr, _IOFBF, kStreamBuffer);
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
    if (!unnamed_) {
        ::unlink(temporary_.constData());
    }
}

void AtomicFile::write(const void* data, std::size_t size) {
    if (firstError_ == 0 && size > 0 && std::fwrite(data, 1, size, stream_) != size) {
        firstError_ = errno != 0 ? errno : EIO;
    }
}

void AtomicFile::commit() {
    if (firstError_ == 0 && std::fflush(stream_) != 0) {
        firstError_ = errno != 0 ? errno : EIO;
    }
    // On disk before it takes the target's name: after a power cut the target is the old file
    // or the whole new one, never an empty one.
    if (firstError_ == 0 && durability_ == Durability::OnDisk && ::fsync(::fileno(stream_)) != 0) {
        firstError_ = errno;
    }
    if (firstError_ == 0 && unnamed_) {
        giveName(::fileno(stream_));
    }
    if (std::fclose(stream_) != 0 && firstError_ == 0) {
        firstError_ = errno != 0 ? errno : EIO;
    }
    stream_ = nullptr;
    committed_ = true;
    if (firstError_ == 0 && durability_ == Durability::Scratch) {
        // A rename over an existing file makes ext4 write the new one out at once, its guard
        // for files replaced without a sync: 20-30 ms for a 4K scratch bitmap. A scratch file
        // may be missing for a moment instead. (A link or a folder there is not followed.)
        ::unlink(target_.constData());
    }
    if (firstError_ == 0 && ::rename(temporary_.constData(), target_.constData()) != 0) {
        firstError_ = errno;
    }
    if (firstError_ != 0) {
        if (!unnamed_ || named_) {
            ::unlink(temporary_.constData());
        }
        throw Error::fromErrno(firstError_);
    }
    if (durability_ == Durability::OnDisk) {
        syncFolder(folder_);
    }
}

void AtomicFile::giveName(int fd) {
    // linkat cannot replace the target: the file gets a fresh name beside it for the moment of
    // the rename that follows.
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        temporary_ = folder_ + "/.skrimo-" + randomSuffix();
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, temporary_.constData(),
                     AT_SYMLINK_FOLLOW) == 0) {
            named_ = true;
            return;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    firstError_ = errno;
}

} // namespace host
