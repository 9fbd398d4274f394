#include "host/imaging/atomic_file.h"
#include "host/imaging/codecs.h"
#include "host/imaging/color_quantizer.h"
#include "host/imaging/picture_format.h"

#include "host/error.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <vector>

namespace host {

namespace {

// Screenshots are mostly flat areas and text, with a photo here and there. On them the Paeth
// filter at a low deflate level gives files as small as adaptive filtering at zlib's default
// level in about half the time.
constexpr int kCompressionLevel = 3;

void writeToFile(png_structp png, png_bytep data, png_size_t length) {
    static_cast<AtomicFile*>(png_get_io_ptr(png))->write(data, length);
}
void flushNothing(png_structp /*png*/) {}

[[noreturn]] void fail(png_structp png, png_const_charp message) {
    *static_cast<QString*>(png_get_error_ptr(png)) = QString::fromLatin1(message);
    png_longjmp(png, 1);
}
void ignoreWarning(png_structp /*png*/, png_const_charp /*message*/) {}

} // namespace

void writePng(const QImage& image, AtomicFile& file) {
    const std::optional<QImage> indexed = exactPalette(image, 256);
    // 32-bit rows go to libpng as they are; it drops the padding byte row by row.
    const QImage source = indexed ? *indexed : image.convertToFormat(QImage::Format_RGB32);

    QString problem;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &problem, fail, ignoreWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        throw Error(kErrorCannotWritePicture, QStringLiteral("Out of memory"));
    }
    std::vector<png_color> palette;
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        throw Error(kErrorCannotWritePicture, QStringLiteral("PNG: %1").arg(problem));
    }
    png_set_write_fn(png, &file, writeToFile, flushNothing);
    png_set_compression_level(png, kCompressionLevel);
    png_set_compression_strategy(png, Z_DEFAULT_STRATEGY);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, indexed ? PNG_FILTER_NONE : PNG_FILTER_PAETH);

    const auto width = static_cast<png_uint_32>(source.width());
    const auto height = static_cast<png_uint_32>(source.height());
    if (indexed) {
        const int colors = source.colorCount();
        const int depth = colors <= 2 ? 1 : colors <= 4 ? 2 : colors <= 16 ? 4 : 8;
        png_set_IHDR(png, info, width, height, depth, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
        for (const QRgb c : source.colorTable()) {
            palette.push_back({static_cast<png_byte>(qRed(c)), static_cast<png_byte>(qGreen(c)),
                               static_cast<png_byte>(qBlue(c))});
        }
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    } else {
        png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    }
    if (image.dotsPerMeterX() > 0 && image.dotsPerMeterY() > 0) {
        png_set_pHYs(png, info, static_cast<png_uint_32>(image.dotsPerMeterX()),
                     static_cast<png_uint_32>(image.dotsPerMeterY()), PNG_RESOLUTION_METER);
    }
    png_write_info(png, info);
    if (indexed) {
        png_set_packing(png); // one byte per pixel in, fewer bits per pixel out
    } else if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
        png_set_bgr(png); // memory order B, G, R, X
        png_set_filler(png, 0, PNG_FILLER_AFTER);
    } else {
        png_set_filler(png, 0, PNG_FILLER_BEFORE); // memory order X, R, G, B
    }
    for (int y = 0; y < source.height(); ++y) {
        png_write_row(png, source.constScanLine(y));
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
}

} // namespace host
