#include "host/x11/x11_screen.h"

#include "host/imaging/image_buffer.h"
#include "host/runtime/log.h"
#include "host/x11/x11_pixel_layout.h"
#include "host/x11/xcb_reply.h"

#include <xcb/shm.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace host {

namespace {

// The server's pixel rows (32 bits per pixel, blue in the lowest byte, as Format_RGB32) into
// the image at the given place.
void copyRows(const std::uint8_t* data, const QSize& size, QImage& into, QPoint at) {
    const qsizetype rowBytes = qsizetype(size.width()) * 4;
    for (int y = 0; y < size.height(); ++y) {
        std::memcpy(into.scanLine(at.y() + y) + qsizetype(at.x()) * 4, data + y * rowBytes,
                    rowBytes);
    }
}

// What the server told of the root window's pixels when we connected.
RootPixelLayout rootPixelLayout(xcb_connection_t* connection, const xcb_screen_t& screen) {
    RootPixelLayout layout;
    layout.rootDepth = screen.root_depth;
    const xcb_setup_t* setup = xcb_get_setup(connection);
    layout.lsbFirst = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
    const xcb_format_t* formats = xcb_setup_pixmap_formats(setup);
    for (int i = 0; i < xcb_setup_pixmap_formats_length(setup); ++i) {
        layout.formats.push_back(
            {formats[i].depth, formats[i].bits_per_pixel, formats[i].scanline_pad});
    }
    for (xcb_depth_iterator_t d = xcb_screen_allowed_depths_iterator(&screen); d.rem != 0;
         xcb_depth_next(&d)) {
        for (xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(d.data); v.rem != 0;
             xcb_visualtype_next(&v)) {
            if (v.data->visual_id == screen.root_visual &&
                v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR) {
                layout.redMask = v.data->red_mask;
                layout.greenMask = v.data->green_mask;
                layout.blueMask = v.data->blue_mask;
            }
        }
    }
    return layout;
}

// A segment of `size` pixels attached to the server and read once, so that both this process
// and the server have touched its pages; none when it cannot be made. Safe on any thread.
std::optional<X11Screen::Segment> makeSegment(xcb_connection_t* connection, xcb_window_t root,
                                              QSize size) {
    if (size.isEmpty()) {
        return std::nullopt;
    }
    const std::size_t bytes = std::size_t(size.width()) * size.height() * 4;
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0) {
        return std::nullopt;
    }
    void* data = shmat(id, nullptr, 0);
    // Marked for removal at once: it goes away with the last detach, also if we crash.
    shmctl(id, IPC_RMID, nullptr);
    if (data == reinterpret_cast<void*>(-1)) {
        return std::nullopt;
    }
    X11Screen::Segment made;
    made.mapping = std::shared_ptr<void>(data, [](void* mapped) { shmdt(mapped); });
    made.data = static_cast<std::uint8_t*>(data);
    made.size = bytes;
    std::memset(made.data, 0, made.size); // its pages exist before the read
    made.id = xcb_generate_id(connection);
    XcbReply<xcb_generic_error_t> error(
        xcb_request_check(connection, xcb_shm_attach_checked(connection, made.id, id, 0)));
    if (error) {
        return std::nullopt;
    }
    XcbReply<xcb_shm_get_image_reply_t> warmUp(xcb_shm_get_image_reply(
        connection,
        xcb_shm_get_image(connection, root, 0, 0, size.width(), size.height(), ~0u,
                          XCB_IMAGE_FORMAT_Z_PIXMAP, made.id, 0),
        nullptr));
    if (!warmUp) {
        xcb_shm_detach(connection, made.id);
        xcb_flush(connection);
        return std::nullopt;
    }
    return made;
}

} // namespace

X11Screen::X11Screen(xcb_connection_t* connection, const xcb_screen_t& screen, Method preferred)
    : connection_(connection)
    , root_(screen.root)
    , method_(preferred) {
    if (!readsAsRgb32(rootPixelLayout(connection, screen))) {
        method_ = Method::Qt;
    }
    // The segment itself waits for prepare() or the first read: the program starts sooner.
    if (method_ == Method::SharedMemory && !sharedMemoryOffered()) {
        method_ = Method::GetImage;
    }
    static constexpr const char* kMethodNames[] = {"MIT-SHM", "GetImage", "Qt"};
    qCDebug(lcSkrimo, "screen read by %s (root depth %d)", kMethodNames[static_cast<int>(method_)],
            int(screen.root_depth));
}

X11Screen::~X11Screen() {
    takeNextSegment();
    releaseSharedMemory();
}

void X11Screen::detachFromServer() {
    if (segment_.id != 0) {
        xcb_shm_detach(connection_, segment_.id);
        xcb_flush(connection_);
        segment_.id = 0;
    }
}

void X11Screen::releaseSharedMemory() {
    detachFromServer();
    // Detached from this process once no picture shows it any more.
    segment_ = Segment();
}

QRect X11Screen::desktopPixels() const {
    XcbReply<xcb_get_geometry_reply_t> root(
        xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, root_), nullptr));
    if (!root) {
        return QtScreen::desktopPixels();
    }
    return {0, 0, root->width, root->height};
}

bool X11Screen::sharedMemoryOffered() const {
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(connection_, &xcb_shm_id);
    return ext != nullptr && ext->present;
}

void X11Screen::prepare(const QRect& area, QImage& into) {
    if (method_ != Method::SharedMemory) {
        QtScreen::prepare(area, into);
        return;
    }
    if (!nextSegment_.valid() && !segmentReady(area, into)) {
        // No read goes to this segment any more: the server lets go of it now, during the
        // delay. Its detach takes the server milliseconds for a large desktop, which the read
        // would otherwise wait behind.
        const QSize desktop = desktopPixels().size(); // asked before the server is busy
        detachFromServer();
        nextSegment_ = std::async(std::launch::async, makeSegment, connection_, root_, desktop);
    }
    // Reads show the segment itself.
}

