/*
 * Asks an X server about other programs' windows, clipboard and input, and times how fast windows
 * come and go. Nearly all questions are one request followed by a blocking wait for its reply, and
 * a missing reply becomes a neutral value such as 0, an empty string or false. Window searches
 * walk the tree from the root and combine these small questions. XProbe's constructor must run
 * first, since it interns the atoms and finds the XTEST opcode that later calls use. MapWatch
 * keeps a second connection for map events and borrows an XProbe to identify the window behind
 * each one.
 */
#include "bench/x_probe.h"

#include "host/x11/x11_key_hold.h"

#include <xcb/shm.h>
#include <xcb/xcbext.h>

#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/uio.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <thread>

namespace probe {

namespace {

// xcb hands out replies allocated with malloc, so they are released with free, not delete. An
// empty pointer means that the request failed.
template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;
template <typename T> Reply<T> reply(T* p) {
    return Reply<T>(p, &std::free);
}

// XTEST's FakeInput, sent by hand: the extension's own xcb library is not among the build's
// dependencies, and this is its one request that the benchmarks need.
xcb_extension_t xtestExtension = {"XTEST", 0};
// The layout is the wire format: 4 + 4 + 8 + 8 + 4 + 8 = 36 bytes, with no padding from the
// compiler. xcb_send_request fills in major, minor and length itself, so callers leave them zero.
struct FakeInputRequest {
    std::uint8_t major, minor;
    std::uint16_t length;
    std::uint8_t type, detail, pad0[2];
    std::uint32_t time, root;
    std::uint8_t pad1[8];
    std::int16_t x, y;
    std::uint8_t pad2[7], device;
};
static_assert(sizeof(FakeInputRequest) == 36);

} // namespace

// Takes its own copy, because sorting would otherwise reorder the caller's samples. An even count
// averages the middle pair: {4, 1, 3, 2} sorts to 1, 2, 3, 4 and gives (2 + 3) / 2 = 2.5.
double median(std::vector<double> v) {
    if (v.empty()) {
        return 0;
    }
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

Quartiles quartiles(std::vector<double> v) {
    // One value has no halves to take medians of, so all three figures are that value, or 0 when
    // there is none.
    if (v.size() < 2) {
        const double only = median(v);
        return {only, only, only};
    }
    std::sort(v.begin(), v.end());
    // The middle value of an odd count belongs to neither half.
    const auto half = static_cast<std::ptrdiff_t>(v.size() / 2);
    // For {1, 2, 3, 4, 5} half is 2: the lower figure is the median of {1, 2} = 1.5, the middle is
    // 3, and the upper is the median of {4, 5} = 4.5.
    return {median({v.begin(), v.begin() + half}), median(v), median({v.end() - half, v.end()})};
}

XProbe::XProbe()
    : c_(xcb_connect(nullptr, nullptr)) {
    if (xcb_connection_has_error(c_) != 0) {
        throw std::runtime_error("no X display");
    }
    screen_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
    // An input-only window that is never mapped. It exists to own the clipboard and to receive the
    // answers to clipboard questions, both of which X ties to a window.
    own_ = xcb_generate_id(c_);
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, own_, screen_->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    // This reply belongs to xcb's cache for the connection, so unlike the others it must not be
    // freed.
    const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(c_, &xtestExtension);
    if (xtest != nullptr && xtest->present) {
        // The opcode stays 0 when the extension is absent, and fakeInput tests for that before it
        // sends.
        xtestOpcode_ = xtest->major_opcode;
    }
    clipboard_ = atom("CLIPBOARD");
    targets_ = atom("TARGETS");
    pidAtom_ = atom("_NET_WM_PID");
    netName_ = atom("_NET_WM_NAME");
    utf8_ = atom("UTF8_STRING");
    probeProperty_ = atom("BENCH_PROBE");
    png_ = atom("image/png");
}

XProbe::~XProbe() {
    xcb_disconnect(c_);
}

xcb_atom_t XProbe::atom(const char* name) {
    // The 0 after the connection has the server create the atom if nobody has used the name yet,
    // so NONE comes back only when the request fails.
    auto r = reply(xcb_intern_atom_reply(
        c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
    return r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
}

long XProbe::pidOf(xcb_window_t window) {
    // The length is counted in 32-bit units, so 1 asks for just the four bytes of one process
    // number. A window without the property gives an empty value, and so 0.
    auto r = reply(xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, window, pidAtom_, XCB_ATOM_CARDINAL, 0, 1), nullptr));
    if (!r || xcb_get_property_value_length(r.get()) < 4) {
        return 0;
    }
    return *static_cast<const std::uint32_t*>(xcb_get_property_value(r.get()));
}

std::string XProbe::nameOf(xcb_window_t window) {
    // 256 units of 32 bits are at most 1024 bytes, and a longer name is cut there. The value
    // carries no terminating zero, which is why the string is built from its length.
    auto r = reply(xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, window, netName_, utf8_, 0, 256), nullptr));
    if (!r) {
        return {};
    }
    return {static_cast<const char*>(xcb_get_property_value(r.get())),
            static_cast<std::size_t>(xcb_get_property_value_length(r.get()))};
}

