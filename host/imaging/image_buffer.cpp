#include "host/imaging/image_buffer.h"

namespace host {

bool prepareImage(QImage& image, const QSize& size) {
    if (image.size() == size && image.format() == QImage::Format_RGB32 && image.isDetached()) {
        return false;
    }
    image = QImage(size, QImage::Format_RGB32);
    return true;
}

} // namespace host
