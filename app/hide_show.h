#pragma once

// F12: the main window is never hidden; it is moved beyond the screen's left edge and back,
// so it stays the active window and keeps receiving F8, F9 and F12.
struct HideShowStep {
    int newLeft;      // twips
    bool showMessage; // the "Press OK, then" advice after moving away
};

// `desktopLeft` is the desktop's left edge in twips from the primary monitor's corner: the
// window leaves every monitor, not only the primary one.
HideShowStep hideShowStep(int left, int width, int desktopLeft = 0);