int XProbe::widthOf(xcb_window_t window) {
    auto r = reply(xcb_get_geometry_reply(c_, xcb_get_geometry(c_, window), nullptr));
    return r ? r->width : 0;
}

std::vector<std::uint8_t> XProbe::screenPixels(int x, int y, int width, int height) {
    auto image = reply(xcb_get_image_reply(
        c_,
        xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, screen_->root, static_cast<std::int16_t>(x),
                      static_cast<std::int16_t>(y), static_cast<std::uint16_t>(width),
                      static_cast<std::uint16_t>(height), ~0u),
        nullptr));
    if (!image) {
        return {};
    }
    const std::uint8_t* data = xcb_get_image_data(image.get());
    return {data, data + xcb_get_image_data_length(image.get())};
}

std::pair<int, int> XProbe::sizeOf(xcb_window_t window) {
    auto r = reply(xcb_get_geometry_reply(c_, xcb_get_geometry(c_, window), nullptr));
    return r ? std::pair<int, int>(r->width, r->height) : std::pair<int, int>(0, 0);
}

// Climbs from parent to parent until the next one up is the root, for at most eight steps. When a
// query fails, the last window reached is the answer.
xcb_window_t XProbe::frameOf(xcb_window_t window) {
    for (int depth = 0; depth < 8; ++depth) {
        auto tree = reply(xcb_query_tree_reply(c_, xcb_query_tree(c_, window), nullptr));
        if (!tree || tree->parent == screen_->root || tree->parent == XCB_WINDOW_NONE) {
            break;
        }
        window = tree->parent;
    }
    return window;
}

