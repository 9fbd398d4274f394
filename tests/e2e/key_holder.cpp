// Holds F8 on the root window of $DISPLAY, as a program with a desktop-wide shortcut does, and
// keeps it until stopped. Touches the file named by its argument once the key is held.
#include "host/x11/x11_key_hold.h"

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: key_holder READY_FILE\n");
        return 2;
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c) != 0) {
        std::fprintf(stderr, "key_holder: no display\n");
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    constexpr xcb_keysym_t kF8 = 0xffc5;
    for (const xcb_keycode_t code : host::keycodesOf(c, kF8)) {
        xcb_generic_error_t* error = xcb_request_check(
            c, xcb_grab_key_checked(c, 1, root, 0, code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        if (error != nullptr) {
            std::free(error);
            std::fprintf(stderr, "key_holder: F8 is held already\n");
            return 1;
        }
    }
    if (std::FILE* ready = std::fopen(argv[1], "w")) {
        std::fclose(ready);
    }
    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
        std::free(event);
    }
    return 0;
}
