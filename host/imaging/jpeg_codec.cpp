/*
 * Converts a picture to 32-bit rows and streams its JPEG stripes into the file.
 */
#include "host/imaging/atomic_file.h"
#include "host/imaging/codecs.h"
#include "host/imaging/jpeg_stripes.h"

namespace host {

void writeJpeg(const QImage& image, int quality, AtomicFile& file) {
    // libjpeg-turbo reads 32-bit rows directly.
    const QImage source = image.convertToFormat(QImage::Format_RGB32);
    // The picture's row function refers to `source`, which must therefore outlive the writing.
    const JpegPicture picture = jpegPictureOf(source, quality);
    writeJpegStripes(
        picture, jpegStripesFor(picture),
        [&file](const std::uint8_t* data, std::size_t size) { file.write(data, size); });
}

} // namespace host
