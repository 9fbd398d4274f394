#pragma once

// Captures made as a user makes them, on any desktop: F8 and F9 on the main window, drags on
// the frozen screen, results read back from the clipboard and the screen with ImageMagick.
// Positions are the desktop's device pixels (root coordinates), as xdotool moves the pointer.

#include "tests/e2e/support/x_session.h"

#include <filesystem>
#include <string>
#include <vector>

namespace e2e {

// A key and how many times it is pressed in a row (xdotool names: "Left", "shift+Right").
struct KeyPresses {
    std::string key;
    int times = 1;
};

// A section marked with the keyboard alone: the pointer stands at `pointer`, `toFirst` moves
// it to the first corner, `press` presses the button there, `toSecond` drags to the other
// corner and `release` lets go.
struct KeyboardSection {
    Point pointer;
    std::vector<KeyPresses> toFirst;
    std::string press;
    std::vector<KeyPresses> toSecond;
    std::string release;
};

class CaptureDriver {
public:
    // `scale` is the program's device pixel ratio: its windows are that many times larger.
    CaptureDriver(XSession& session, SkrimoApp& app, double scale = 1);

    // The clipboard's image once it has the given size (an empty path, and a failure, when it
    // never has).
    std::filesystem::path clipboardOfSize(Size size, const std::string& name = "clipboard.png");

    // F9, waited for until the viewer has the focus: a capture of the whole `desktop` between
    // two captures of one size, so that the clipboard shows the second one's size only once
    // the second is made. Whether it all came.
    bool wholeScreenBetween(Size desktop);

    // Whether a mapped window of the program covers exactly `area`: the frozen screen.
    bool waitForCover(Rect area);
    bool waitForNoCover(Rect area);

    // Presses the left button where a drag's first movement lands on `from`: X reports no
    // movement to the point where the button went down, so the press is one pixel up and left
    // of it. Returns once the read-out shows that the first movement has been taken.
    void press(Point from);
    // A drag from `from` (as press()) to `to`, the keys pressed before the release.
    void drag(Point from, Point to, const std::vector<std::string>& keysBeforeRelease = {});

    // Marks a section on the frozen screen with the keyboard alone.
    void keyboardDrag(const KeyboardSection& section);

private:
    bool covered(Rect area);
    bool readoutShown(Point pressed);

    XSession& session_;
    SkrimoApp& app_;
    double scale_;
};

} // namespace e2e
