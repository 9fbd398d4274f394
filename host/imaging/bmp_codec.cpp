#include "host/imaging/atomic_file.h"
#include "host/imaging/codecs.h"
#include "host/imaging/picture_format.h"

#include "host/runtime/error.h"

#include <QBuffer>
#include <QImageWriter>

namespace host {

// Qt's writer gives what BMP readers expect: 24 bits for true colour, 8 bits with a palette
// for palette images, and 4 bits for palette images of up to 16 colours.
void writeBmp(const QImage& image, AtomicFile& file) {
    const QImage source = image.format() == QImage::Format_Indexed8
                              ? image
                              : image.convertToFormat(QImage::Format_RGB32);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "bmp");
    if (!writer.write(source)) {
        throw Error(kErrorCannotWritePicture, QStringLiteral("BMP: %1").arg(writer.errorString()));
    }
    file.write(buffer.data().constData(), static_cast<std::size_t>(buffer.data().size()));
}

} // namespace host
