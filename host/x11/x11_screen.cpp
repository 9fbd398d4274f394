#include "host/x11/x11_screen.h"

#include <QPainter>

#include <xcb/shm.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdlib>
#include <cstring>

namespace host {

namespace {

// The screen's own pixel layout: 32 bits per pixel, blue in the lowest byte.
QImage imageFromZPixmap(const std::uint8_t* data, const QSize& size) {
    QImage image(size, QImage::Format_RGB32);
    const qsizetype rowBytes = qsizetype(size.width()) * 4;
    for (int y = 0; y < size.height(); ++y) {
        std::memcpy(image.scanLine(y), data + y * rowBytes, rowBytes);
    }
    return image;
}

} // namespace

X11Screen::X11Screen(xcb_connection_t* connection, const xcb_screen_t& screen, Method preferred)
    : connection_(connection)
    , root_(screen.root)
    , method_(preferred) {
    if (screen.root_depth != 24 && screen.root_depth != 32) {
        method_ = Method::Qt;
    }
    if (method_ == Method::SharedMemory && !prepareSharedMemory()) {
        method_ = Method::GetImage;
    }
}

X11Screen::~X11Screen() {
    if (segment_ != 0) {
        xcb_shm_detach(connection_, segment_);
        xcb_flush(connection_);
    }
    if (shmData_ != nullptr) {
        shmdt(shmData_);
    }
}

bool X11Screen::prepareSharedMemory() {
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(connection_, &xcb_shm_id);
    if (ext == nullptr || !ext->present) {
        return false;
    }
    const QSize size = sizePixels();
    shmSize_ = std::size_t(size.width()) * size.height() * 4;
    shmId_ = shmget(IPC_PRIVATE, shmSize_, IPC_CREAT | 0600);
    if (shmId_ < 0) {
        return false;
    }
    void* data = shmat(shmId_, nullptr, 0);
    // Marked for removal now: it goes away with the last detach, also if we crash.
    shmctl(shmId_, IPC_RMID, nullptr);
    if (data == reinterpret_cast<void*>(-1)) {
        return false;
    }
    shmData_ = static_cast<std::uint8_t*>(data);
    segment_ = xcb_generate_id(connection_);
    xcb_generic_error_t* error =
        xcb_request_check(connection_, xcb_shm_attach_checked(connection_, segment_, shmId_, 0));
    if (error != nullptr) {
        std::free(error);
        segment_ = 0;
        return false;
    }
    return true;
}

QImage X11Screen::grab(const QRect& area) {
    const QRect onScreen = area.intersected(QRect(QPoint(0, 0), sizePixels()));
    if (method_ == Method::Qt) {
        return QtScreen::grab(area);
    }
    QImage part = onScreen.isEmpty()                ? QImage()
                  : method_ == Method::SharedMemory ? grabShared(onScreen)
                                                    : grabPlain(onScreen);
    if (onScreen == area && !part.isNull()) {
        return part;
    }
    QImage image(area.size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    if (!part.isNull()) {
        QPainter(&image).drawImage(onScreen.topLeft() - area.topLeft(), part);
    }
    return image;
}

QImage X11Screen::grabShared(const QRect& area) {
    xcb_shm_get_image_cookie_t cookie =
        xcb_shm_get_image(connection_, root_, area.x(), area.y(), area.width(), area.height(), ~0u,
                          XCB_IMAGE_FORMAT_Z_PIXMAP, segment_, 0);
    xcb_shm_get_image_reply_t* reply = xcb_shm_get_image_reply(connection_, cookie, nullptr);
    if (reply == nullptr) {
        return grabPlain(area);
    }
    std::free(reply);
    return imageFromZPixmap(shmData_, area.size());
}

QImage X11Screen::grabPlain(const QRect& area) {
    xcb_get_image_cookie_t cookie =
        xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, area.x(), area.y(),
                      area.width(), area.height(), ~0u);
    xcb_get_image_reply_t* reply = xcb_get_image_reply(connection_, cookie, nullptr);
    if (reply == nullptr) {
        return {};
    }
    QImage image = imageFromZPixmap(xcb_get_image_data(reply), area.size());
    std::free(reply);
    return image;
}

} // namespace host