double XProbe::bareLeaveAndReadMs(int windowWidth, int windowHeight) {
    // Sized for 4 bytes per pixel: a 1920 by 1080 screen needs 8,294,400 bytes.
    const std::size_t bytes = std::size_t(width()) * std::size_t(height()) * 4;
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0) {
        throw std::runtime_error("no shared memory for the bare read");
    }
    void* data = shmat(id, nullptr, 0);
    // Marked for removal as soon as it is attached: the kernel frees it after the last detach,
    // even if the process ends early. Linux still lets the server attach by id while the mark is
    // set.
    shmctl(id, IPC_RMID, nullptr);
    if (data == reinterpret_cast<void*>(-1)) {
        throw std::runtime_error("no shared memory for the bare read");
    }
    std::memset(data, 0, bytes);
    const std::uint32_t segment = xcb_generate_id(c_);
    // The last 0 means not read-only: the server has to write the pixels into the segment.
    xcb_shm_attach(c_, segment, static_cast<std::uint32_t>(id), 0);
    const auto readScreen = [&] {
        // Waiting for the reply is what makes this a measurement, as it comes once the pixels are
        // in the segment. The reply itself is freed at once.
        reply(xcb_shm_get_image_reply(c_,
                                      xcb_shm_get_image(c_, screen_->root, 0, 0,
                                                        static_cast<std::uint16_t>(width()),
                                                        static_cast<std::uint16_t>(height()), ~0u,
                                                        XCB_IMAGE_FORMAT_Z_PIXMAP, segment, 0),
                                      nullptr));
    };
    readScreen(); // both this process and the server have touched the pages

    const xcb_window_t window = xcb_generate_id(c_);
    const std::uint32_t background = screen_->white_pixel;
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, window, screen_->root, 0, 0,
                      static_cast<std::uint16_t>(windowWidth),
                      static_cast<std::uint16_t>(windowHeight), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen_->root_visual, XCB_CW_BACK_PIXEL, &background);
    xcb_map_window(c_, window);
    xcb_flush(c_);
    const Clock::time_point asked = Clock::now();
    while (!viewable(window)) {
        if (msSince(asked) > 5000) {
            throw std::runtime_error("the bare window was not mapped");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // framed and painted by then
    // The frame has to be found before the window is withdrawn, since a window manager may then
    // move the window back to the root and the climb would no longer reach the frame.
    const xcb_window_t frame = frameOf(window);

    const Clock::time_point start = Clock::now();
    xcb_unmap_window(c_, window);
    // Withdrawn as a program withdraws it: the window manager hears of it from the root too.
    xcb_unmap_notify_event_t withdrawn{};
    withdrawn.response_type = XCB_UNMAP_NOTIFY;
    withdrawn.event = screen_->root;
    withdrawn.window = window;
    xcb_send_event(c_, 0, screen_->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&withdrawn));
    xcb_flush(c_);
    // A frame that was destroyed gives no reply and counts as not viewable, which ends the wait
    // too. After 5 seconds the wait is given up and the read still follows, so the result is then
    // at least 5000 ms.
    while (viewable(frame) && msSince(start) < 5000) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    readScreen();
    const double ms = msSince(start);

    xcb_destroy_window(c_, window);
    xcb_shm_detach(c_, segment);
    // A round trip that makes sure the server has handled the detach before this process lets go
    // of the memory.
    std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    shmdt(data);
    return ms;
}

bool XProbe::viewable(xcb_window_t window) {
    auto r =
        reply(xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, window), nullptr));
    // Viewable means that the window and all its ancestors are mapped, so a client inside a hidden
    // frame does not count.
    return r && r->map_state == XCB_MAP_STATE_VIEWABLE;
}

xcb_window_t XProbe::viewableWindowOf(long pid, const std::string& name, bool screenWide) {
    // The root's children are frames or windows of their own; a client stands at most two
    // levels below its frame.
    std::vector<xcb_window_t> level{screen_->root};
    // Searches level by level: the root's children first, then two levels below them. A window
    // that is not viewable is skipped with everything under it, as nothing inside it can be
    // viewable.
    for (int depth = 0; depth < 3 && !level.empty(); ++depth) {
        std::vector<xcb_window_t> next;
        for (xcb_window_t parent : level) {
            auto tree = reply(xcb_query_tree_reply(c_, xcb_query_tree(c_, parent), nullptr));
            if (!tree) {
                continue;
            }
            const xcb_window_t* children = xcb_query_tree_children(tree.get());
            for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
                if (!viewable(children[i])) {
                    continue;
                }
                // The process is compared first, so the further requests for name and width go out
                // only for windows of the right process.
                if (pidOf(children[i]) == pid &&
                    (name.empty() || nameOf(children[i]).find(name) != std::string::npos) &&
                    (!screenWide || widthOf(children[i]) >= width())) {
                    return children[i];
                }
                next.push_back(children[i]);
            }
        }
        level = std::move(next);
    }
    return XCB_WINDOW_NONE;
}

