/*
 * Reuses a picture's buffer where it can, and hands the release of large ones to the global thread
 * pool.
 */
#include "host/imaging/image_buffer.h"

#include <QThreadPool>

#include <utility>

namespace host {

bool prepareImage(QImage& image, const QSize& size) {
    if (image.size() == size && image.format() == QImage::Format_RGB32 && image.isDetached()) {
        return false;
    }
    image = QImage(size, QImage::Format_RGB32);
    return true;
}

void releaseInBackground(QImage& image) {
    // Below this, a thread's hand-over costs about what the release does.
    constexpr qsizetype kLargePicture = 4 << 20;
    if (image.sizeInBytes() < kLargePicture) {
        image = QImage();
        return;
    }
    // The task takes over the caller's reference, so `image` is already null when this function
    // returns.
    QThreadPool::globalInstance()->start(
        [picture = std::exchange(image, QImage())]() mutable { picture = QImage(); });
}

} // namespace host
