#include "host/imaging/atomic_file.h"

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

// The mode a new file gets from open() with 0666 under the process's umask.
mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

AtomicFile::AtomicFile(const QString& target)
    : target_(QFile::encodeName(target)) {
    const QFileInfo info(target);
    // A short hidden name of our own: the target's name may already be as long as allowed.
    temporary_ = QFile::encodeName(info.path() + QStringLiteral("/.skrimo-XXXXXX"));
    const int fd = ::mkostemp(temporary_.data(), O_CLOEXEC);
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
        ::unlink(temporary_.constData());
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
    ::unlink(temporary_.constData());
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
    if (std::fclose(stream_) != 0 && firstError_ == 0) {
        firstError_ = errno != 0 ? errno : EIO;
    }
    stream_ = nullptr;
    committed_ = true;
    if (firstError_ == 0 && ::rename(temporary_.constData(), target_.constData()) != 0) {
        firstError_ = errno;
    }
    if (firstError_ != 0) {
        ::unlink(temporary_.constData());
        throw Error::fromErrno(firstError_);
    }
}

} // namespace host
