// Paints the coordinate pattern on the root window of $DISPLAY and leaves it there: the pixmap
// is kept by the server after this program exits, so the root shows it under every window.
// With --noise it paints pseudo-random pixels instead: a desktop no encoder can make small.
#include "tests/e2e/support/root_pattern.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

xcb_visualtype_t* rootVisual(const xcb_screen_t* screen) {
    for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem;
         xcb_depth_next(&depths)) {
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem;
             xcb_visualtype_next(&visuals)) {
            if (visuals.data->visual_id == screen->root_visual) {
                return visuals.data;
            }
        }
    }
    return nullptr;
}

std::uint32_t pixelValue(const xcb_visualtype_t& visual, e2e::Rgb colour) {
    const auto place = [](std::uint32_t value, std::uint32_t mask) {
        return (value << std::countr_zero(mask)) & mask;
    };
    return place(colour.r, visual.red_mask) | place(colour.g, visual.green_mask) |
           place(colour.b, visual.blue_mask);
}

// The same pixels every time: xorshift32.
e2e::Rgb noiseColour(std::uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return {static_cast<std::uint8_t>(state), static_cast<std::uint8_t>(state >> 8),
            static_cast<std::uint8_t>(state >> 16)};
}

int fail(const char* what) {
    std::fprintf(stderr, "paint_root_pattern: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char* argv[]) {
    const bool noise = argc > 1 && std::strcmp(argv[1], "--noise") == 0;
    std::uint32_t noiseState = 2463534242U;
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection) != 0) {
        return fail("cannot open the display");
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_visualtype_t* visual = rootVisual(screen);
    if (visual == nullptr || visual->_class != XCB_VISUAL_CLASS_TRUE_COLOR ||
        screen->root_depth != 24 ||
        xcb_get_setup(connection)->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) {
        return fail("the root window is not 24-bit true colour");
    }
    const int width = screen->width_in_pixels;
    const int height = screen->height_in_pixels;
    if (width > e2e::kPatternLimit || height > e2e::kPatternLimit) {
        return fail("the screen is larger than the pattern can encode");
    }

    const xcb_pixmap_t pixmap = xcb_generate_id(connection);
    xcb_create_pixmap(connection, screen->root_depth, pixmap, screen->root, width, height);
    const xcb_gcontext_t gc = xcb_generate_id(connection);
    xcb_create_gc(connection, gc, pixmap, 0, nullptr);

    // Depth 24 is stored in 32 bits per pixel; send bands of rows that fit in one request.
    const std::size_t maxRequestBytes = xcb_get_maximum_request_length(connection) * 4u - 64u;
    const int bandRows = std::max(1, static_cast<int>(maxRequestBytes / (width * 4u)));
    std::vector<std::uint32_t> band;
    for (int top = 0; top < height; top += bandRows) {
        const int rows = std::min(bandRows, height - top);
        band.resize(static_cast<std::size_t>(rows) * width);
        for (int y = 0; y < rows; ++y) {
            for (int x = 0; x < width; ++x) {
                band[static_cast<std::size_t>(y) * width + x] = pixelValue(
                    *visual, noise ? noiseColour(noiseState) : e2e::patternColour(x, top + y));
            }
        }
        xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, width, rows, 0, top, 0,
                      screen->root_depth, band.size() * 4,
                      reinterpret_cast<const std::uint8_t*>(band.data()));
    }

    const std::uint32_t background = pixmap;
    xcb_change_window_attributes(connection, screen->root, XCB_CW_BACK_PIXMAP, &background);
    xcb_clear_area(connection, 0, screen->root, 0, 0, 0, 0);
    xcb_set_close_down_mode(connection, XCB_CLOSE_DOWN_RETAIN_PERMANENT);
    xcb_free_gc(connection, gc);

    // A round trip makes sure the server has handled everything before we leave.
    free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    bool failed = xcb_connection_has_error(connection) != 0;
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
        failed = failed || event->response_type == 0; // an error
        free(event);
    }
    xcb_disconnect(connection);
    return failed ? fail("the server refused the pattern") : 0;
}
