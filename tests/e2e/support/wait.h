#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace e2e {

using Ms = std::chrono::milliseconds;
using namespace std::chrono_literals;

// Polls until done() holds, every `every`; false when the timeout passes first.
inline bool waitUntil(const std::function<bool()>& done, Ms timeout = 5s, Ms every = 20ms) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return done();
        }
        std::this_thread::sleep_for(every);
    }
    return true;
}

} // namespace e2e
