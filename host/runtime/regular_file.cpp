#include "host/runtime/regular_file.h"

#include "host/runtime/descriptor.h"
#include "host/runtime/error_numbers.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host {

namespace {

// The descriptor's own file, checked with fstat, so that a file swapped in after a check by
// name cannot slip through.
struct stat regularStatus(const Descriptor& fd) {
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0) {
        throw Error::fromErrno(errno);
    }
    if (!S_ISREG(status.st_mode)) {
        throw Error(kErrorNotRegularFile, QStringLiteral("Not a regular file"));
    }
    return status;
}

// O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
Descriptor openRegular(const QString& path) {
    Descriptor fd(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) {
        throw Error::fromErrno(errno);
    }
    regularStatus(fd);
    return fd;
}

} // namespace

void checkRegularFile(const QString& path) {
    openRegular(path);
}

QByteArray readRegularFile(const QString& path, qint64 maxBytes) {
    return readRegularFile(openRegular(path), maxBytes);
}

QByteArray readRegularFile(const Descriptor& file, qint64 maxBytes) {
    const struct stat status = regularStatus(file);
    if (status.st_size > maxBytes) {
        throw Error(kErrorFileTooLarge, QStringLiteral("Larger than %1 bytes").arg(maxBytes));
    }
    // What the file held when it was looked at; a file that grows meanwhile is read that far.
    // pread: from the start, wherever the descriptor stands.
    QByteArray data(static_cast<qsizetype>(status.st_size), Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < data.size()) {
        const ssize_t got = ::pread(file.get(), data.data() + filled,
                                    static_cast<std::size_t>(data.size() - filled), filled);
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
