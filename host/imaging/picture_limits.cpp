/*
 * Guards the picture readers by plain arithmetic on claimed sizes and byte counts, throwing before
 * they trust either.
 */
#include "host/imaging/picture_limits.h"

#include "host/imaging/picture_format.h"
#include "host/runtime/error_numbers.h"

namespace host {

void checkPictureSize(qint64 width, qint64 height, const char* format) {
    if (width <= 0 || height <= 0) {
        throw Error(kErrorCannotReadPicture,
                    QStringLiteral("Damaged %1 file: no pixels").arg(QLatin1String(format)));
    }
    // The sides are tested first, so the product stays within 2^28. 16384 x 4096 is exactly the
    // pixel limit and passes; 16384 x 4097 throws.
    if (width > kMaxPictureSide || height > kMaxPictureSide || width * height > kMaxPicturePixels) {
        throw Error(kErrorCannotReadPicture, QStringLiteral("%1 picture too large: %2 x %3 pixels")
                                                 .arg(QLatin1String(format))
                                                 .arg(width)
                                                 .arg(height));
    }
}

// bestRatio must not be zero. With needed 1000 and bestRatio 64, the quotient 15 leaves 40, so 16
// bytes pass and 15 throw.
void checkPictureData(qint64 bytes, qint64 needed, qint64 bestRatio, const char* format) {
    // Rounded up: a single byte may stand for a whole short picture.
    if (bytes < needed / bestRatio + (needed % bestRatio != 0 ? 1 : 0)) {
        throw Error(
            kErrorCannotReadPicture,
            QStringLiteral("Damaged %1 file: the pixels end early").arg(QLatin1String(format)));
    }
}

} // namespace host
