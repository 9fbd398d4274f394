/*
 * Reads the desktop through the wlr-screencopy protocol, over a Wayland connection of its own, and
 * puts the outputs together into one picture. The constructor binds the globals and learns where
 * each output stands. A grab then has readOutputs() request a frame from every output and wait in
 * dispatchUntil(), while the listeners store the offers and answers in each ScreencopyOutput;
 * compose() matches the outputs to the toolkit's monitors and copies the rows that the area
 * covers. The shared-memory buffers outlive the frames, so compose() can read them after the
 * frames are destroyed and the next read can use them again.
 */
#include "host/wayland/screencopy_screen.h"

#include "host/imaging/image_buffer.h"
#include "host/runtime/log.h"

#include "wlr-screencopy-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"

#include <QElapsedTimer>
#include <QImage>

#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

namespace host {

namespace {

// A frame that the compositor has not answered in this time is not coming.
constexpr int kReadPatienceMs = 5000;

} // namespace

// One output's pixels in memory shared with the compositor, kept for the next read: the pages
// that the compositor wrote once cost nothing the second time. A member of ScreencopyOutput,
// which the header names, so not in the anonymous namespace.
struct ScreencopyBuffer {
    int fd = -1;
    uchar* data = nullptr;
    size_t size = 0;
    wl_buffer* buffer = nullptr;
    uint32_t format = 0;
    int width = 0;
    int height = 0;
    // Bytes from one row to the next, as the compositor gives them; it may be more than width * 4,
    // so rows are found by stride and not by width.
    int stride = 0;

    ScreencopyBuffer() = default;
    // The descriptor, the mapping and the wl_buffer have one owner; a copy would release them
    // twice.
    ScreencopyBuffer(const ScreencopyBuffer&) = delete;
    ScreencopyBuffer& operator=(const ScreencopyBuffer&) = delete;
    ~ScreencopyBuffer() { release(); }

    // The buffer is tested first because release() leaves the old format and dimensions standing:
    // they mean something only while a buffer exists.
    bool fits(uint32_t f, int w, int h, int s) const {
        return buffer != nullptr && format == f && width == w && height == h && stride == s;
    }

    // Each part is tested by itself, so this also clears up after a make() that stopped half way,
    // and a second call does nothing.
    void release() {
        if (buffer != nullptr) {
            wl_buffer_destroy(buffer);
            buffer = nullptr;
        }
        if (data != nullptr) {
            munmap(data, size);
            data = nullptr;
        }
        if (fd >= 0) {
            close(fd);
            fd = -1;
        }
    }

