#pragma once

#include "host/x11/x11_screen.h"

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>
#include <vector>

class QImage;

namespace host {

// Shows a picture as a window's X background: the server draws it itself whenever it maps the
// window or uncovers part of it. A picture that the screen was read into is drawn from the
// shared memory, with no copy through the program (where the server lends no pixmaps of shared
// memory, it is copied into a pixmap of its own, within the server, once); any other picture
// of 32-bit pixels is sent to the server once, into a pixmap of its own.
class X11WindowPicture {
public:
    X11WindowPicture(xcb_connection_t* connection, const xcb_screen_t& screen,
                     const X11Screen& reads);

    // False, and the window as it was, where the picture's pixels or the window's are not laid
    // out as the root window's.
    bool attach(xcb_window_t window, const QImage& picture);
    void detach(xcb_window_t window);

    // attach() in two steps, for requests to go between them: the requests that attach the
    // picture, sent (none, where attach() would be false at once), then the server's answer to
    // them, waited for.
    struct Sent {
        xcb_void_cookie_t filled;
        xcb_void_cookie_t set;
    };
    std::optional<Sent> send(xcb_window_t window, const QImage& picture);
    bool settle(xcb_window_t window, const Sent& sent);

private:
    bool laidOutAsRoot(xcb_window_t window);
    // Whether the window is the picture's size, where that matters (not for a picture the
    // screen was read into): the server repeats a smaller background all over the window.
    bool fits(xcb_window_t window, const QImage& picture, bool readInto);
    // A pixmap of the window's kind that holds the picture, filled by the request returned;
    // from the shared memory at `place` where the screen was read into it.
    xcb_void_cookie_t fillPixmap(xcb_pixmap_t pixmap, xcb_window_t window, const QImage& picture,
                                 const std::optional<X11Screen::SharedPlace>& place);
    // Whether the server makes pixmaps of shared memory; asked at the first picture.
    bool sharedPixmaps();

    xcb_connection_t* connection_;
    xcb_visualid_t rootVisual_;
    std::uint8_t rootDepth_;
    const X11Screen& reads_;
    std::optional<bool> sharedPixmaps_;
    std::vector<xcb_window_t> checkedWindows_; // the windows found laid out as the root
};

} // namespace host
