/*
 * Asks the X server about its windows over one xcb connection, which the constructor opens and the
 * destructor closes. Queries send a request and block for its reply, so answers come fresh from
 * the server and nothing but the connection and the root window's id is kept. A window may vanish
 * between two calls; its reply is then null, and the helpers turn that into an empty, zero or
 * absent result instead of an error. Searches walk the tree through children(), and property reads
 * go through textProperty() and property32(). Requests that have no reply need an explicit flush.
 */
#include "tests/e2e/support/x_windows.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace e2e {

namespace {

// xcb allocates replies with malloc and leaves them to the caller, so they must go to free, not
// delete.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeReply>;

constexpr std::uint32_t kPropertyLength = 1u << 16; // in 32-bit units; plenty for names

} // namespace

// The destructor does not run when a constructor throws, and xcb_connect returns an object even on
// failure, so the error path disconnects by itself. The display name selects the screen: ":5.1"
// gives screenNumber 1, and the iterator steps once before the root is read.
XWindows::XWindows(const std::string& display) {
    int screenNumber = 0;
    connection_ = xcb_connect(display.c_str(), &screenNumber);
    if (xcb_connection_has_error(connection_) != 0) {
        xcb_disconnect(connection_);
        throw std::runtime_error("cannot connect to X display " + display);
    }
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    for (int i = 0; i < screenNumber; ++i) {
        xcb_screen_next(&screens);
    }
    root_ = screens.data->root;
}

XWindows::~XWindows() {
    xcb_disconnect(connection_);
}

// The 0 passed for only_if_exists makes the server create an unknown name, so a null reply means
// the request itself failed.
std::uint32_t XWindows::atom(const std::string& name) {
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection_,
        xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(name.size()), name.c_str()),
        nullptr));
    return reply ? reply->atom : static_cast<std::uint32_t>(XCB_ATOM_NONE);
}

// If the property exists with another type, the server sends its format but no bytes, so the
// result is an empty string. The text is copied out before the reply is freed.
std::string XWindows::textProperty(WindowId window, const std::string& name,
                                   const std::string& type) {
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection_,
        xcb_get_property(connection_, 0, window, atom(name), atom(type), 0, kPropertyLength),
        nullptr));
    if (!reply || reply->format != 8) {
        return {};
    }
    return {static_cast<const char*>(xcb_get_property_value(reply.get())),
            static_cast<std::size_t>(xcb_get_property_value_length(reply.get()))};
}

std::vector<std::uint32_t> XWindows::property32(WindowId window, const std::string& name) {
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection_,
                               xcb_get_property(connection_, 0, window, atom(name),
                                                XCB_GET_PROPERTY_TYPE_ANY, 0, kPropertyLength),
                               nullptr));
    if (!reply || reply->format != 32) {
        return {};
    }
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    // The length is in bytes: 12 bytes give three values.
    return {values, values + xcb_get_property_value_length(reply.get()) / 4};
}

std::vector<std::string> XWindows::atomNames(const std::vector<std::uint32_t>& atoms) {
    std::vector<std::string> names;
    for (std::uint32_t a : atoms) {
        Reply<xcb_get_atom_name_reply_t> reply(
            xcb_get_atom_name_reply(connection_, xcb_get_atom_name(connection_, a), nullptr));
        if (reply) {
            names.emplace_back(xcb_get_atom_name_name(reply.get()),
                               xcb_get_atom_name_name_length(reply.get()));
        }
    }
    return names;
}

std::vector<std::string> XWindows::types(WindowId window) {
    return atomNames(property32(window, "_NET_WM_WINDOW_TYPE"));
}

std::string XWindows::title(WindowId window) {
    std::string name = textProperty(window, "_NET_WM_NAME", "UTF8_STRING");
    // An empty _NET_WM_NAME counts as absent. A WM_NAME stored with a type other than STRING also
    // reads as empty.
    return name.empty() ? textProperty(window, "WM_NAME", "STRING") : name;
}

bool XWindows::mapped(WindowId window) {
    Reply<xcb_get_window_attributes_reply_t> reply(xcb_get_window_attributes_reply(
        connection_, xcb_get_window_attributes(connection_, window), nullptr));
    // Viewable means that the window and all its ancestors are mapped; a mapped window inside an
    // unmapped frame gives false.
    return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

long long XWindows::pid(WindowId window) {
    const std::vector<std::uint32_t> values = property32(window, "_NET_WM_PID");
    return values.empty() ? 0 : values.front();
}

std::vector<WindowId> XWindows::children(WindowId window) {
    Reply<xcb_query_tree_reply_t> reply(
        xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr));
    if (!reply) {
        return {};
    }
    const xcb_window_t* list = xcb_query_tree_children(reply.get());
    return {list, list + xcb_query_tree_children_length(reply.get())};
}

std::optional<WindowId> XWindows::parent(WindowId window) {
    Reply<xcb_query_tree_reply_t> reply(
        xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr));
    if (!reply) {
        return std::nullopt;
    }
    return reply->parent;
}