    // Replaces whatever was held. On failure everything is released again, so `buffer` stays null
    // and fits() answers false. A 1920x1080 output with a stride of 7680 takes 7680 * 1080 =
    // 8294400 bytes.
    bool make(wl_shm* shm, uint32_t f, int w, int h, int s) {
        release();
        size = size_t(s) * size_t(h);
        fd = memfd_create("skrimo-screen", MFD_CLOEXEC);
        // A new memfd is empty; it must be given its full length before it is mapped, or touching
        // the pages would raise SIGBUS.
        if (fd < 0 || ftruncate(fd, off_t(size)) != 0) {
            release();
            return false;
        }
        void* mapped = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (mapped == MAP_FAILED) {
            release();
            return false;
        }
        data = static_cast<uchar*>(mapped);
        wl_shm_pool* pool = wl_shm_create_pool(shm, fd, int32_t(size));
        buffer = wl_shm_pool_create_buffer(pool, 0, w, h, s, f);
        // The pool is needed only to create the buffer: by the protocol its memory lives on until
        // the buffers made from it are gone.
        wl_shm_pool_destroy(pool);
        format = f;
        width = w;
        height = h;
        stride = s;
        return true;
    }
};

namespace {

// Whether the shared-memory format is one whose pixels this read turns into 32-bit RGB.
bool readableFormat(uint32_t format) {
    // All four take 4 bytes a pixel, which copyRow() and the offsets in compose() count on. A
    // format added here needs its own case in copyRow().
    return format == WL_SHM_FORMAT_XRGB8888 || format == WL_SHM_FORMAT_ARGB8888 ||
           format == WL_SHM_FORMAT_XBGR8888 || format == WL_SHM_FORMAT_ABGR8888;
}

// Copies one row of `count` pixels as opaque 0xffRRGGBB words.
void copyRow(const uchar* from, uint32_t format, int count, QRgb* to) {
    const auto* pixels = reinterpret_cast<const uint32_t*>(from);
    if (format == WL_SHM_FORMAT_XRGB8888 || format == WL_SHM_FORMAT_ARGB8888) {
        for (int i = 0; i < count; ++i) {
            // The top byte is undefined in the X format and may be translucent in the A format;
            // setting it makes the pixel opaque in both.
            to[i] = pixels[i] | 0xff000000u;
        }
        return;
    }
    for (int i = 0; i < count; ++i) {
        const uint32_t p = pixels[i];
        // Red and blue change places and green stays: 0x00112233, with blue 0x11 and red 0x33,
        // becomes 0xff332211.
        to[i] = 0xff000000u | ((p & 0xffu) << 16) | (p & 0xff00u) | ((p >> 16) & 0xffu);
    }
}

} // namespace

// One wl_output: where it stands in the layout, and its frame while a read runs.
struct ScreencopyOutput {
    // The registry's number for this global, by which removeGlobal() finds the output again; it is
    // not a name to show.
    uint32_t name = 0;
    wl_output* output = nullptr;
    zxdg_output_v1* xdgOutput = nullptr;
    QPoint position; // wl_output's own idea, where no xdg-output tells
    QSize mode;      // the current mode, in the output's pixels
    int scale = 1;
    QRect logical; // xdg-output's place in the layout
    // Borrowed from the screen before each read, because the frame listener is handed only this
    // output and onBuffer() may have to make a buffer.
    wl_shm* shm = nullptr;
    ScreencopyBuffer pixels;
    // The frame of the read under way.
    zwlr_screencopy_frame_v1* frame = nullptr;
    uint32_t frameVersion = 0;
    uint32_t flags = 0;
    // Either flag ends the wait for this output; readOutputs() clears both before it asks for a
    // new frame.
    bool ready = false;
    bool failed = false;

    ScreencopyOutput() = default;
    ScreencopyOutput(const ScreencopyOutput&) = delete;
    ScreencopyOutput& operator=(const ScreencopyOutput&) = delete;
    // The frame and the xdg-output were made from the wl_output, so they go before it. The pixels
    // release themselves after this body.
    ~ScreencopyOutput() {
        endFrame();
        if (xdgOutput != nullptr) {
            zxdg_output_v1_destroy(xdgOutput);
        }
        if (output != nullptr) {
            wl_output_destroy(output);
        }
    }

    // The output's place in the layout, in window pixels.
    QRect place() const {
        // Stays invalid until xdg-output has sent a size, so a position alone does not count as a
        // place.
        if (logical.isValid()) {
            return logical;
        }
        // A mode of 3840x2160 at scale 2 stands as 1920x1080. The lower bound of 1 keeps a scale
        // of zero from dividing.
        return QRect(position, mode / std::max(scale, 1));
    }

