#include "host/wayland/wayland_selection.h"

#include "host/runtime/log.h"

#include <wayland-client.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace host {

namespace {

WaylandSelection& of(void* data) {
    return *static_cast<WaylandSelection*>(data);
}

void announce(void* data, wl_registry* /*registry*/, std::uint32_t name, const char* interface,
              std::uint32_t version) {
    of(data).globalAnnounced(name, interface, version);
}

void withdraw(void* /*data*/, wl_registry* /*registry*/, std::uint32_t /*name*/) {}

const wl_registry_listener kSelectionRegistryListener{announce, withdraw};

void offerType(void* data, wl_data_offer* offer, const char* type) {
    of(data).offerHasType(offer, type);
}

// Drag and drop's events: a later version's, never sent at the version bound.
void offerActions(void* /*data*/, wl_data_offer* /*offer*/, std::uint32_t /*actions*/) {}

const wl_data_offer_listener kOfferListener{offerType, offerActions, offerActions};

void dataOffer(void* data, wl_data_device* /*device*/, wl_data_offer* offer) {
    of(data).offerStarts(offer);
}

void enter(void* data, wl_data_device* /*device*/, std::uint32_t /*serial*/,
           wl_surface* /*surface*/, wl_fixed_t /*x*/, wl_fixed_t /*y*/, wl_data_offer* offer) {
    of(data).dragEnters(offer);
}

void leave(void* data, wl_data_device* /*device*/) {
    of(data).dragEnds();
}

void motion(void* /*data*/, wl_data_device* /*device*/, std::uint32_t /*time*/, wl_fixed_t /*x*/,
            wl_fixed_t /*y*/) {}

void drop(void* data, wl_data_device* /*device*/) {
    of(data).dragEnds();
}

void selection(void* data, wl_data_device* /*device*/, wl_data_offer* offer) {
    of(data).selectionIs(offer);
}

const wl_data_device_listener kDeviceListener{dataOffer, enter, leave, motion, drop, selection};

} // namespace

WaylandSelection::WaylandSelection(wl_display* display)
    : display_(display) {
    if (display_ == nullptr) {
        return;
    }
    queue_ = wl_display_create_queue(display_);
    // The registry, and so every object made from it, sends its events to our queue.
    auto* wrapped = static_cast<wl_display*>(wl_proxy_create_wrapper(display_));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapped), queue_);
    registry_ = wl_display_get_registry(wrapped);
    wl_proxy_wrapper_destroy(wrapped);
    wl_registry_add_listener(registry_, &kSelectionRegistryListener, this);
    wl_display_roundtrip_queue(display_, queue_);
    if (seat_ == nullptr || manager_ == nullptr) {
        qCDebug(lcSkrimo, "clipboard: the compositor offers no clipboard to read");
        return;
    }
    device_ = wl_data_device_manager_get_data_device(manager_, seat_);
    wl_data_device_add_listener(device_, &kDeviceListener, this);
}

WaylandSelection::~WaylandSelection() {
    forget(selection_);
    forget(drag_);
    for (auto& [offer, types] : offers_) {
        wl_data_offer_destroy(offer);
    }
    // Version 1 of these has no request to end them: only our side goes.
    if (device_ != nullptr) {
        wl_data_device_destroy(device_);
    }
    if (manager_ != nullptr) {
        wl_data_device_manager_destroy(manager_);
    }
    if (seat_ != nullptr) {
        wl_seat_destroy(seat_);
    }
    if (registry_ != nullptr) {
        wl_registry_destroy(registry_);
    }
    if (queue_ != nullptr) {
        wl_event_queue_destroy(queue_);
    }
}

QList<QByteArray> WaylandSelection::types() {
    catchUp();
    const auto found = offers_.find(selection_);
    return found != offers_.end() ? found->second : QList<QByteArray>{};
}

Descriptor WaylandSelection::receive(const QByteArray& type) {
    if (selection_ == nullptr) {
        return {};
    }
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        qCDebug(lcSkrimo, "clipboard: no pipe to read it (%s)", std::strerror(errno));
        return {};
    }
    Descriptor readEnd(ends[0]);
    // The request holds a copy of the write end; ours closes at once, so that the owner's is
    // the last and its closing ends the data.
    wl_data_offer_receive(selection_, type.constData(), ends[1]);
    close(ends[1]);
    wl_display_flush(display_);
    return readEnd;
}

void WaylandSelection::globalAnnounced(std::uint32_t name, const char* interface,
                                       std::uint32_t /*version*/) {
    // Version 1 of both: the clipboard is all they are needed for.
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && seat_ == nullptr) {
        seat_ = static_cast<wl_seat*>(wl_registry_bind(registry_, name, &wl_seat_interface, 1));
    } else if (std::strcmp(interface, wl_data_device_manager_interface.name) == 0 &&
               manager_ == nullptr) {
        manager_ = static_cast<wl_data_device_manager*>(
            wl_registry_bind(registry_, name, &wl_data_device_manager_interface, 1));
    }
}

void WaylandSelection::offerStarts(wl_data_offer* offer) {
    offers_.try_emplace(offer);
    wl_data_offer_add_listener(offer, &kOfferListener, this);
}

void WaylandSelection::offerHasType(wl_data_offer* offer, const char* type) {
    offers_[offer].append(QByteArray(type));
}

void WaylandSelection::selectionIs(wl_data_offer* offer) {
    if (offer != selection_) {
        forget(selection_);
        selection_ = offer;
    }
}

void WaylandSelection::dragEnters(wl_data_offer* offer) {
    forget(drag_);
    drag_ = offer;
}

void WaylandSelection::dragEnds() {
    forget(drag_);
}

void WaylandSelection::catchUp() {
    if (device_ == nullptr) {
        return;
    }
    // The compositor has answered once it has sent every event it had for us before.
    if (wl_display_roundtrip_queue(display_, queue_) < 0) {
        qCWarning(lcSkrimo, "the connection to the compositor failed");
    }
}

void WaylandSelection::forget(wl_data_offer*& offer) {
    if (offer == nullptr) {
        return;
    }
    offers_.erase(offer);
    wl_data_offer_destroy(offer);
    offer = nullptr;
}

} // namespace host