void XProbe::fakeInput(std::uint8_t type, std::uint8_t detail, int x, int y) {
    if (xtestOpcode_ == 0) {
        throw std::runtime_error("the X server offers no XTEST");
    }
    FakeInputRequest request{};
    request.type = type;
    request.detail = detail;
    request.root = screen_->root;
    request.x = static_cast<std::int16_t>(x);
    request.y = static_cast<std::int16_t>(y);
    // One block of data, the extension, its request number 2 (FakeInput), and 1 for a request that
    // has no reply.
    static const xcb_protocol_request_t kind = {1, &xtestExtension, 2, 1};
    // xcb_send_request uses the two entries before the pointer it is given for itself, so the
    // request sits in parts[2] and the first two are left free.
    iovec parts[4];
    parts[2].iov_base = &request;
    parts[2].iov_len = sizeof request;
    parts[3].iov_base = nullptr;
    parts[3].iov_len = 0;
    xcb_send_request(c_, 0, parts + 2, &kind);
    xcb_flush(c_);
}

void XProbe::focus(xcb_window_t window) {
    // If the window later goes away, the focus reverts to the pointer's root. There is no reply to
    // wait for, so the flush is what gets the request to the server.
    xcb_set_input_focus(c_, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    xcb_flush(c_);
}

void XProbe::movePointer(int x, int y) {
    // For motion a detail of 0 means that x and y are absolute positions on the root, not a
    // distance to move.
    fakeInput(XCB_MOTION_NOTIFY, 0, x, y);
}

void XProbe::button(int number, bool press) {
    fakeInput(press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, static_cast<std::uint8_t>(number), 0,
              0);
}

void XProbe::tapKey(std::uint32_t keysym) {
    const std::vector<xcb_keycode_t> codes = host::keycodesOf(c_, keysym);
    if (codes.empty()) {
        throw std::runtime_error("no key for the keysym");
    }
    // Press and release use the first keycode found, and no modifier is held down with it.
    fakeInput(XCB_KEY_PRESS, codes.front(), 0, 0);
    fakeInput(XCB_KEY_RELEASE, codes.front(), 0, 0);
}

void XProbe::takeClipboard() {
    xcb_set_selection_owner(c_, own_, clipboard_, XCB_CURRENT_TIME);
    xcb_flush(c_);
}

// We own nothing worth giving: every request is refused at once.
void XProbe::refuse(const xcb_selection_request_event_t& asked) {
    xcb_selection_notify_event_t no{};
    no.response_type = XCB_SELECTION_NOTIFY;
    no.time = asked.time;
    no.requestor = asked.requestor;
    no.selection = asked.selection;
    no.target = asked.target;
    // A property of NONE is how the selection protocol says no. The other fields repeat the
    // request so that the asker can match the answer to it.
    no.property = XCB_ATOM_NONE;
    xcb_send_event(c_, 0, asked.requestor, 0, reinterpret_cast<const char*>(&no));
    xcb_flush(c_);
}

bool XProbe::clipboardOffersPicture(std::chrono::milliseconds bound) {
    // Requests that came while the probe held the clipboard are refused as promptly as a program
    // idle in its event loop would: an owner that never answers holds the asker up.
    while (xcb_generic_event_t* event = xcb_poll_for_event(c_)) {
        // The top bit marks events sent by another client. A SelectionNotify, type 31, arrives
        // that way as 159, and the mask brings it back to 31.
        if ((event->response_type & 0x7F) == XCB_SELECTION_REQUEST) {
            refuse(*reinterpret_cast<xcb_selection_request_event_t*>(event));
        }
        std::free(event);
    }
    auto owner =
        reply(xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, clipboard_), nullptr));
    // With no owner, or with the probe itself as owner, there is nobody to ask, and waiting would
    // only use up the bound.
    if (!owner || owner->owner == XCB_WINDOW_NONE || owner->owner == own_) {
        return false;
    }
    // Asks the owner to write its list of formats into a property on the probe's own window, then
    // to announce it with a SelectionNotify.
    xcb_convert_selection(c_, own_, clipboard_, targets_, probeProperty_, XCB_CURRENT_TIME);
    xcb_flush(c_);
    const Clock::time_point deadline = Clock::now() + bound;
    bool answered = false;
    while (!answered && Clock::now() < deadline) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(c_)) {
            const int type = event->response_type & 0x7F;
            if (type == XCB_SELECTION_NOTIFY) {
                // Our property's name in the notice means that the list was written, while any
                // other value ends the question as a no.
                answered = reinterpret_cast<xcb_selection_notify_event_t*>(event)->property ==
                           probeProperty_;
                std::free(event);
                if (!answered) {
                    return false; // refused
                }
                break;
            }
            // Other programs' requests are still refused while waiting, so that they are not held
            // up by this question.
            if (type == XCB_SELECTION_REQUEST) {
                refuse(*reinterpret_cast<xcb_selection_request_event_t*>(event));
            }
            std::free(event);
        }
        if (!answered) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    if (!answered) {
        return false;
    }
    // The 1 has the server delete the property once it is read to its end, so an old list is not
    // left for the next question.
    auto list = reply(xcb_get_property_reply(
        c_, xcb_get_property(c_, 1, own_, probeProperty_, XCB_ATOM_ATOM, 0, 1024), nullptr));
    if (!list) {
        return false;
    }
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(list.get()));
    // Atoms take 4 bytes each, so 40 bytes are 10 formats. An empty list finds nothing and gives
    // false.
    const int n = xcb_get_property_value_length(list.get()) / 4;
    return std::find(atoms, atoms + n, png_) != atoms + n;
}