    void endFrame() {
        if (frame != nullptr) {
            zwlr_screencopy_frame_v1_destroy(frame);
            frame = nullptr;
        }
    }
};

namespace {

void onBuffer(void* data, zwlr_screencopy_frame_v1* frame, uint32_t format, uint32_t width,
              uint32_t height, uint32_t stride) {
    auto* out = static_cast<ScreencopyOutput*>(data);
    if (!readableFormat(format)) {
        return; // another offer may follow; without one the read fails at buffer_done
    }
    // The buffer of the last read is used again while format, size and stride are unchanged; a new
    // mode makes a new one.
    if (!out->pixels.fits(format, int(width), int(height), int(stride)) &&
        !out->pixels.make(out->shm, format, int(width), int(height), int(stride))) {
        out->failed = true;
        return;
    }
    // Before version 3 the offer is complete with this one event.
    if (out->frameVersion < 3) {
        // From version 3 on, several offers may come, so the copy is left to onBufferDone();
        // asking in both places would request the same frame's copy twice, which the protocol
        // forbids.
        zwlr_screencopy_frame_v1_copy(frame, out->pixels.buffer);
    }
}

void onFlags(void* data, zwlr_screencopy_frame_v1* /*frame*/, uint32_t flags) {
    // Kept for compose(), which needs to know whether the rows were delivered bottom first.
    static_cast<ScreencopyOutput*>(data)->flags = flags;
}

void onReady(void* data, zwlr_screencopy_frame_v1* /*frame*/, uint32_t /*secHi*/,
             uint32_t /*secLo*/, uint32_t /*nsec*/) {
    static_cast<ScreencopyOutput*>(data)->ready = true;
}

void onFailed(void* data, zwlr_screencopy_frame_v1* /*frame*/) {
    static_cast<ScreencopyOutput*>(data)->failed = true;
}

void onDamage(void* /*data*/, zwlr_screencopy_frame_v1* /*frame*/, uint32_t /*x*/, uint32_t /*y*/,
              uint32_t /*width*/, uint32_t /*height*/) {}

// An offer to copy into GPU memory, passed over because the pixels are read by the processor from
// shared memory.
void onDmabuf(void* /*data*/, zwlr_screencopy_frame_v1* /*frame*/, uint32_t /*format*/,
              uint32_t /*width*/, uint32_t /*height*/) {}

void onBufferDone(void* data, zwlr_screencopy_frame_v1* frame) {
    auto* out = static_cast<ScreencopyOutput*>(data);
    // Marking the output failed is what ends the wait: with no copy requested, neither ready nor
    // failed would come, and the read would run to its timeout.
    if (out->failed || out->pixels.buffer == nullptr || !readableFormat(out->pixels.format)) {
        out->failed = true;
        return;
    }
    zwlr_screencopy_frame_v1_copy(frame, out->pixels.buffer);
}

// The order is that of the events in the protocol. The empty handlers have to be there, as
// libwayland aborts on an event whose listener entry is null.
const zwlr_screencopy_frame_v1_listener kFrameListener{onBuffer, onFlags,  onReady,     onFailed,
                                                       onDamage, onDmabuf, onBufferDone};

void onGeometry(void* data, wl_output* /*output*/, int32_t x, int32_t y, int32_t /*mmWidth*/,
                int32_t /*mmHeight*/, int32_t /*subpixel*/, const char* /*make*/,
                const char* /*model*/, int32_t /*transform*/) {
    static_cast<ScreencopyOutput*>(data)->position = QPoint(x, y);
}

void onMode(void* data, wl_output* /*output*/, uint32_t flags, int32_t width, int32_t height,
            int32_t /*refresh*/) {
    // An output may list modes that it is not using; only the current one tells its size.
    if ((flags & WL_OUTPUT_MODE_CURRENT) != 0) {
        static_cast<ScreencopyOutput*>(data)->mode = QSize(width, height);
    }
}

void onOutputDone(void* /*data*/, wl_output* /*output*/) {}

void onScale(void* data, wl_output* /*output*/, int32_t factor) {
    static_cast<ScreencopyOutput*>(data)->scale = factor;
}

void onOutputName(void* /*data*/, wl_output* /*output*/, const char* /*name*/) {}
void onOutputDescription(void* /*data*/, wl_output* /*output*/, const char* /*text*/) {}

const wl_output_listener kOutputListener{onGeometry, onMode,       onOutputDone,
                                         onScale,    onOutputName, onOutputDescription};

void onLogicalPosition(void* data, zxdg_output_v1* /*output*/, int32_t x, int32_t y) {
    // moveTo() keeps the size and setSize() below keeps the corner, so the two events may come in
    // either order.
    static_cast<ScreencopyOutput*>(data)->logical.moveTo(x, y);
}

void onLogicalSize(void* data, zxdg_output_v1* /*output*/, int32_t width, int32_t height) {
    static_cast<ScreencopyOutput*>(data)->logical.setSize(QSize(width, height));
}

void onXdgDone(void* /*data*/, zxdg_output_v1* /*output*/) {}
void onXdgName(void* /*data*/, zxdg_output_v1* /*output*/, const char* /*name*/) {}
void onXdgDescription(void* /*data*/, zxdg_output_v1* /*output*/, const char* /*text*/) {}

const zxdg_output_v1_listener kXdgOutputListener{onLogicalPosition, onLogicalSize, onXdgDone,
                                                 onXdgName, onXdgDescription};

void onGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface,
              uint32_t version) {
    static_cast<ScreencopyScreen*>(data)->addGlobal(registry, name, interface, version);
}

void onGlobalRemove(void* data, wl_registry* /*registry*/, uint32_t name) {
    static_cast<ScreencopyScreen*>(data)->removeGlobal(name);
}

const wl_registry_listener kScreencopyRegistryListener{onGlobal, onGlobalRemove};

template <typename T>
T* bind(wl_registry* registry, uint32_t name, const wl_interface* interface, uint32_t offered,
        uint32_t wanted) {
    // Binding a version above the one offered is a protocol error that ends the connection, hence
    // the smaller of the two.
    return static_cast<T*>(wl_registry_bind(registry, name, interface, std::min(offered, wanted)));
}

} // namespace

