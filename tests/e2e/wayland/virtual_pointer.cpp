// A pointer for a compositor that has no input device (sway's headless back end): without one
// the seat offers no pointer and clients get no mouse events. Creates a virtual pointer and
// drives it with the commands read, one a line, from the FIFO named on the command line:
//   move X Y     the pointer to desktop point X, Y (the outputs' layout, WIDTH x HEIGHT)
//   down / up    the left button
// Prints "ready" once the pointer exists, then "ok" for each command once the compositor has
// handled it. Runs until killed.
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

#include <wayland-client.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr std::uint32_t kLeftButton = 0x110; // BTN_LEFT

struct Globals {
    zwlr_virtual_pointer_manager_v1* manager = nullptr;
};

void announce(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
              std::uint32_t /*version*/) {
    if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
        static_cast<Globals*>(data)->manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
    }
}

void withdraw(void* /*data*/, wl_registry* /*registry*/, std::uint32_t /*name*/) {}

const wl_registry_listener kRegistryListener{announce, withdraw};

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: virtual_pointer FIFO WIDTH HEIGHT\n");
        return 2;
    }
    const std::uint32_t width = std::stoul(argv[2]);
    const std::uint32_t height = std::stoul(argv[3]);
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "virtual_pointer: no Wayland display\n");
        return 1;
    }
    Globals globals;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, &globals);
    wl_display_roundtrip(display);
    if (globals.manager == nullptr) {
        std::fprintf(stderr, "virtual_pointer: the compositor offers no virtual pointer\n");
        return 1;
    }
    zwlr_virtual_pointer_v1* pointer =
        zwlr_virtual_pointer_manager_v1_create_virtual_pointer(globals.manager, nullptr);
    wl_display_roundtrip(display);
    std::printf("ready\n");
    std::fflush(stdout);
    std::uint32_t time = 0;
    for (;;) {
        std::ifstream commands(argv[1]); // blocks until a writer opens the FIFO
        std::string line;
        while (std::getline(commands, line)) {
            std::istringstream words(line);
            std::string verb;
            words >> verb;
            time += 10;
            if (verb == "move") {
                std::uint32_t x = 0, y = 0;
                words >> x >> y;
                zwlr_virtual_pointer_v1_motion_absolute(pointer, time, x, y, width, height);
            } else if (verb == "down" || verb == "up") {
                zwlr_virtual_pointer_v1_button(pointer, time, kLeftButton,
                                               verb == "down" ? WL_POINTER_BUTTON_STATE_PRESSED
                                                              : WL_POINTER_BUTTON_STATE_RELEASED);
            } else {
                continue;
            }
            zwlr_virtual_pointer_v1_frame(pointer);
            if (wl_display_roundtrip(display) < 0) {
                std::fprintf(stderr, "virtual_pointer: the compositor closed the connection\n");
                return 1;
            }
            std::printf("ok\n");
            std::fflush(stdout);
        }
    }
}
