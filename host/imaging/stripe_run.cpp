#include "host/imaging/stripe_run.h"

#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace host {

namespace {

constexpr std::size_t kStripeBytes = std::size_t{1} << 20;
// Less than this is encoded in one go: threads would cost more than they save.
constexpr std::size_t kParallelBytes = 256 * 1024;
constexpr int kMostThreads = 4;
constexpr int kPendingPerThread = 2;

// The stripes and the threads that make them. The calling thread takes the pieces in order
// and makes stripes too whenever the next piece is not ready yet.
class StripeRun {
public:
    StripeRun(int count, int threads, const std::function<void(int)>& make)
        : make_(make)
        , count_(std::max(0, count))
        , pending_(kPendingPerThread * std::max(1, threads))
        , done_(std::size_t(count_), false) {
        const int helpers = std::min(threads, count_) - 1;
        helpers_.reserve(std::size_t(std::max(0, helpers)));
        for (int i = 0; i < helpers; ++i) {
            try {
                helpers_.emplace_back([this] { help(); });
            } catch (...) {
                break; // fewer threads, the same output
            }
        }
    }

    // Stops the helpers, also when the run failed half way.
    ~StripeRun() {
        {
            const std::lock_guard lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        for (std::thread& t : helpers_) {
            t.join();
        }
    }
    StripeRun(const StripeRun&) = delete;
    StripeRun& operator=(const StripeRun&) = delete;

    void takeAll(const std::function<void(int)>& take) {
        std::unique_lock lock(mutex_);
        while (taken_ < count_) {
            if (failure_) {
                std::rethrow_exception(failure_);
            }
            if (done_[std::size_t(taken_)]) {
                lock.unlock();
                take(taken_);
                lock.lock();
                ++taken_;
                changed_.notify_all(); // room for another stripe
            } else if (claimable()) {
                const int i = next_++;
                lock.unlock();
                make_(i);
                lock.lock();
                done_[std::size_t(i)] = true;
            } else {
                changed_.wait(lock);
            }
        }
    }

private:
    bool claimable() const { return next_ < count_ && next_ < taken_ + pending_; }

    void help() {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] { return stop_ || claimable(); });
            if (stop_) {
                return;
            }
            const int i = next_++;
            lock.unlock();
            try {
                make_(i);
            } catch (...) {
                lock.lock();
                if (!failure_) {
                    failure_ = std::current_exception();
                }
                stop_ = true;
                changed_.notify_all();
                return;
            }
            lock.lock();
            done_[std::size_t(i)] = true;
            changed_.notify_all();
        }
    }

    const std::function<void(int)>& make_;
    const int count_;
    const int pending_; // stripes taken on but not yet handed over, at most
    std::vector<bool> done_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int next_ = 0;  // the next stripe to make
    int taken_ = 0; // stripes handed over
    bool stop_ = false;
    std::exception_ptr failure_;
    std::vector<std::thread> helpers_;
};

} // namespace

Stripes stripesFor(int height, std::size_t rowBytes) {
    // The cores this process may run on, which may be fewer than the machine has.
    const int cores = std::clamp(QThread::idealThreadCount(), 1, kMostThreads);
    if (cores == 1 || rowBytes * std::size_t(std::max(0, height)) < kParallelBytes) {
        return {std::max(1, height), 1};
    }
    const int byBytes = static_cast<int>(
        std::max<std::size_t>(1, kStripeBytes / std::max<std::size_t>(1, rowBytes)));
    const int byThreads = (height + cores - 1) / cores;
    return {std::min(byBytes, byThreads), cores};
}

void runStripes(int count, int threads, const std::function<void(int stripe)>& make,
                const std::function<void(int stripe)>& take) {
    StripeRun run(count, threads, make);
    run.takeAll(take);
}

} // namespace host
