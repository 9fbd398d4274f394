#pragma once

#include <QImage>

namespace testing_support {

// The pictures that one JPG-saving worker holds in turn, different for each worker: a palette
// picture, whose scratch file is read back, and a true-colour one, which is not.
inline QImage workerPicture(int worker, bool palette) {
    QImage image(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int band = (x / 4 + y / 4) % 16;
            image.setPixel(x, y,
                           worker == 0 ? qRgb(255 - band * 8, band * 4, 0)
                                       : qRgb(0, band * 4, 255 - band * 8));
        }
    }
    return palette ? image.convertToFormat(QImage::Format_Indexed8) : image;
}

} // namespace testing_support
