/*
 * Reads another program's picture from the X11 clipboard without Qt, and leaves the program's own
 * picture to Qt. Each read opens a fresh X connection, asks the owner which formats it offers, has
 * one of them converted into a property of a private window, and takes the data from there. Both
 * conversions use the same property, so the first must be taken before the second is asked for. A
 * blocking read does this on the calling thread, the other hands it to a worker; they share no
 * connection or window.
 */
#include "host/x11/x11_clipboard.h"

#include "host/clipboard_picture.h"
#include "host/imaging/picture_limits.h"
#include "host/x11/xcb_reply.h"

#include <QClipboard>
#include <QDeadlineTimer>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <poll.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

namespace host {

namespace {

// The CLIPBOARD selection, read on a connection of its own into a window of its own.
class SelectionReader {
public:
    // A null display name makes xcb use DISPLAY. xcb_connect() returns an object even on failure,
    // which connect() must check before anything else is called.
    explicit SelectionReader(std::chrono::milliseconds bound)
        : bound_(bound)
        , c_(xcb_connect(nullptr, nullptr), &xcb_disconnect) {}

    bool connect() {
        if (xcb_connection_has_error(c_.get()) != 0) {
            return false;
        }
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_.get())).data;
        window_ = xcb_generate_id(c_.get());
        // Property changes tell when the next part of a picture sent in parts is there.
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        // The window is never mapped: it only gives the owner a place to put its data. Nothing
        // destroys it explicitly, since the server does so when the connection closes.
        xcb_create_window(c_.get(), XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                          &events);
        clipboard_ = atom("CLIPBOARD");
        property_ = atom("SKRIMO_CLIPBOARD");
        incr_ = atom("INCR");
        return clipboard_ != XCB_ATOM_NONE && property_ != XCB_ATOM_NONE;
    }

    // The names of the formats the owner offers; none when there is no owner or it does not
    // answer in time.
    QList<QByteArray> targets() {
        const std::optional<QByteArray> list = convert("TARGETS");
        QList<QByteArray> names;
        if (!list) {
            return names;
        }
        const auto* atoms = reinterpret_cast<const xcb_atom_t*>(list->constData());
        // TARGETS holds 4-byte atoms: 20 bytes give 5 names to look up.
        const qsizetype count = list->size() / qsizetype(sizeof(xcb_atom_t));
        std::vector<xcb_get_atom_name_cookie_t> cookies;
        // All requests go out before the first reply is awaited, so the names cost about one round
        // trip instead of one for each format.
        for (qsizetype i = 0; i < count; ++i) {
            cookies.push_back(xcb_get_atom_name(c_.get(), atoms[i]));
        }
        for (const xcb_get_atom_name_cookie_t cookie : cookies) {
            const XcbReply<xcb_get_atom_name_reply_t> name(
                xcb_get_atom_name_reply(c_.get(), cookie, nullptr));
            if (name) {
                names.append(QByteArray(xcb_get_atom_name_name(name.get()),
                                        xcb_get_atom_name_name_length(name.get())));
            }
        }
        return names;
    }

    // The selection converted to the target: the owner's answer, in one piece or in parts.
    std::optional<QByteArray> convert(const char* target) {
        xcb_convert_selection(c_.get(), window_, clipboard_, atom(target), property_,
                              XCB_CURRENT_TIME);
        xcb_flush(c_.get());
        // The top bit marks an event sent by another client, as the owner's answer is: 159 & 0x7F
        // gives 31, XCB_SELECTION_NOTIFY. This wait also discards the property change that came
        // before the answer, so the loop below cannot mistake it for a first part.
        const Event notify = waitFor([](const xcb_generic_event_t* event) {
            return (event->response_type & 0x7F) == XCB_SELECTION_NOTIFY;
        });
        // No answer in time, or a refusal.
        if (!notify ||
            reinterpret_cast<const xcb_selection_notify_event_t*>(notify.get())->property ==
                XCB_ATOM_NONE) {
            return std::nullopt;
        }
        xcb_atom_t type = XCB_ATOM_NONE;
        // If the type is INCR, the content is no picture data, and deleting it here is what tells
        // the owner to start sending.
        QByteArray data = takeProperty(&type);
        if (type != incr_) {
            return data;
        }
        // In parts: each deletion of the property asks for the next, an empty one ends it.
        QByteArray whole;
        for (;;) {
            const Event newPart = waitFor([this](const xcb_generic_event_t* event) {
                if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) {
                    return false;
                }
                const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
                // Our own deletions raise property events too; only a new value means that a part
                // is ready.
                return change->atom == property_ && change->state == XCB_PROPERTY_NEW_VALUE;
            });
            if (!newPart) {
                return std::nullopt;
            }
            const QByteArray part = takeProperty(&type);
            if (part.isEmpty()) {
                return whole;
            }
            // Checked before appending, so the collected data never exceeds the limit; a total
            // exactly at it still passes. Going over gives up the whole picture, not just the
            // rest.
            if (whole.size() + part.size() > kMaxPictureFileBytes) {
                return std::nullopt;
            }
            whole += part;
        }
    }