MapWatch::MapWatch()
    : c_(xcb_connect(nullptr, nullptr)) {
    if (xcb_connection_has_error(c_) != 0) {
        throw std::runtime_error("no X display");
    }
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // The checked form waits for the server, so the event mask is in force when the constructor
    // returns and later maps are not missed.
    std::free(xcb_request_check(
        c_, xcb_change_window_attributes_checked(c_, root_, XCB_CW_EVENT_MASK, &mask)));
}

MapWatch::~MapWatch() {
    xcb_disconnect(c_);
}

void MapWatch::forget() {
    // Whatever the server sent before this round trip's answer is in the queue after it.
    std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    while (xcb_generic_event_t* event = xcb_poll_for_event(c_)) {
        std::free(event);
    }
}

std::optional<Clock::time_point> MapWatch::waitForWindowOf(XProbe& x, long pid,
                                                           std::chrono::milliseconds bound) {
    const Clock::time_point start = Clock::now();
    // A window that maps between this check and the loop is not lost: its event waits in the
    // queue, because events were selected in the constructor.
    if (x.viewableWindowOf(pid) != XCB_WINDOW_NONE) {
        return Clock::now();
    }
    pollfd readable{xcb_get_file_descriptor(c_), POLLIN, 0};
    while (Clock::now() - start < bound) {
        std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(xcb_poll_for_event(c_),
                                                                         &std::free);
        if (!event) {
            // No event can also mean a broken connection. Without this test the loop would keep
            // polling a dead socket until the bound ran out.
            if (xcb_connection_has_error(c_) != 0) {
                return std::nullopt;
            }
            // Returns as soon as data arrives, so the 10 ms do not delay an event. They only limit
            // how long the loop goes without looking at the bound.
            poll(&readable, 1, 10);
            continue;
        }
        // Taken before the window search, whose round trips would otherwise be counted into the
        // moment reported.
        const Clock::time_point heard = Clock::now();
        const bool mappedAtRoot =
            (event->response_type & 0x7F) == XCB_MAP_NOTIFY &&
            reinterpret_cast<const xcb_map_notify_event_t*>(event.get())->event == root_;
        // The event may be for another program's window or for a frame, so the tree is searched
        // for the process afresh after each map at the root.
        if (mappedAtRoot && x.viewableWindowOf(pid) != XCB_WINDOW_NONE) {
            return heard;
        }
    }
    return std::nullopt;
}

} // namespace probe
