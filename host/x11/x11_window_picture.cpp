/*
 * Makes a QImage the background pixmap of an X window through xcb requests. send() checks that
 * picture and window share the root window's pixel layout, has fillPixmap() create and fill a
 * pixmap, and sets it as the background without waiting for the outcome. settle() collects the
 * server's answer to both requests and takes the background off if either failed. attach() runs
 * the two back to back. What is learnt about shared pixmaps and matching windows is kept in the
 * object, so later pictures cost fewer round trips.
 */
#include "host/x11/x11_window_picture.h"

#include "host/x11/xcb_reply.h"

#include <QImage>

#include <xcb/shm.h>

#include <algorithm>
#include <limits>

namespace host {

X11WindowPicture::X11WindowPicture(xcb_connection_t* connection, const xcb_screen_t& screen,
                                   const X11Screen& reads)
    : connection_(connection)
    , rootVisual_(screen.root_visual)
    , rootDepth_(screen.root_depth)
    , reads_(reads) {}

// The answer is kept even when it is no, a failed query included, so the server is asked once per
// object. Z format is required too because a shared pixmap uses the picture's rows in place, with
// no conversion.
bool X11WindowPicture::sharedPixmaps() {
    if (!sharedPixmaps_) {
        XcbReply<xcb_shm_query_version_reply_t> version(
            xcb_shm_query_version_reply(connection_, xcb_shm_query_version(connection_), nullptr));
        sharedPixmaps_ = version && version->shared_pixmaps != 0 &&
                         version->pixmap_format == XCB_IMAGE_FORMAT_Z_PIXMAP;
    }
    return *sharedPixmaps_;
}

// An X window's depth and visual are fixed at its creation, so a match is remembered; a mismatch
// or a missing reply is not, and is asked about again next time.
bool X11WindowPicture::laidOutAsRoot(xcb_window_t window) {
    if (std::find(checkedWindows_.begin(), checkedWindows_.end(), window) !=
        checkedWindows_.end()) {
        return true;
    }
    // Both requests go out before either reply is read, which makes one round trip of two.
    const xcb_get_geometry_cookie_t geometry = xcb_get_geometry(connection_, window);
    const xcb_get_window_attributes_cookie_t attributes =
        xcb_get_window_attributes(connection_, window);
    XcbReply<xcb_get_geometry_reply_t> place(
        xcb_get_geometry_reply(connection_, geometry, nullptr));
    XcbReply<xcb_get_window_attributes_reply_t> kind(
        xcb_get_window_attributes_reply(connection_, attributes, nullptr));
    if (!place || !kind || place->depth != rootDepth_ || kind->visual != rootVisual_) {
        return false;
    }
    checkedWindows_.push_back(window);
    return true;
}

bool X11WindowPicture::fits(xcb_window_t window, const QImage& picture, bool readInto) {
    if (readInto) {
        return true; // the desktop's picture: what lies beyond it lies beyond the desktop
    }
    // Asked afresh at each call, since a window's size, unlike its depth and visual, can change. A
    // missing reply counts as not fitting.
    XcbReply<xcb_get_geometry_reply_t> place(
        xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr));
    return place && place->width == picture.width() && place->height == picture.height();
}

