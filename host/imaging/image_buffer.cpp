#include "host/imaging/image_buffer.h"

namespace host {

void prepareImage(QImage& image, const QSize& size) {
    if (image.size() != size || image.format() != QImage::Format_RGB32) {
        image = QImage(size, QImage::Format_RGB32);
    }
}

} // namespace host
