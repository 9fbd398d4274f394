#pragma once

#include "tests/e2e/support/x_session.h"

#include <optional>

namespace e2e {

// Captures the whole screen with F9 and reads, from the coordinate pattern at the captured
// picture's centre, the screen pixel at which the picture starts. Nothing when no picture of
// the screen's size reaches the clipboard. The session's root window shows the pattern.
inline std::optional<Point> wholeScreenCaptureOrigin(XSession& session, SkrimoApp& app) {
    session.activate(app.mainWindow());
    session.key("F9");
    const Size screen = session.screenSize();
    std::optional<std::filesystem::path> png;
    if (!waitUntil([&] { return (png = session.clipboardPng()) && imageSize(*png) == screen; },
                   5s)) {
        return std::nullopt;
    }
    const Point centre{screen.width / 2, screen.height / 2};
    const Point seen = patternPosition(readImage(*png, Rect{centre.x, centre.y, 1, 1}).at(0, 0));
    return Point{seen.x - centre.x, seen.y - centre.y};
}

} // namespace e2e
