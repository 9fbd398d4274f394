/*
 * Collects a pipe's bytes in pieces of up to 64 KiB, polling before each read so that a silent
 * writer cannot hold the caller past the bound.
 */
#include "host/runtime/read_to_end.h"

#include <cerrno>

#include <poll.h>
#include <unistd.h>

namespace host {

std::optional<QByteArray> readToEnd(int fd, std::chrono::milliseconds bound, qint64 maxBytes) {
    QByteArray whole;
    char part[64 * 1024];
    for (;;) {
        pollfd watched{fd, POLLIN, 0};
        // The bound starts afresh for each piece, so the whole call may last longer.
        const int ready = ::poll(&watched, 1, static_cast<int>(bound.count()));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            return std::nullopt; // the bound passed, or the pipe cannot be watched
        }
        const ssize_t n = ::read(fd, part, sizeof part);
        if (n == 0) {
            return whole;
        }
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) {
                continue;
            }
            return std::nullopt;
        }
        // Exactly maxBytes still passes; beyond that the gathered bytes are dropped, not returned
        // cut short.
        if (whole.size() + n > maxBytes) {
            return std::nullopt;
        }
        whole.append(part, n);
    }
}

} // namespace host
