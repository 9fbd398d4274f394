#include "host/imaging/atomic_file.h"
#include "host/imaging/codecs.h"
#include "host/imaging/picture_format.h"
#include "host/imaging/pixel_rows.h"

#include "host/runtime/error.h"

#include <QBuffer>
#include <QImageWriter>
#include <QtEndian>

#include <array>
#include <vector>

namespace host {

namespace {

constexpr std::size_t kFileHeaderBytes = 14;
constexpr std::size_t kInfoHeaderBytes = 40;

// The file and info headers of an uncompressed 24-bit BMP stored bottom row first, as Qt's
// writer makes them.
std::array<std::uint8_t, kFileHeaderBytes + kInfoHeaderBytes>
trueColorHeader(const QImage& image, std::size_t rowBytes) {
    std::array<std::uint8_t, kFileHeaderBytes + kInfoHeaderBytes> header{};
    const auto pixelBytes = quint32(rowBytes * std::size_t(image.height()));
    std::uint8_t* at = header.data();
    const auto put16 = [&at](quint16 value) {
        qToLittleEndian(value, at);
        at += 2;
    };
    const auto put32 = [&at](quint32 value) {
        qToLittleEndian(value, at);
        at += 4;
    };
    put16(0x4D42); // "BM"
    put32(quint32(header.size()) + pixelBytes);
    put32(0);
    put32(quint32(header.size()));
    put32(quint32(kInfoHeaderBytes));
    put32(quint32(image.width()));
    put32(quint32(image.height()));
    put16(1);  // planes
    put16(24); // bits per pixel
    put32(0);  // uncompressed
    put32(pixelBytes);
    put32(quint32(image.dotsPerMeterX()));
    put32(quint32(image.dotsPerMeterY()));
    return header; // no palette: the colour counts stay 0
}

// True colour straight into the file, a row at a time: Qt's writer goes pixel by pixel into a
// buffer that grows, at three times the cost.
void writeTrueColorBmp(const QImage& image, AtomicFile& file) {
    const std::size_t rowBytes = (std::size_t(image.width()) * 3 + 3) & ~std::size_t(3);
    const auto header = trueColorHeader(image, rowBytes);
    file.write(header.data(), header.size());
    std::vector<std::uint8_t> row(rowBytes, 0); // the padding stays zero
    for (int y = image.height() - 1; y >= 0; --y) {
        packBgrRow(reinterpret_cast<const QRgb*>(image.constScanLine(y)), image.width(),
                   row.data());
        file.write(row.data(), row.size());
    }
}

} // namespace

// True colour is 24 bits a pixel; palette images keep their palette, with Qt's writer: 8 bits,
// or 4 bits for up to 16 colours, as BMP readers expect.
void writeBmp(const QImage& image, AtomicFile& file) {
    if (image.format() != QImage::Format_Indexed8) {
        writeTrueColorBmp(image.convertToFormat(QImage::Format_RGB32), file);
        return;
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "bmp");
    if (!writer.write(image)) {
        throw Error(kErrorCannotWritePicture, QStringLiteral("BMP: %1").arg(writer.errorString()));
    }
    file.write(buffer.data().constData(), static_cast<std::size_t>(buffer.data().size()));
}

} // namespace host
