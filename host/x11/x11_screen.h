#pragma once

#include "host/screen.h"

#include <xcb/xcb.h>

#include <cstdint>

namespace host {

// Reads the screen straight from the X server: through a shared-memory segment prepared once,
// before the first capture, or with a plain GetImage where the server offers no MIT-SHM.
// Screens whose pixels are not 32-bit true colour are left to Qt.
class X11Screen : public QtScreen {
public:
    enum class Method { SharedMemory, GetImage, Qt };

    X11Screen(xcb_connection_t* connection, const xcb_screen_t& screen, Method preferred);
    ~X11Screen() override;

    QImage grab(const QRect& area) override;
    Method method() const { return method_; }

private:
    bool prepareSharedMemory();
    QImage grabShared(const QRect& area);
    QImage grabPlain(const QRect& area);

    xcb_connection_t* connection_;
    xcb_window_t root_;
    Method method_;
    std::uint32_t segment_ = 0;
    int shmId_ = -1;
    std::uint8_t* shmData_ = nullptr;
    std::size_t shmSize_ = 0;
};

} // namespace host