ScreencopyScreen::ScreencopyScreen() {
    // Null means the display that the environment names. On failure display_ stays null, which the
    // destructor and readOutputs() test for.
    display_ = wl_display_connect(nullptr);
    if (display_ == nullptr) {
        return;
    }
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &kScreencopyRegistryListener, this);
    // The globals, then what the outputs say of themselves.
    wl_display_roundtrip(display_);
    // addGlobal() sends its bind requests while the first round trip is being dispatched, so the
    // events that answer them are sure to have come only after a second.
    wl_display_roundtrip(display_);
}

ScreencopyScreen::~ScreencopyScreen() {
    // Every proxy has to be destroyed while the connection still stands, so the outputs go first
    // and the display last.
    outputs_.clear();
    if (screencopy_ != nullptr) {
        zwlr_screencopy_manager_v1_destroy(screencopy_);
    }
    if (xdgOutputs_ != nullptr) {
        zxdg_output_manager_v1_destroy(xdgOutputs_);
    }
    if (shm_ != nullptr) {
        wl_shm_destroy(shm_);
    }
    if (registry_ != nullptr) {
        wl_registry_destroy(registry_);
    }
    if (display_ != nullptr) {
        wl_display_disconnect(display_);
    }
}

bool ScreencopyScreen::offered() const {
    // xdg-output is not required: without it the outputs are placed by wl_output's own position,
    // mode and scale.
    return screencopy_ != nullptr && shm_ != nullptr;
}

void ScreencopyScreen::addGlobal(wl_registry* registry, uint32_t name, const char* interface,
                                 uint32_t version) {
    if (std::strcmp(interface, wl_shm_interface.name) == 0) {
        shm_ = bind<wl_shm>(registry, name, &wl_shm_interface, version, 1);
    } else if (std::strcmp(interface, zwlr_screencopy_manager_v1_interface.name) == 0) {
        screencopy_ = bind<zwlr_screencopy_manager_v1>(
            registry, name, &zwlr_screencopy_manager_v1_interface, version, 3);
    } else if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0) {
        xdgOutputs_ = bind<zxdg_output_manager_v1>(registry, name,
                                                   &zxdg_output_manager_v1_interface, version, 2);
        // The globals come in no fixed order. Outputs announced before this manager are caught up
        // here; later ones are watched as they are added.
        for (const auto& out : outputs_) {
            watchOutput(*out);
        }
    } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
        auto out = std::make_unique<ScreencopyOutput>();
        out->name = name;
        out->output = bind<wl_output>(registry, name, &wl_output_interface, version, 2);
        // The listener keeps this raw pointer. Each output lives in its own allocation, so its
        // address holds when the vector grows or closes a gap.
        wl_output_add_listener(out->output, &kOutputListener, out.get());
        watchOutput(*out);
        outputs_.push_back(std::move(out));
    }
}

void ScreencopyScreen::watchOutput(ScreencopyOutput& output) {
    // Called from both sides, when an output appears and when the manager does, so a second call
    // for the same output must change nothing.
    if (xdgOutputs_ == nullptr || output.xdgOutput != nullptr) {
        return;
    }
    output.xdgOutput = zxdg_output_manager_v1_get_xdg_output(xdgOutputs_, output.output);
    zxdg_output_v1_add_listener(output.xdgOutput, &kXdgOutputListener, &output);
}

