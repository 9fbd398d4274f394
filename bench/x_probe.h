#pragma once

// What the process benchmarks see of the X display from outside, as another program would: the
// windows a process maps, the CLIPBOARD's owner and what it offers, and input through XTEST.
// Every question is a few requests on a connection of its own; nothing waits on Qt.

#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace probe {

using Clock = std::chrono::steady_clock;

inline double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values);

// A median with the spread around it: the medians of the values below and above it.
struct Quartiles {
    double lower = 0;
    double median = 0;
    double upper = 0;
};
Quartiles quartiles(std::vector<double> values);

class XProbe {
public:
    XProbe(); // $DISPLAY; throws std::runtime_error when it cannot be reached
    ~XProbe();
    XProbe(const XProbe&) = delete;
    XProbe& operator=(const XProbe&) = delete;

    int width() const { return screen_->width_in_pixels; }
    // "" while the connection is fine, else why it broke.
    std::string connectionState() const {
        const int error = xcb_connection_has_error(c_);
        return error == 0 ? std::string() : " (X connection error " + std::to_string(error) + ")";
    }
    int height() const { return screen_->height_in_pixels; }

    // A viewable top-level window of the process (its client window, below the window manager's
    // frame, or an override-redirect one) whose name contains `name` (any name when empty) and,
    // when asked, that is as wide as the screen; XCB_WINDOW_NONE when there is none.
    xcb_window_t viewableWindowOf(long pid, const std::string& name = {}, bool screenWide = false);

    // Gives the keyboard focus to a window, as a click on it would.
    void focus(xcb_window_t window);

    // Input through XTEST, flushed at once.
    void movePointer(int x, int y);
    void button(int number, bool press);
    // A keysym (0xffc6 is F9) pressed and released.
    void tapKey(std::uint32_t keysym);

    // The screen's pixels in an area, as GetImage gives them (rows of 32-bit pixels on the
    // usual servers); empty when the area cannot be read.
    std::vector<std::uint8_t> screenPixels(int x, int y, int width, int height);

    // The width and height of a window, 0 by 0 when it is gone.
    std::pair<int, int> sizeOf(xcb_window_t window);
    // The least that a program's window leaving the screen before a read of it costs: a window
    // of the given size, mapped under the window manager, hidden as a program hides it, until
    // its frame is off the screen and the whole screen has been read through MIT-SHM, in
    // milliseconds. The server repaints what the window uncovers before it answers the read.
    double bareLeaveAndReadMs(int windowWidth, int windowHeight);

    // Makes a window of ours the CLIPBOARD's owner: whatever the clipboard offered before is
    // gone, and the next owner shows by its change.
    void takeClipboard();
    // Whether the CLIPBOARD's owner, when it is not us, lists a picture among its TARGETS. One
    // question, answered within `bound` or counted as no.
    bool clipboardOffersPicture(std::chrono::milliseconds bound = std::chrono::milliseconds(500));

private:
    void refuse(const xcb_selection_request_event_t& asked);
    xcb_atom_t atom(const char* name);
    long pidOf(xcb_window_t window);
    std::string nameOf(xcb_window_t window);
    bool viewable(xcb_window_t window);
    // The window manager's frame around the window, or the window when it has none.
    xcb_window_t frameOf(xcb_window_t window);
    int widthOf(xcb_window_t window);
    void fakeInput(std::uint8_t type, std::uint8_t detail, int x, int y);

    xcb_connection_t* c_;
    const xcb_screen_t* screen_;
    xcb_window_t own_;
    std::uint8_t xtestOpcode_ = 0;
    xcb_atom_t clipboard_, targets_, pidAtom_, netName_, utf8_, probeProperty_, png_;
};

// The moments windows appear, as the server tells them: a connection of its own that hears of
// every window mapped at the root (a window manager's frame, or a window of its own) the moment
// it is, with none of a poll's delay.
class MapWatch {
public:
    MapWatch(); // $DISPLAY; throws std::runtime_error when it cannot be reached
    ~MapWatch();
    MapWatch(const MapWatch&) = delete;
    MapWatch& operator=(const MapWatch&) = delete;

    // Forgets the windows mapped so far.
    void forget();
    // Waits for a window of the process to be viewable, as `x` sees it; when the server told of
    // its map (now, when it was viewable already), or nothing after `bound`.
    std::optional<Clock::time_point> waitForWindowOf(XProbe& x, long pid,
                                                     std::chrono::milliseconds bound);

private:
    xcb_connection_t* c_;
    xcb_window_t root_;
};

} // namespace probe
