#pragma once

// The test beds in tests/beds: scripts that start the desktops the end-to-end suites run on
// (monitors.sh: Xorg with several monitors; sway.sh, gnome.sh, kde.sh: headless Wayland
// desktops). A suite whose bed cannot start fails; the person running the tests may leave
// suites out by naming their beds in SKRIMO_SKIP_BEDS ("gnome,kde").
//
//     if (bedSkipRequested("monitors")) GTEST_SKIP() << bedSkipMessage("monitors");
//     if (auto why = MonitorServer::unavailable()) FAIL() << *why << bedSkipHint("monitors");

#include <filesystem>
#include <string>

namespace e2e {

// The bed's script, tests/beds/NAME.sh.
std::filesystem::path bedScript(const std::string& name);
// A folder of the build tree where the bed keeps what it prepares once (made when missing).
std::filesystem::path bedPreparedFolder(const std::string& name);

// Whether SKRIMO_SKIP_BEDS names the bed.
bool bedSkipRequested(const std::string& name);
// Why a skipped suite was skipped, and how to skip a suite whose bed cannot start.
std::string bedSkipMessage(const std::string& name);
std::string bedSkipHint(const std::string& name);

} // namespace e2e