void ScreencopyScreen::removeGlobal(uint32_t name) {
    // Erasing destroys the output's proxies and its frame. An output that goes away during a read
    // thereby drops out of the wait in readOutputs().
    std::erase_if(outputs_, [name](const auto& out) { return out->name == name; });
}

// Runs the connection's events until `finished` holds. False means that the time ran out or the
// connection failed; the caller tells the two apart by the display's error. With a timeout of 0 it
// takes what has already arrived and does not block.
bool ScreencopyScreen::dispatchUntil(const std::function<bool()>& finished, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!finished()) {
        // Reading can be announced only while the event queue is empty, so events already queued
        // are dispatched first.
        while (wl_display_prepare_read(display_) != 0) {
            if (wl_display_dispatch_pending(display_) < 0) {
                return false;
            }
        }
        // Those queued events may have been the awaited ones. An announced read has to be either
        // done or cancelled, otherwise other readers of this display would wait for it.
        if (finished()) {
            wl_display_cancel_read(display_);
            return true;
        }
        // Requests sit in a local buffer until flushed; without this the compositor might never
        // see the question whose answer is awaited.
        wl_display_flush(display_);
        pollfd watched{wl_display_get_fd(display_), POLLIN, 0};
        // Only what is left of the time: after 1200 ms of 5000 the poll may last 3800 ms, and
        // never less than 0, since a negative timeout would wait forever.
        const int polled = poll(&watched, 1, std::max(0, timeoutMs - int(clock.elapsed())));
        // A signal that interrupts the poll is no failure: the loop goes round again with the time
        // that remains. A timeout or another error ends the wait.
        if (polled <= 0 && !(polled < 0 && errno == EINTR)) {
            wl_display_cancel_read(display_);
            return false;
        }
        if (polled < 0) {
            wl_display_cancel_read(display_);
            continue;
        }
        // wl_display_read_events() uses up the announced read even when it fails, so there is
        // nothing to cancel on this path.
        if (wl_display_read_events(display_) < 0 || wl_display_dispatch_pending(display_) < 0) {
            return false;
        }
    }
    return true;
}

// Returns an empty string when every output's pixels lie in its buffer, else the reason. It uses
// screencopy_ unchecked, so offered() has to hold, as grabThen() makes sure.
QString ScreencopyScreen::readOutputs() {
    if (display_ == nullptr || wl_display_get_error(display_) != 0) {
        return QStringLiteral("the connection to the compositor is lost.");
    }
    // Outputs that came or went since the last read: what the compositor has said so far, taken
    // without waiting for it.
    if (!dispatchUntil([] { return false; }, 0) && wl_display_get_error(display_) != 0) {
        // The condition above never holds, so that call returns false even when all is well; only
        // the display's error shows a lost connection.
        return QStringLiteral("the connection to the compositor is lost.");
    }
    if (outputs_.empty()) {
        return QStringLiteral("the compositor shows no output.");
    }
    // All frames are requested before any is waited for, so the outputs are copied close together
    // in time and share one timeout. The flags are cleared first, or the last read's answers would
    // end the wait at once.
    for (const auto& out : outputs_) {
        out->shm = shm_;
        out->ready = false;
        out->failed = false;
        out->flags = 0;
        // The 0 leaves the mouse pointer out of the picture.
        out->frame = zwlr_screencopy_manager_v1_capture_output(screencopy_, 0, out->output);
        out->frameVersion = zwlr_screencopy_frame_v1_get_version(out->frame);
        zwlr_screencopy_frame_v1_add_listener(out->frame, &kFrameListener, out.get());
    }
    const bool answered = dispatchUntil(
        [this] {
            return std::all_of(outputs_.begin(), outputs_.end(),
                               [](const auto& out) { return out->ready || out->failed; });
        },
        kReadPatienceMs);
    QString failure;
    // The loop goes on after the first failure, whose text is kept, because every frame has to be
    // destroyed. The pixels stay in the output's buffer for compose().
    for (const auto& out : outputs_) {
        if (!out->ready && failure.isEmpty()) {
            failure = answered ? QStringLiteral("the compositor could not copy an output.")
                               : QStringLiteral("the compositor did not copy the outputs within "
                                                "%1 seconds.")
                                     .arg(kReadPatienceMs / 1000);
        }
        out->endFrame();
    }
    return failure;
}

