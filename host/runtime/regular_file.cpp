#include "host/runtime/regular_file.h"

#include "host/runtime/error_numbers.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace host {

namespace {

// An open descriptor, closed when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd)
        : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(Descriptor&& other) noexcept
        : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor& operator=(Descriptor&&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer. The descriptor is
// checked with fstat, so a file swapped in after a check by name cannot slip through.
Descriptor openRegular(const QString& path, struct stat& status) {
    Descriptor fd(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) {
        throw Error::fromErrno(errno);
    }
    if (::fstat(fd.get(), &status) != 0) {
        throw Error::fromErrno(errno);
    }
    if (!S_ISREG(status.st_mode)) {
        throw Error(kErrorNotRegularFile, QStringLiteral("Not a regular file"));
    }
    return fd;
}

} // namespace

void checkRegularFile(const QString& path) {
    struct stat status {};
    openRegular(path, status);
}

QByteArray readRegularFile(const QString& path, qint64 maxBytes) {
    struct stat status {};
    const Descriptor fd = openRegular(path, status);
    if (status.st_size > maxBytes) {
        throw Error(kErrorFileTooLarge, QStringLiteral("Larger than %1 bytes").arg(maxBytes));
    }
    // What the file held when it was opened; a file that grows meanwhile is read that far.
    QByteArray data(static_cast<qsizetype>(status.st_size), Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < data.size()) {
        const ssize_t got =
            ::read(fd.get(), data.data() + filled, static_cast<std::size_t>(data.size() - filled));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            throw Error::fromErrno(errno);
        }
        if (got == 0) {
            break;
        }
        filled += got;
    }
    data.truncate(filled);
    return data;
}

} // namespace host
