/*
 * Starts a suite's shared desktop once, then repeats the same skip and availability tests for each
 * case, so that a start that did nothing becomes a skip or a failure with its reason.
 */
#include "tests/e2e/support/suite_desktop.h"

#include "tests/e2e/support/beds.h"

#include <gtest/gtest.h>

namespace e2e {

void SuiteDesktop::start(const std::vector<Size>& outputs, Point pointer,
                         const EnvChanges& bedEnvironment) {
    if (bedSkipRequested(desktopName(desktop_)) || WaylandSession::unavailable(desktop_)) {
        return;
    }
    session_ = std::make_unique<WaylandSession>(desktop_, outputs, bedEnvironment);
    session_->pointerMove(pointer.x, pointer.y);
    session_->paintPattern(outputs);
    reference_ = session_->screenshot("desktop.png");
}

bool SuiteDesktop::require() const {
    check();
    // A failed assertion or a skip returns only from check(), so its outcome is read back from
    // gtest here.
    return !testing::Test::IsSkipped() && !testing::Test::HasFailure();
}

void SuiteDesktop::check() const {
    const std::string bed = desktopName(desktop_);
    if (bedSkipRequested(bed)) {
        GTEST_SKIP() << bedSkipMessage(bed);
    }
    if (const auto why = WaylandSession::unavailable(desktop_)) {
        FAIL() << *why << bedSkipHint(bed);
    }
    ASSERT_NE(session_, nullptr) << "the " << bed << " desktop did not start" << bedSkipHint(bed);
}

} // namespace e2e