xcb_void_cookie_t X11WindowPicture::fillPixmap(xcb_pixmap_t pixmap, xcb_window_t window,
                                               const QImage& picture,
                                               const std::optional<X11Screen::SharedPlace>& place) {
    const auto width = static_cast<std::uint16_t>(picture.width());
    const auto height = static_cast<std::uint16_t>(picture.height());
    if (place && sharedPixmaps()) {
        return xcb_shm_create_pixmap_checked(connection_, pixmap, window, width, height, rootDepth_,
                                             place->segment, place->offset);
    }
    xcb_create_pixmap(connection_, rootDepth_, pixmap, window, width, height);
    const xcb_gcontext_t gc = xcb_generate_id(connection_);
    // A graphics context serves drawables of its own depth, so it is made from the pixmap it draws
    // into.
    xcb_create_gc(connection_, gc, pixmap, 0, nullptr);
    xcb_void_cookie_t filled{};
    if (place) {
        filled = xcb_shm_put_image_checked(connection_, pixmap, gc, width, height, 0, 0, width,
                                           height, 0, 0, rootDepth_, XCB_IMAGE_FORMAT_Z_PIXMAP, 0,
                                           place->segment, place->offset);
    } else {
        // As many rows a request as the server takes, less the request's own header.
        const std::size_t requestBytes =
            std::size_t(xcb_get_maximum_request_length(connection_)) * 4 - 64;
        const auto rowBytes = std::size_t(picture.bytesPerLine());
        // The maximum length counts units of 4 bytes. At 65535 units requestBytes is 262076; a
        // picture 1920 wide has rows of 7680 bytes, so 34 rows go in each request, and 1080 rows
        // take 32 requests, the last with 26.
        const int rowsEach = std::max(1, int(requestBytes / rowBytes));
        for (int top = 0; top < height; top += rowsEach) {
            const int rows = std::min(rowsEach, height - top);
            // The last request answers for the pixmap; an error before it reaches the log.
            auto put = top + rows < height ? xcb_put_image : xcb_put_image_checked;
            // The rows go out as one block, which relies on send() having refused pictures with
            // padding between rows.
            filled = put(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, width,
                         static_cast<std::uint16_t>(rows), 0, static_cast<std::int16_t>(top), 0,
                         rootDepth_, static_cast<std::uint32_t>(rowBytes * std::size_t(rows)),
                         picture.constScanLine(top));
        }
    }
    xcb_free_gc(connection_, gc);
    return filled;
}

std::optional<X11WindowPicture::Sent> X11WindowPicture::send(xcb_window_t window,
                                                             const QImage& picture) {
    // Positions in X requests are signed 16-bit; this limit also keeps the casts in fillPixmap()
    // within range.
    constexpr int kLargest = std::numeric_limits<std::int16_t>::max();
    const std::optional<X11Screen::SharedPlace> place = reads_.sharedPlaceOf(picture);
    // Pictures the screen was not read into are taken in the read's own layout (x11_screen.h).
    const bool rowsOfTheRoot = place.has_value() || (reads_.method() != X11Screen::Method::Qt &&
                                                     picture.format() == QImage::Format_RGB32);
    // The tests that may ask the server stand last, so a picture refused on its own account costs
    // no round trip.
    if (!rowsOfTheRoot || picture.isNull() || picture.width() > kLargest ||
        picture.height() > kLargest || picture.bytesPerLine() != qsizetype(picture.width()) * 4 ||
        !laidOutAsRoot(window) || !fits(window, picture, place.has_value())) {
        return std::nullopt;
    }
    const xcb_pixmap_t pixmap = xcb_generate_id(connection_);
    Sent sent;
    sent.filled = fillPixmap(pixmap, window, picture, place);
    sent.set =
        xcb_change_window_attributes_checked(connection_, window, XCB_CW_BACK_PIXMAP, &pixmap);
    xcb_free_pixmap(connection_, pixmap); // the window keeps it while it shows it
    return sent;
}

bool X11WindowPicture::settle(xcb_window_t window, const Sent& sent) {
    // One round trip answers both.
    XcbReply<xcb_generic_error_t> fillError(xcb_request_check(connection_, sent.filled));
    XcbReply<xcb_generic_error_t> setError(xcb_request_check(connection_, sent.set));
    if (fillError || setError) {
        // The background may have been set even though the filling failed, so it is taken off in
        // either case.
        detach(window);
        return false;
    }
    return true;
}

bool X11WindowPicture::attach(xcb_window_t window, const QImage& picture) {
    const std::optional<Sent> sent = send(window, picture);
    return sent && settle(window, *sent);
}

void X11WindowPicture::detach(xcb_window_t window) {
    const std::uint32_t none = XCB_BACK_PIXMAP_NONE;
    xcb_change_window_attributes(connection_, window, XCB_CW_BACK_PIXMAP, &none);
    // No reply is awaited here, so without the flush the request could stay in xcb's output
    // buffer.
    xcb_flush(connection_);
}

} // namespace host
