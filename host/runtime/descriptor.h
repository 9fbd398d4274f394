/*
 * Gives a file descriptor a single owner that closes it on destruction; a move passes it on and
 * copying is barred.
 */
#pragma once

#include <unistd.h>

#include <utility>

namespace host {

// An open file descriptor, closed when it goes; -1 holds none.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd)
        : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(Descriptor&& other) noexcept
        : fd_(std::exchange(other.fd_, -1)) {}
    // Swaps, so the descriptor held here before is closed when `other` is destroyed, not at the
    // assignment.
    Descriptor& operator=(Descriptor&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_ = -1;
};

} // namespace host
