#include "host/x11/x11_clipboard.h"

#include "host/runtime/log.h"

#include <QClipboard>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QThread>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace host {

namespace {

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// Polls for the answer to a ConvertSelection until the deadline.
bool waitForSelectionNotify(xcb_connection_t* c, QDeadlineTimer deadline) {
    while (!deadline.hasExpired()) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            const bool answer = (event->response_type & 0x7F) == XCB_SELECTION_NOTIFY;
            std::free(event);
            if (answer) {
                return true;
            }
        }
        if (xcb_connection_has_error(c) != 0) {
            return false;
        }
        QThread::msleep(2);
    }
    return false;
}

} // namespace

bool clipboardOwnerAnswers(std::chrono::milliseconds bound) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(c,
                                                                                  &xcb_disconnect);
    if (xcb_connection_has_error(c) != 0) {
        return false;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t requestor = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, requestor, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_convert_selection(c, requestor, atom(c, "CLIPBOARD"), atom(c, "TARGETS"),
                          atom(c, "SKRIMO_PROBE"), XCB_CURRENT_TIME);
    xcb_flush(c);
    // With no owner the server itself answers at once.
    return waitForSelectionNotify(c, QDeadlineTimer(bound));
}

QImage X11Clipboard::image() const {
    if (!QGuiApplication::clipboard()->ownsClipboard() && !clipboardOwnerAnswers(kAnswerBound)) {
        qCDebug(lcSkrimo, "the clipboard's owner does not answer; no picture read");
        return {};
    }
    return QtClipboard::image();
}

} // namespace host
