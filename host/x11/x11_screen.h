#pragma once

#include "host/qt/qt_services.h"

#include <xcb/xcb.h>

#include <cstdint>
#include <future>
#include <memory>
#include <optional>

namespace host {

// Reads the desktop straight from the X server's root window, every monitor in one read:
// through a shared-memory segment made by prepare() or at the first read (and made anew when the
// desktop grows or a capture took it along), or with a plain GetImage where the server offers no
// MIT-SHM. Screens whose pixel rows are not those of a 32-bit true-colour image, as the
// server's pixmap formats and root visual tell (x11_pixel_layout.h), are left to Qt.
class X11Screen : public QtScreen {
public:
    enum class Method { SharedMemory, GetImage, Qt };

    X11Screen(xcb_connection_t* connection, const xcb_screen_t& screen, Method preferred);
    ~X11Screen() override;
    X11Screen(const X11Screen&) = delete;
    X11Screen& operator=(const X11Screen&) = delete;

    // The root window: it holds every monitor, whatever the layout is now.
    QRect desktopPixels() const override;
    // An area that lies on the desktop is read with no copy: `into` then shows the shared
    // memory itself, until the next read. A picture that still shows it then (a capture
    // handed on, shared) keeps it, and the read goes to a new segment.
    void grab(const QRect& area, QImage& into) override;
    // The segment, made for the whole desktop and read once (again when a capture took the
    // last one along); no image of its own. It is made on a thread of its own, while the
    // capture's delay runs: the pages of a whole desktop take longer to make than the read.
    void prepare(const QRect& area, QImage& into) override;
    Method method() const { return method_; }
    // The monitors changed: a desktop that grew gets its segment now, not at the next capture.
    void followDesktop();

    // Memory the server reads the screen into, shared with this process.
    struct Segment {
        std::uint32_t id = 0;          // the server's name for it
        std::shared_ptr<void> mapping; // shared with the pictures that show it
        std::uint8_t* data = nullptr;
        std::size_t size = 0;
    };

private:
    bool sharedMemoryOffered() const;
    // A segment that holds `size` pixels, read once so the server has touched it. When none can
    // be made, reads fall back to GetImage from now on.
    bool prepareSharedMemory(const QSize& size);
    // The segment made, or none: then reads fall back to GetImage.
    void use(std::optional<Segment> made);
    // The segment being made on its thread, once it is there.
    void takeNextSegment();
    // The server lets go of the segment; the pictures that show it keep it.
    void detachFromServer();
    void releaseSharedMemory();
    // Whether a read of `area` can go to the segment as it is: it is large enough, and no
    // picture but `into` shows it.
    bool segmentReady(const QRect& area, const QImage& into) const;
    bool readIntoSegment(const QRect& area, const QImage& into);
    bool readSharedInPlace(const QRect& area, QImage& into);
    bool showsSegment(const QImage& image) const;
    // Reads an area that lies on the screen into `into` at `at`.
    bool readShared(const QRect& area, QImage& into, QPoint at);
    bool readPlain(const QRect& area, QImage& into, QPoint at);

    xcb_connection_t* connection_;
    xcb_window_t root_;
    Method method_;
    Segment segment_;
    std::future<std::optional<Segment>> nextSegment_;
};

} // namespace host