bool X11Screen::segmentReady(const QRect& area, const QImage& into) const {
    // Each picture made by a read holds the mapping once, besides this screen: `into` may be
    // one, as long as no other picture shares it.
    const long intoHolds = showsSegment(into) && into.isDetached() ? 1 : 0;
    return segment_.id != 0 && std::size_t(area.width()) * area.height() * 4 <= segment_.size &&
           segment_.mapping.use_count() <= 1 + intoHolds;
}

bool X11Screen::prepareSharedMemory(const QSize& size) {
    use(makeSegment(connection_, root_, size));
    return method_ == Method::SharedMemory;
}

void X11Screen::use(std::optional<Segment> made) {
    releaseSharedMemory();
    if (!made) {
        method_ = Method::GetImage;
        qCDebug(lcSkrimo, "no shared memory with the X server: the screen is read by GetImage");
        return;
    }
    segment_ = *std::move(made);
}

void X11Screen::takeNextSegment() {
    if (nextSegment_.valid()) {
        use(nextSegment_.get());
    }
}

void X11Screen::grab(const QRect& area, QImage& into) {
    if (method_ == Method::Qt) {
        QtScreen::grab(area, into);
        return;
    }
    // An area on the desktop, as nearly every one is, is read with no question about the
    // desktop's size first: the server refuses a read of one that is not.
    if (method_ == Method::SharedMemory && readSharedInPlace(area, into)) {
        blackenUnshown(into, area, monitors());
        return;
    }
    const QRect onScreen = area.intersected(desktopPixels());
    if (showsSegment(into)) {
        into = QImage(); // the read below overwrites what it shows
    }
    prepareImage(into, area.size());
    if (onScreen.isEmpty()) {
        into.fill(Qt::black);
        return;
    }
    const QPoint at = onScreen.topLeft() - area.topLeft();
    const bool read = method_ == Method::SharedMemory ? readShared(onScreen, into, at)
                                                      : readPlain(onScreen, into, at);
    if (!read) {
        into.fill(Qt::black);
        return;
    }
    blackenUnshown(into, area, monitors());
}

void X11Screen::followDesktop() {
    takeNextSegment();
    const QSize size = desktopPixels().size();
    if (method_ == Method::SharedMemory &&
        std::size_t(size.width()) * size.height() * 4 > segment_.size) {
        prepareSharedMemory(size);
    }
}

bool X11Screen::showsSegment(const QImage& image) const {
    const std::uint8_t* bits = image.constBits();
    return segment_.data != nullptr && bits >= segment_.data &&
           bits < segment_.data + segment_.size;
}

std::optional<X11Screen::SharedPlace> X11Screen::sharedPlaceOf(const QImage& image) const {
    if (!showsSegment(image)) {
        return std::nullopt;
    }
    const std::size_t offset = std::size_t(image.constBits() - segment_.data);
    if (offset + std::size_t(image.sizeInBytes()) > segment_.size) {
        return std::nullopt;
    }
    return SharedPlace{segment_.id, static_cast<std::uint32_t>(offset)};
}

bool X11Screen::readIntoSegment(const QRect& area, const QImage& into) {
    takeNextSegment();
    // A monitor plugged in since the segment was made may have made the desktop larger, and a
    // capture may have taken the segment along as its picture: the read goes to a new one.
    if (method_ != Method::SharedMemory ||
        (!segmentReady(area, into) && !prepareSharedMemory(desktopPixels().size()))) {
        return false;
    }
    xcb_generic_error_t* refused = nullptr; // an area beyond the desktop: not an error to log
    XcbReply<xcb_shm_get_image_reply_t> reply(xcb_shm_get_image_reply(
        connection_,
        xcb_shm_get_image(connection_, root_, area.x(), area.y(), area.width(), area.height(), ~0u,
                          XCB_IMAGE_FORMAT_Z_PIXMAP, segment_.id, 0),
        &refused));
    std::free(refused);
    return reply != nullptr;
}

bool X11Screen::readSharedInPlace(const QRect& area, QImage& into) {
    if (!readIntoSegment(area, into)) {
        return false;
    }
    // The picture keeps the memory it shows, also when the desktop grows and the segment is
    // made anew.
    auto* keep = new std::shared_ptr<void>(segment_.mapping);
    into = QImage(
        segment_.data, area.width(), area.height(), qsizetype(area.width()) * 4,
        QImage::Format_RGB32, [](void* kept) { delete static_cast<std::shared_ptr<void>*>(kept); },
        keep);
    return true;
}

bool X11Screen::readShared(const QRect& area, QImage& into, QPoint at) {
    if (!readIntoSegment(area, into)) {
        return readPlain(area, into, at);
    }
    copyRows(segment_.data, area.size(), into, at);
    return true;
}

bool X11Screen::readPlain(const QRect& area, QImage& into, QPoint at) {
    XcbReply<xcb_get_image_reply_t> reply(
        xcb_get_image_reply(connection_,
                            xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, area.x(),
                                          area.y(), area.width(), area.height(), ~0u),
                            nullptr));
    // A reply shorter than the rows it should hold is no picture.
    if (!reply ||
        qint64(xcb_get_image_data_length(reply.get())) < qint64(area.width()) * area.height() * 4) {
        return false;
    }
    copyRows(xcb_get_image_data(reply.get()), area.size(), into, at);
    return true;
}

} // namespace host
