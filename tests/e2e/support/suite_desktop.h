#pragma once

// One desktop of the test beds for all the cases of a suite: started before the first case,
// unless SKRIMO_SKIP_BEDS names its bed or the bed cannot run here, and stopped after the last.
// Each case's SetUp calls require(): a bed left out skips the case; one that cannot run, or
// did not start, fails it with the reason.
//
//     static void SetUpTestSuite() { desktop.start({{1920, 1080}}, {1919, 1079}); }
//     static void TearDownTestSuite() { desktop.stop(); }
//     void SetUp() override { if (!desktop.require()) return; ... }   // desktop->key("F9")

#include "tests/e2e/support/wayland_session.h"

#include <memory>

namespace e2e {

class SuiteDesktop {
public:
    explicit SuiteDesktop(Desktop desktop)
        : desktop_(desktop) {}

    // Starts the desktop (throws when its bed does not start) unless it is left out or cannot
    // run; each case then says why. The desktop shows the coordinate pattern, the pointer waits
    // at `pointer`, and the compositor's own picture of it is the reference.
    void start(const std::vector<Size>& outputs, Point pointer,
               const EnvChanges& bedEnvironment = {});
    void stop() { session_.reset(); }
    // The desktop alone, before any copy of skrimo showed, without the pointer (a PNG).
    const std::filesystem::path& reference() const { return reference_; }
    // Whether the running case may go on; when the desktop is not there, skips or fails the
    // case as gtest's own checks do.
    bool require() const;

    Desktop desktop() const { return desktop_; }
    explicit operator bool() const { return session_ != nullptr; }
    WaylandSession* operator->() const { return session_.get(); }
    WaylandSession& operator*() const { return *session_; }

private:
    void check() const;

    Desktop desktop_;
    std::unique_ptr<WaylandSession> session_;
    std::filesystem::path reference_;
};

} // namespace e2e