private:
    using Event = XcbReply<xcb_generic_event_t>;

    xcb_atom_t atom(const char* name) {
        const XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
            c_.get(), xcb_intern_atom(c_.get(), 0, std::strlen(name), name), nullptr));
        return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }

    // Reads and deletes the property of our window.
    QByteArray takeProperty(xcb_atom_t* type) {
        // The 1 deletes the property once it is read to its end. The length counts 4-byte units:
        // UINT32_MAX / 4 is 1073741823, or 4294967292 bytes, so one request asks for everything.
        const XcbReply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(c_.get(),
                                   xcb_get_property(c_.get(), 1, window_, property_,
                                                    XCB_GET_PROPERTY_TYPE_ANY, 0, UINT32_MAX / 4),
                                   nullptr));
        if (!reply) {
            *type = XCB_ATOM_NONE;
            return {};
        }
        *type = reply->type;
        return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                          xcb_get_property_value_length(reply.get()));
    }

    // The first event that `wanted` accepts, waited for the bound at most; null when none came.
    Event waitFor(const std::function<bool(const xcb_generic_event_t*)>& wanted) {
        // The deadline starts anew with each call, so a transfer in parts may last longer than the
        // bound as long as parts keep coming.
        const QDeadlineTimer deadline(bound_);
        for (;;) {
            // Events already queued are handled before sleeping, because poll() sees only the
            // socket and not what xcb has read from it. An event that is not wanted is dropped,
            // not kept for a later wait.
            while (xcb_generic_event_t* event = xcb_poll_for_event(c_.get())) {
                Event owned(event);
                if (wanted(event)) {
                    return owned;
                }
            }
            if (xcb_connection_has_error(c_.get()) != 0 || deadline.hasExpired()) {
                return Event();
            }
            pollfd socket{xcb_get_file_descriptor(c_.get()), POLLIN, 0};
            ::poll(&socket, 1, static_cast<int>(deadline.remainingTime()));
        }
    }

    std::chrono::milliseconds bound_;
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> c_;
    xcb_window_t window_ = 0;
    xcb_atom_t clipboard_ = XCB_ATOM_NONE;
    xcb_atom_t property_ = XCB_ATOM_NONE;
    xcb_atom_t incr_ = XCB_ATOM_NONE;
};

} // namespace

QImage readClipboardPicture(std::chrono::milliseconds bound) {
    SelectionReader reader(bound);
    if (!reader.connect()) {
        return {};
    }
    const char* type = clipboardPictureType(reader.targets());
    if (type == nullptr) {
        return {};
    }
    return clipboardPicture(reader.convert(type), type);
}

QImage X11Clipboard::image() const {
    // Qt answers requests for our own clipboard from its event loop, which could not run while
    // this thread waited for that answer.
    if (QGuiApplication::clipboard()->ownsClipboard()) {
        return QtClipboard::image();
    }
    return readClipboardPicture(kClipboardAnswerBound);
}

void X11Clipboard::readImage(QObject* receiver, std::function<void(const QImage&)> done) const {
    if (QGuiApplication::clipboard()->ownsClipboard()) {
        done(QtClipboard::image());
        return;
    }
    // The work captures nothing of this object, and its reader is created, used and closed within
    // the one call.
    readPictureOnThread(
        receiver, [] { return readClipboardPicture(kClipboardAnswerBound); }, std::move(done));
}

} // namespace host