// Walks the tree with an explicit stack, so results do not follow stacking order. A window that
// matches is not searched further, which keeps its own children out of the result.
std::vector<WindowId> XWindows::find(const std::function<bool(WindowId)>& wanted, bool mappedOnly) {
    std::vector<WindowId> found;
    std::vector<std::pair<WindowId, int>> pending{{root_, 0}};
    while (!pending.empty()) {
        const auto [window, depth] = pending.back();
        pending.pop_back();
        for (WindowId child : children(window)) {
            // The whole subtree can be skipped, since nothing below an unmapped window is
            // viewable.
            if (mappedOnly && !mapped(child)) {
                continue;
            }
            if (wanted(child)) {
                found.push_back(child);
            } else if (depth < 3) {
                pending.emplace_back(child, depth + 1);
            }
        }
    }
    return found;
}

std::vector<WindowId> XWindows::findMapped(const std::string& wanted) {
    return find([&](WindowId w) { return title(w) == wanted; }, true);
}

// Pass a real process id: pid() gives 0 for windows that declare none, so 0 would match those.
std::vector<WindowId> XWindows::findOfProcess(long long owner) {
    return find([&](WindowId w) { return pid(w) == owner; }, false);
}

std::optional<Rect> XWindows::geometry(WindowId window) {
    Reply<xcb_get_geometry_reply_t> size(
        xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr));
    if (!size) {
        return std::nullopt;
    }
    // xcb_get_geometry places a window relative to its parent, which may be a frame, so the
    // window's own origin (0, 0) is translated to root coordinates instead. The window can vanish
    // between the two requests, hence the second check.
    Reply<xcb_translate_coordinates_reply_t> place(xcb_translate_coordinates_reply(
        connection_, xcb_translate_coordinates(connection_, window, root_, 0, 0), nullptr));
    if (!place) {
        return std::nullopt;
    }
    return Rect{place->dst_x, place->dst_y, size->width, size->height};
}

// Climbs until the parent is the root: for root > frame > client, the client gives the frame. The
// root has no parent and returns itself, as does a window that no longer exists.
WindowId XWindows::topLevel(WindowId window) {
    WindowId current = window;
    for (auto up = parent(current); up && *up != root_ && *up != XCB_WINDOW_NONE;
         up = parent(current)) {
        current = *up;
    }
    return current;
}

std::vector<WindowId> XWindows::stacking() {
    return children(root_);
}

std::optional<WindowId> XWindows::activeWindow() {
    if (windowManagerRunning()) {
        const std::vector<std::uint32_t> active = property32(root_, "_NET_ACTIVE_WINDOW");
        if (active.empty() || active.front() == XCB_WINDOW_NONE) {
            return std::nullopt;
        }
        return active.front();
    }
    Reply<xcb_get_input_focus_reply_t> focus(
        xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    // Focus values 0 (none) and 1 (pointer root) are not window ids.
    if (!focus || focus->focus <= XCB_INPUT_FOCUS_POINTER_ROOT) {
        return std::nullopt;
    }
    return focus->focus;
}

bool XWindows::windowManagerRunning() {
    const std::vector<std::uint32_t> check = property32(root_, "_NET_SUPPORTING_WM_CHECK");
    // The root property can outlive a window manager that died, so the window it names must still
    // exist and carry the property too.
    return !check.empty() && !property32(check.front(), "_NET_SUPPORTING_WM_CHECK").empty();
}

bool XWindows::windowManagerFrames(Ms timeout) {
    const xcb_window_t probe = xcb_generate_id(connection_);
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, probe, root_, 0, 0, 8, 8, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    const auto framed = [&] {
        const auto up = parent(probe);
        return up && *up != root_;
    };
    // While openbox starts up it may let a map request pass unframed or drop it: map again
    // until it answers.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    bool answered = false;
    while (!answered && std::chrono::steady_clock::now() < deadline) {
        // Mapping an already mapped window does nothing, so it is unmapped first to make each pass
        // a new map request. A pass waits up to 300 ms, so the call can overrun the timeout by
        // about that much.
        xcb_unmap_window(connection_, probe);
        xcb_map_window(connection_, probe);
        xcb_flush(connection_);
        answered = waitUntil(framed, 300ms);
    }
    xcb_destroy_window(connection_, probe);
    xcb_flush(connection_);
    return answered;
}

void XWindows::requestClose(WindowId window) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    std::uint32_t mask = XCB_EVENT_MASK_NO_EVENT;
    WindowId target = window;
    if (windowManagerRunning()) {
        message.window = window;
        message.type = atom("_NET_CLOSE_WINDOW");
        message.data.data32[0] = XCB_CURRENT_TIME;
        message.data.data32[1] = 2; // the request comes from a pager, as a user's would
        target = root_;
        // Window managers listen on the root with these masks. In the other branch the empty mask
        // delivers the event to the client that created the window.
        mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    } else {
        message.window = window;
        message.type = atom("WM_PROTOCOLS");
        message.data.data32[0] = atom("WM_DELETE_WINDOW");
        message.data.data32[1] = XCB_CURRENT_TIME;
    }
    // xcb_send_event reads exactly 32 bytes, the size of every core X event.
    char event[32];
    std::memcpy(event, &message, sizeof event);
    xcb_send_event(connection_, 0, target, mask, event);
    xcb_flush(connection_);
}

} // namespace e2e
