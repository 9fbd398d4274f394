/*
 * Plays the user's part in a capture: it sends pointer moves and keys through the session, then
 * polls windows, screenshots or the clipboard until the program's answer shows. The freeze must be
 * on screen before a drag begins, so callers send F8 and wait for the cover first. The clipboard
 * is read last, and its picture size tells a finished capture from an older one.
 */
#include "tests/e2e/support/capture_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace e2e {

CaptureDriver::CaptureDriver(XSession& session, SkrimoApp& app, double scale)
    : session_(session)
    , app_(app)
    , scale_(scale) {}

std::filesystem::path CaptureDriver::clipboardOfSize(Size size, const std::string& name) {
    std::optional<std::filesystem::path> png;
    const bool arrived = waitUntil(
        [&] {
            // Each poll replaces the path; with no picture yet, the size check is skipped.
            png = session_.clipboardPng(name);
            return png && imageSize(*png) == size;
        },
        8s);
    EXPECT_TRUE(arrived) << "no " << size.width << "x" << size.height << " clipboard image";
    return arrived ? *png : std::filesystem::path();
}

bool CaptureDriver::wholeScreenBetween(Size desktop) {
    session_.key("F9");
    return !clipboardOfSize(desktop, "whole.png").empty() && app_.waitForViewerActive().has_value();
}

bool CaptureDriver::covered(Rect area) {
    const std::vector<WindowId> windows = app_.windows();
    return std::any_of(windows.begin(), windows.end(), [&](WindowId w) {
        // The match is exact, and a window that has no geometry compares unequal.
        return session_.windows().mapped(w) && session_.windows().geometry(w) == area;
    });
}

bool CaptureDriver::waitForCover(Rect area) {
    return waitUntil([&] { return covered(area); }, 8s);
}

// Succeeds at once if no cover ever appeared, so wait for the cover first.
bool CaptureDriver::waitForNoCover(Rect area) {
    return waitUntil([&] { return !covered(area); }, 8s);
}

// At scale 1.5 the box is 164 x 26 pixels, as lround rounds 163.5 and 25.5 up; the 20 pixels above
// the point stay unscaled.
bool CaptureDriver::readoutShown(Point pressed) {
    // Light text on a black box of 1635 x 255 twips, 300 twips (in device pixels) above the
    // pressed point.
    const Rect box{pressed.x, pressed.y - 20, static_cast<int>(std::lround(109 * scale_)),
                   static_cast<int>(std::lround(17 * scale_))};
    const Image readout = readImage(session_.screenshot("readout.png"), box);
    return std::any_of(readout.pixels.begin(), readout.pixels.end(),
                       [](const Rgb& p) { return p.r > 160 && p.g > 160 && p.b > 160; });
}

void CaptureDriver::press(Point from) {
    const Point pressed{from.x - 1, from.y - 1};
    session_.mouseMove(pressed.x, pressed.y);
    session_.mouseDown();
    session_.mouseMove(from.x, from.y);
    ASSERT_TRUE(waitUntil([&] { return readoutShown(pressed); }, 5s))
        << "no read-out after the first movement";
}

void CaptureDriver::drag(Point from, Point to, const std::vector<std::string>& keysBeforeRelease) {
    press(from);
    session_.mouseMove(to.x, to.y);
    for (const std::string& k : keysBeforeRelease) {
        session_.key(k);
    }
    // The button has been down since press(), so the keys above act on a section still being
    // dragged.
    session_.mouseUp();
}

void CaptureDriver::keyboardDrag(const KeyboardSection& section) {
    session_.mouseMove(section.pointer.x, section.pointer.y);
    const auto pressAll = [&](const std::vector<KeyPresses>& keys) {
        for (const KeyPresses& k : keys) {
            session_.keyRepeated(k.key, k.times);
        }
    };
    pressAll(section.toFirst);
    session_.key(section.press);
    pressAll(section.toSecond);
    session_.key(section.release);
}

} // namespace e2e
