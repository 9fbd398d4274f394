// Takes the CLIPBOARD selection of $DISPLAY and never sends what it holds, as a hung program
// would. With --lists-targets it answers the request for its formats (TARGETS: a PNG picture)
// and then never sends the picture, as the clipboard bridges of virtual machines and remote
// desktops do. Touches the file named by its last argument once it owns the selection.
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
    if (reply == nullptr) {
        std::exit(1);
    }
    const xcb_atom_t a = reply->atom;
    std::free(reply);
    return a;
}

// Answers a request for TARGETS with the list; every other request stays unanswered.
void answerTargets(xcb_connection_t* c, const xcb_selection_request_event_t& request,
                   xcb_atom_t targets, xcb_atom_t png) {
    if (request.target != targets) {
        return;
    }
    const xcb_atom_t offered[] = {targets, png};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, request.property,
                        XCB_ATOM_ATOM, 32, 2, offered);
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request.time;
    notify.requestor = request.requestor;
    notify.selection = request.selection;
    notify.target = request.target;
    notify.property = request.property;
    xcb_send_event(c, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&notify));
    xcb_flush(c);
}

} // namespace

int main(int argc, char* argv[]) {
    const bool listsTargets = argc == 3 && std::strcmp(argv[1], "--lists-targets") == 0;
    if (argc != 2 && !listsTargets) {
        std::fprintf(stderr, "usage: silent_clipboard_owner [--lists-targets] READY_FILE\n");
        return 2;
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c) != 0) {
        std::fprintf(stderr, "silent_clipboard_owner: no display\n");
        return 1;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t targets = atom(c, "TARGETS");
    const xcb_atom_t png = atom(c, "image/png");
    xcb_set_selection_owner(c, window, atom(c, "CLIPBOARD"), XCB_CURRENT_TIME);
    xcb_flush(c);
    if (std::FILE* ready = std::fopen(argv[argc - 1], "w")) {
        std::fclose(ready);
    }
    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
        if (listsTargets && (event->response_type & 0x7F) == XCB_SELECTION_REQUEST) {
            answerTargets(c, *reinterpret_cast<xcb_selection_request_event_t*>(event), targets,
                          png);
        }
        std::free(event);
    }
    return 0;
}
