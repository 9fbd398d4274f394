// Puts a white window over everything on $DISPLAY for a moment and takes it away again, as a
// notification that comes and goes does:
//
//     passing_window X Y WIDTH HEIGHT MILLISECONDS
//
// Exits with 0 once the window has been on the screen (its centre read back white from the
// root window) and is gone again; with 1 when it never showed.
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace {

void roundTrip(xcb_connection_t* c) {
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

// The root window's pixel at a point, as the server holds it.
std::uint32_t rootPixel(xcb_connection_t* c, xcb_window_t root, int x, int y) {
    xcb_get_image_reply_t* reply = xcb_get_image_reply(
        c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, static_cast<std::int16_t>(x),
                      static_cast<std::int16_t>(y), 1, 1, ~0u),
        nullptr);
    std::uint32_t pixel = 0;
    if (reply != nullptr && xcb_get_image_data_length(reply) >= 4) {
        pixel = *reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(reply));
    }
    std::free(reply);
    return pixel & 0xFFFFFF;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 6) {
        return 2;
    }
    const int x = std::stoi(argv[1]), y = std::stoi(argv[2]);
    const int width = std::stoi(argv[3]), height = std::stoi(argv[4]);
    const int ms = std::stoi(argv[5]);
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c) != 0) {
        return 2;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    // Drawn by the server alone (its background), above every other window, the window
    // manager's included.
    const std::uint32_t values[] = {screen->white_pixel, 1};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, static_cast<std::int16_t>(x),
                      static_cast<std::int16_t>(y), static_cast<std::uint16_t>(width),
                      static_cast<std::uint16_t>(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(c, window);
    roundTrip(c);
    const bool shown = rootPixel(c, screen->root, x + width / 2, y + height / 2) ==
                       (screen->white_pixel & 0xFFFFFF);
    usleep(static_cast<useconds_t>(ms) * 1000);
    xcb_destroy_window(c, window);
    roundTrip(c);
    xcb_disconnect(c);
    return shown ? 0 : 1;
}
