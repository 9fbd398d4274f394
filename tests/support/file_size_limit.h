#pragma once

#include <csignal>
#include <sys/resource.h>

namespace testing_support {

// While it lives, writes beyond `bytes` in any file fail with EFBIG, as writes on a full disk
// fail with ENOSPC: a real write error from the system, which also works for root.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
        : previousSignal_(std::signal(SIGXFSZ, SIG_IGN)) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit limited = saved_;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousSignal_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*previousSignal_)(int);
};

} // namespace testing_support
