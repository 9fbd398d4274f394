#pragma once

#include "host/x11/x11_screen.h"

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>

class QImage;

namespace host {

// Shows a picture that the screen was read into as a window's X background: the server draws it
// from the shared memory itself whenever it maps the window or uncovers part of it, with no copy
// through the program. Where the server lends no pixmaps of shared memory, the picture is copied
// into a pixmap of its own, within the server, once.
class X11WindowPicture {
public:
    X11WindowPicture(xcb_connection_t* connection, const xcb_screen_t& screen,
                     const X11Screen& reads);

    // False, and the window as it was, where the picture does not lie in the screen's shared
    // memory or the window's pixels are not laid out as the root window's.
    bool attach(xcb_window_t window, const QImage& picture);
    void detach(xcb_window_t window);

private:
    bool laidOutAsRoot(xcb_window_t window);
    // Whether the server makes pixmaps of shared memory; asked at the first picture.
    bool sharedPixmaps();

    xcb_connection_t* connection_;
    xcb_visualid_t rootVisual_;
    std::uint8_t rootDepth_;
    const X11Screen& reads_;
    std::optional<bool> sharedPixmaps_;
    xcb_window_t checkedWindow_ = XCB_WINDOW_NONE; // the last window found laid out as the root
};

} // namespace host
