#include "host/imaging/picture_files.h"

#include "host/imaging/atomic_file.h"
#include "host/imaging/codecs.h"
#include "host/imaging/picture_format.h"
#include "host/imaging/picture_limits.h"
#include "host/runtime/error.h"
#include "host/runtime/regular_file.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <cstdint>

namespace host {

namespace {

// The largest picture at four bytes a pixel, in the units Qt's readers take (MB).
constexpr int kMaxPictureAllocationMB = static_cast<int>(kMaxPicturePixels * 4 / (1024 * 1024));

// The format the path names, once there is a picture to write: both are checked before any
// file is made.
PictureFormat formatToWrite(const QImage& image, const QString& path) {
    if (image.isNull()) {
        throw Error(kErrorCannotWritePicture, QStringLiteral("There is no picture to save"));
    }
    return formatFromExtension(path);
}

// The size a header claims, checked before a reader allocates it. A header may leave one side
// out (a GIF screen of height 0) and still claim the other, which Qt then uses.
void checkClaimedSize(const QSize& claimed, const char* format) {
    if (claimed.width() > 0 || claimed.height() > 0) {
        checkPictureSize(std::max(claimed.width(), 1), std::max(claimed.height(), 1), format);
    }
}

} // namespace

PendingPictureFile::PendingPictureFile(const QImage& image, const QString& path, int jpegQuality,
                                       AtomicFile::Kind kind)
    : format_(formatToWrite(image, path))
    , file_(path, kind) {
    switch (format_) {
    case PictureFormat::Bmp:
        writeBmp(image, file_);
        break;
    case PictureFormat::Gif:
        writeGif(image, file_);
        break;
    case PictureFormat::Jpg:
        writeJpeg(image, jpegQuality, file_);
        break;
    case PictureFormat::Tif:
        writeTiff(image, file_);
        break;
    case PictureFormat::Pcx:
        writePcx(image, file_);
        break;
    case PictureFormat::Dcx:
        writeDcx(image, file_);
        break;
    case PictureFormat::Png:
        writePng(image, file_);
        break;
    }
}

void writePictureFile(const QImage& image, const QString& path, int jpegQuality,
                      AtomicFile::Kind kind) {
    PendingPictureFile(image, path, jpegQuality, kind).commit();
}

bool bmpReadsBackUnchanged(const QImage& image) {
    // True colour is written as 24-bit rows and read back as RGB32; the resolution is stored
    // in whole dots per metre, and nothing else of the image is.
    return image.format() == QImage::Format_RGB32 && image.devicePixelRatio() == 1.0 &&
           image.dotsPerMeterX() > 0 && image.dotsPerMeterY() > 0 && image.textKeys().isEmpty();
}

QImage readPicture(const QByteArray& data) {
    const std::optional<PictureFormat> format = formatFromSignature(data.left(128));
    if (!format) {
        throw Error(kErrorCannotReadPicture, QStringLiteral("Not a picture file Skrimo can read"));
    }
    const char* qtFormat = nullptr;
    switch (*format) {
    case PictureFormat::Tif:
        return readTiff(data);
    case PictureFormat::Pcx:
        return readPcx(data);
    case PictureFormat::Dcx:
        return readDcx(data);
    case PictureFormat::Bmp:
        qtFormat = "bmp";
        break;
    case PictureFormat::Gif:
        qtFormat = "gif";
        break;
    case PictureFormat::Jpg:
        qtFormat = "jpeg";
        break;
    case PictureFormat::Png:
        qtFormat = "png";
        break;
    }
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    // Only the reader of the format the signature shows: no other of Qt's readers (or of its
    // plugins) gets to guess at the bytes.
    QImageReader reader(&buffer, qtFormat);
    reader.setAutoDetectImageFormat(false);
    // Qt's readers allocate what the header claims: check it first.
    const QByteArray name = QByteArray(qtFormat).toUpper();
    checkClaimedSize(reader.size(), name.constData());
    if (*format == PictureFormat::Gif && data.size() >= 10) {
        // Qt's GIF reader tells the first frame's size, but draws the frames on a canvas of the
        // screen's size, which bytes 6 to 9 give.
        const auto le16 = [&](int at) {
            return int(std::uint8_t(data[at])) | int(std::uint8_t(data[at + 1])) << 8;
        };
        checkClaimedSize(QSize(le16(6), le16(8)), name.constData());
    }
    reader.setAllocationLimit(kMaxPictureAllocationMB);
    QImage image = reader.read();
    if (image.isNull()) {
        throw Error(kErrorCannotReadPicture,
                    QStringLiteral("Cannot read the picture file: %1").arg(reader.errorString()));
    }
    // What was read, whatever the header said.
    checkPictureSize(image.width(), image.height(), name.constData());
    return image;
}

QImage readPictureFile(const QString& path) {
    return readPicture(readRegularFile(path, kMaxPictureFileBytes));
}

ScratchPictureFile::ScratchPictureFile(const QImage& image, const QString& path)
    // No JPEG quality: a scratch file is a bitmap.
    : file_(PendingPictureFile(image, path, 0, AtomicFile::Kind::Scratch).commit()) {}

QImage ScratchPictureFile::read() const {
    return readPicture(readRegularFile(file_, kMaxPictureFileBytes));
}

} // namespace host
