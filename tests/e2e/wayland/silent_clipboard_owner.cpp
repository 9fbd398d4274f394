// Owns the clipboard of a Wayland desktop through its data-control protocol (wlroots') and never
// sends what it offers, as the clipboard bridges of virtual machines and remote desktops may:
// the offer lists the picture types named on the command line, and each request for one is
// kept open and never written to. Prints "ready" once the compositor has made its offer the
// clipboard, and ends when another owner takes the clipboard.
#include "wlr-data-control-unstable-v1-client-protocol.h"

#include <wayland-client.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

struct Globals {
    wl_seat* seat = nullptr;
    zwlr_data_control_manager_v1* manager = nullptr;
};

void announce(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
              std::uint32_t /*version*/) {
    auto* globals = static_cast<Globals*>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && globals->seat == nullptr) {
        globals->seat =
            static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    } else if (std::strcmp(interface, zwlr_data_control_manager_v1_interface.name) == 0) {
        globals->manager = static_cast<zwlr_data_control_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_data_control_manager_v1_interface, 1));
    }
}

void withdraw(void* /*data*/, wl_registry* /*registry*/, std::uint32_t /*name*/) {}

const wl_registry_listener kRegistryListener{announce, withdraw};

struct Owner {
    // The requests' pipes, held open so that the readers wait for the data for ever.
    std::vector<int> unanswered;
    bool replaced = false;
};

void send(void* data, zwlr_data_control_source_v1* /*source*/, const char* type, int fd) {
    static_cast<Owner*>(data)->unanswered.push_back(fd);
    std::printf("asked for %s\n", type);
    std::fflush(stdout);
}

void cancelled(void* data, zwlr_data_control_source_v1* /*source*/) {
    static_cast<Owner*>(data)->replaced = true;
}

const zwlr_data_control_source_v1_listener kSourceListener{send, cancelled};

} // namespace

int main(int argc, char* argv[]) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: wayland_silent_clipboard_owner TYPE...\n");
        return 2;
    }
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "silent owner: no Wayland display\n");
        return 1;
    }
    Globals globals;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, &globals);
    wl_display_roundtrip(display);
    if (globals.seat == nullptr || globals.manager == nullptr) {
        std::fprintf(stderr, "silent owner: the compositor offers no data control\n");
        return 1;
    }
    Owner owner;
    zwlr_data_control_source_v1* source =
        zwlr_data_control_manager_v1_create_data_source(globals.manager);
    zwlr_data_control_source_v1_add_listener(source, &kSourceListener, &owner);
    for (int i = 1; i < argc; ++i) {
        zwlr_data_control_source_v1_offer(source, argv[i]);
    }
    zwlr_data_control_device_v1* device =
        zwlr_data_control_manager_v1_get_data_device(globals.manager, globals.seat);
    zwlr_data_control_device_v1_set_selection(device, source);
    if (wl_display_roundtrip(display) < 0 || owner.replaced) {
        std::fprintf(stderr, "silent owner: the compositor did not take the offer\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    while (!owner.replaced) {
        if (wl_display_dispatch(display) < 0) {
            std::fprintf(stderr, "silent owner: the compositor closed the connection\n");
            return 1;
        }
    }
    return 0;
}
