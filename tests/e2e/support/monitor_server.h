#pragma once

// An X server whose monitors stand side by side, each a RandR monitor that Qt reports as a
// screen of its own: Xorg with the dummy video driver, started and changed by the bed
// tests/beds/monitors.sh (Xvfb has one output only). Needs root and the Xorg packages.
//
//     if (auto why = e2e::MonitorServer::unavailable()) FAIL() << *why;
//     e2e::MonitorServer server({{1920, 1080}, {1280, 1024}});
//     e2e::XSession session({.display = server.display()});
//     ...
//     server.layout({{1920, 1080}}); // the second monitor unplugged

#include "tests/e2e/support/images.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

class MonitorServer {
public:
    // Monitors left to right, the first one primary. Throws when the server does not start.
    explicit MonitorServer(const std::vector<Size>& monitors);
    ~MonitorServer();
    MonitorServer(const MonitorServer&) = delete;
    MonitorServer& operator=(const MonitorServer&) = delete;

    const std::string& display() const { return display_; }
    // Changes the layout of the running server; fewer monitors switch the others off.
    void layout(const std::vector<Size>& monitors);

    // Why such a server cannot run here, or nothing when it can.
    static std::optional<std::string> unavailable();

private:
    std::filesystem::path folder_;
    std::string display_;
};

} // namespace e2e
