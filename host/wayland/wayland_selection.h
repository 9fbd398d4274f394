#pragma once

#include "host/runtime/descriptor.h"

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <map>

struct wl_data_device;
struct wl_data_device_manager;
struct wl_data_offer;
struct wl_display;
struct wl_event_queue;
struct wl_registry;
struct wl_seat;

namespace host {

// The desktop's clipboard as the compositor announces it to the program that has the keyboard,
// followed on a data device and an event queue of our own beside Qt's: Qt shows neither its
// own device nor its offer, and reads an offer only on the program's own thread, waiting for
// the owner there. Lives on the thread that made it (the program's own).
class WaylandSelection {
public:
    // Nothing is followed, and nothing offered, where `display` is null or the compositor has
    // no clipboard.
    explicit WaylandSelection(wl_display* display);
    ~WaylandSelection();
    WaylandSelection(const WaylandSelection&) = delete;
    WaylandSelection& operator=(const WaylandSelection&) = delete;

    // The types that the clipboard's owner offers now; none for an empty clipboard.
    QList<QByteArray> types();
    // Asks the owner to send its data of `type` (one of the types that types() gave) and returns
    // the pipe's end that it comes out of (the owner closes its end once it has sent it all); -1
    // when the clipboard is empty.
    Descriptor receive(const QByteArray& type);

    // The compositor's events, as libwayland's listeners hand them on.
    void globalAnnounced(std::uint32_t name, const char* interface, std::uint32_t version);
    void offerStarts(wl_data_offer* offer);
    void offerHasType(wl_data_offer* offer, const char* type);
    void selectionIs(wl_data_offer* offer);
    void dragEnters(wl_data_offer* offer);
    void dragEnds();

private:
    // Brings what the compositor sent until now.
    void catchUp();
    void forget(wl_data_offer*& offer);

    wl_display* display_ = nullptr;
    wl_event_queue* queue_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_seat* seat_ = nullptr;
    wl_data_device_manager* manager_ = nullptr;
    wl_data_device* device_ = nullptr;
    // Each offer announced and not yet destroyed, with the types it lists.
    std::map<wl_data_offer*, QList<QByteArray>> offers_;
    wl_data_offer* selection_ = nullptr;
    // A drag over a window of ours brings an offer of its own, which is no clipboard.
    wl_data_offer* drag_ = nullptr;
};

} // namespace host