QString ScreencopyScreen::compose(const QRect& area, QImage& into) const {
    const QList<Monitor> all = monitors();
    // Each output on the monitor that stands where it does, checked before `into` is touched:
    // a picture that does not fit leaves it as it was.
    std::vector<std::pair<const ScreencopyOutput*, QRect>> placed;
    for (const auto& out : outputs_) {
        const QRect place = out->place();
        // The place must match exactly in position and size; it is the only link between an output
        // of this connection and a monitor of the toolkit.
        const auto monitor = std::find_if(all.begin(), all.end(),
                                          [&](const Monitor& m) { return m.logical == place; });
        if (monitor == all.end()) {
            return QStringLiteral("no monitor stands where the output %1x%2+%3+%4 does.")
                .arg(place.width())
                .arg(place.height())
                .arg(place.x())
                .arg(place.y());
        }
        // This also keeps the copy below inside the buffer, since its rows and columns are counted
        // from the monitor's device rectangle.
        if (QSize(out->pixels.width, out->pixels.height) != monitor->device.size()) {
            return QStringLiteral("the output's picture (%1x%2) is not its monitor's size.")
                .arg(out->pixels.width)
                .arg(out->pixels.height);
        }
        placed.emplace_back(out.get(), monitor->device);
    }
    // Each output has found a monitor by now; differing counts would mean, for instance, a monitor
    // that no output has pixels for.
    if (placed.size() != size_t(all.size())) {
        return QStringLiteral("the compositor shows %1 outputs, the toolkit %2 monitors.")
            .arg(placed.size())
            .arg(all.size());
    }
    prepareImage(into, area.size());
    for (const auto& [out, device] : placed) {
        const ScreencopyBuffer& pixels = out->pixels;
        // The part of the output that the area shows, pixel for pixel.
        const QRect part = device.intersected(area);
        const bool upsideDown = (out->flags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT) != 0;
        // An output outside the area gives an empty `part`, whose bottom lies above its top, so no
        // row is copied.
        for (int y = part.top(); y <= part.bottom(); ++y) {
            const int row = y - device.top();
            // In a flipped frame of 1080 rows, row 100 of the monitor is found at 1080 - 1 - 100 =
            // 979.
            const int sourceRow = upsideDown ? pixels.height - 1 - row : row;
            // Source offsets count from the monitor's corner, target offsets from the area's. With
            // a monitor at x 1920 and an area from x 2000, reading starts (2000 - 1920) * 4 = 320
            // bytes into the row and writing at column 0.
            const uchar* from = pixels.data + size_t(sourceRow) * size_t(pixels.stride) +
                                size_t(part.left() - device.left()) * 4;
            auto* to = reinterpret_cast<QRgb*>(into.scanLine(y - area.top())) +
                       (part.left() - area.left());
            copyRow(from, pixels.format, part.width(), to);
        }
    }
    blackenUnshown(into, area, all);
    return {};
}

// The whole read happens inside this call, and `done` runs before it returns, with an empty text
// on success. It can block for as long as the compositor takes, up to the read's timeout.
void ScreencopyScreen::grabThen(const QRect& area, QImage& into, GrabDone done) {
    QElapsedTimer clock;
    clock.start();
    QString failure =
        offered() ? readOutputs() : QStringLiteral("the compositor offers no screencopy.");
    if (failure.isEmpty()) {
        failure = compose(area, into);
    }
    qCDebug(lcSkrimo, "screencopy of %zu outputs in %.1f ms", outputs_.size(),
            double(clock.nsecsElapsed()) / 1e6);
    done(failure);
}

void ScreencopyScreen::grab(const QRect& area, QImage& into) {
    // grabThen() has finished by the time it returns, so this needs no event loop to wait for the
    // picture.
    grabThen(area, into, [](const QString& /*failure*/) {});
}

} // namespace host
