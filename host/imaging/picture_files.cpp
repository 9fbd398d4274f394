#include "host/imaging/picture_files.h"

#include "host/imaging/atomic_file.h"
#include "host/imaging/codecs.h"
#include "host/imaging/picture_format.h"
#include "host/runtime/error.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <cerrno>

namespace host {

void writePictureFile(const QImage& image, const QString& path, int jpegQuality) {
    if (image.isNull()) {
        throw Error(kErrorCannotWritePicture, QStringLiteral("There is no picture to save"));
    }
    const PictureFormat format = formatFromExtension(path);
    AtomicFile file(path);
    switch (format) {
    case PictureFormat::Bmp:
        writeBmp(image, file);
        break;
    case PictureFormat::Gif:
        writeGif(image, file);
        break;
    case PictureFormat::Jpg:
        writeJpeg(image, jpegQuality, file);
        break;
    case PictureFormat::Tif:
        writeTiff(image, file);
        break;
    case PictureFormat::Pcx:
        writePcx(image, file);
        break;
    case PictureFormat::Dcx:
        writeDcx(image, file);
        break;
    case PictureFormat::Png:
        writePng(image, file);
        break;
    }
    file.commit();
}

QImage readPictureFile(const QString& path) {
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        throw Error::fromErrno(in.exists() ? EACCES : ENOENT);
    }
    const QByteArray data = in.readAll();
    in.close();
    const std::optional<PictureFormat> format = formatFromSignature(data.left(128));
    if (!format) {
        throw Error(kErrorCannotReadPicture, QStringLiteral("Not a picture file Skrimo can read"));
    }
    switch (*format) {
    case PictureFormat::Tif:
        return readTiff(data);
    case PictureFormat::Pcx:
        return readPcx(data);
    case PictureFormat::Dcx:
        return readDcx(data);
    case PictureFormat::Bmp:
    case PictureFormat::Gif:
    case PictureFormat::Jpg:
    case PictureFormat::Png:
        break;
    }
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    QImage image = reader.read();
    if (image.isNull()) {
        throw Error(kErrorCannotReadPicture,
                    QStringLiteral("Cannot read the picture file: %1").arg(reader.errorString()));
    }
    return image;
}

} // namespace host
