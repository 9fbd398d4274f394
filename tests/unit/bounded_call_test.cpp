#include "host/runtime/bounded_call.h"
#include "host/runtime/error.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

namespace {

using namespace std::chrono_literals;

class BoundedCallTest : public testing::Test {
protected:
    int argc = 1;
    char name[8] = "test";
    char* argv[1] = {name};
    QCoreApplication app{argc, argv};
};

TEST_F(BoundedCallTest, GivesWhatTheWorkReturnsOrThrows) {
    EXPECT_EQ(host::callWithin(10s, [] { return 42; }), 42);
    try {
        host::callWithin(10s, []() -> int { throw host::Error(30001, QStringLiteral("no")); });
        ADD_FAILURE() << "nothing thrown";
    } catch (const host::Error& e) {
        EXPECT_EQ(e.number(), 30001);
        EXPECT_EQ(e.text(), QStringLiteral("no"));
    }
}

TEST_F(BoundedCallTest, WorkThatOutlivesTheBoundIsLeftToEndAlone) {
    QSemaphore release;
    QSemaphore ended;
    const std::optional<int> result = host::callWithin(50ms, [&] {
        release.acquire();
        ended.release();
        return 1;
    });
    EXPECT_FALSE(result);
    // Once let go, the work ends on its thread and its result goes nowhere.
    release.release();
    EXPECT_TRUE(ended.tryAcquire(1, 10000));
}

TEST_F(BoundedCallTest, TheCallingThreadsEventsRunWhileItWaits) {
    // The work waits for a timer of the calling thread: only a loop that runs meanwhile lets it
    // end before the bound.
    std::atomic<bool> fired{false};
    QTimer::singleShot(0, [&] { fired = true; });
    QSemaphore never;
    const std::optional<bool> result = host::callWithin(10s, [&] {
        while (!fired) {
            never.tryAcquire(1, 5);
        }
        return true;
    });
    EXPECT_EQ(result, true);
}

} // namespace
