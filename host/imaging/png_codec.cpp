#include "host/imaging/atomic_file.h"
#include "host/imaging/codecs.h"
#include "host/imaging/exact_palette.h"
#include "host/imaging/picture_format.h"

#include "host/runtime/error.h"

#include <png.h>

#include <csetjmp>
#include <functional>
#include <vector>

namespace host {

namespace {

// Screenshots are mostly flat areas and text, with a photo here and there. Deflate at a low
// level does well on them; flat areas and text compress best unfiltered, photos after the
// Paeth filter. Which of the two wins depends on how much photo a picture holds, so a sample
// of row bands is encoded both ways first (about a sixteenth of the work) and the whole
// picture then takes the winner. That gives files no larger than Qt's default writer
// (adaptive filtering at zlib's default level) in well under half its time.

// Unfiltered rows are mostly long repeats, which deflate finds at level 2 as well as at 3.
constexpr int levelFor(int filter) {
    return filter == PNG_FILTER_NONE ? 2 : 3;
}
constexpr int kSampleBandRows = 8;
constexpr int kSampleBandEvery = 128;

using ByteSink = std::function<void(const png_byte*, std::size_t)>;

void writeToSink(png_structp png, png_bytep data, png_size_t length) {
    (*static_cast<ByteSink*>(png_get_io_ptr(png)))(data, length);
}
void flushNothing(png_structp /*png*/) {}

[[noreturn]] void fail(png_structp png, png_const_charp message) {
    *static_cast<QString*>(png_get_error_ptr(png)) = QString::fromLatin1(message);
    png_longjmp(png, 1);
}
void ignoreWarning(png_structp /*png*/, png_const_charp /*message*/) {}

// The picture as the encoder takes it, a row at a time: 32-bit RGB rows as they are, or rows
// of palette indexes made as they go.
struct Rows {
    int width = 0;
    int height = 0;
    int dotsPerMeterX = 0;
    int dotsPerMeterY = 0;
    QList<QRgb> palette; // none for RGB
    std::function<const png_byte*(int y)> row;
};

void writeHeader(png_structp png, png_infop info, const Rows& rows,
                 std::vector<png_color>& palette) {
    const auto width = static_cast<png_uint_32>(rows.width);
    const auto height = static_cast<png_uint_32>(rows.height);
    const bool indexed = !rows.palette.isEmpty();
    if (indexed) {
        const qsizetype colors = rows.palette.size();
        const int depth = colors <= 2 ? 1 : colors <= 4 ? 2 : colors <= 16 ? 4 : 8;
        png_set_IHDR(png, info, width, height, depth, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
        for (const QRgb c : rows.palette) {
            palette.push_back({static_cast<png_byte>(qRed(c)), static_cast<png_byte>(qGreen(c)),
                               static_cast<png_byte>(qBlue(c))});
        }
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    } else {
        png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    }
    if (rows.dotsPerMeterX > 0 && rows.dotsPerMeterY > 0) {
        png_set_pHYs(png, info, static_cast<png_uint_32>(rows.dotsPerMeterX),
                     static_cast<png_uint_32>(rows.dotsPerMeterY), PNG_RESOLUTION_METER);
    }
    png_write_info(png, info);
    if (indexed) {
        png_set_packing(png); // one byte per pixel in, fewer bits per pixel out
    } else if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
        png_set_bgr(png); // 32-bit rows in memory order B, G, R, X go in as they are
        png_set_filler(png, 0, PNG_FILLER_AFTER);
    } else {
        png_set_filler(png, 0, PNG_FILLER_BEFORE); // memory order X, R, G, B
    }
}

// Encodes the rows with one row filter throughout.
void encode(const Rows& rows, int filter, ByteSink sink) {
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
    png_set_write_fn(png, &sink, writeToSink, flushNothing);
    png_set_compression_level(png, levelFor(filter));
    png_set_filter(png, PNG_FILTER_TYPE_BASE, filter);
    writeHeader(png, info, rows, palette);
    for (int y = 0; y < rows.height; ++y) {
        png_write_row(png, rows.row(y));
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
}

Rows rgbRows(const QImage& rgb) {
    return {rgb.width(), rgb.height(), rgb.dotsPerMeterX(), rgb.dotsPerMeterY(), {}, [&rgb](int y) {
                return rgb.constScanLine(y);
            }};
}

// The filter that gives the smaller file on bands of rows spread over the picture.
int chooseFilter(const QImage& rgb) {
    const int bands = (rgb.height() + kSampleBandEvery - 1) / kSampleBandEvery;
    Rows sample = rgbRows(rgb);
    sample.height = bands * kSampleBandRows;
    sample.row = [&rgb](int y) {
        const int band = y / kSampleBandRows;
        return rgb.constScanLine(
            std::min(rgb.height() - 1, band * kSampleBandEvery + y % kSampleBandRows));
    };
    const auto size = [&](int filter) {
        std::size_t bytes = 0;
        encode(sample, filter, [&](const png_byte*, std::size_t n) { bytes += n; });
        return bytes;
    };
    return size(PNG_FILTER_PAETH) < size(PNG_FILTER_NONE) ? PNG_FILTER_PAETH : PNG_FILTER_NONE;
}

// The whole PNG file: a palette when the picture has 256 colours or fewer, else RGB with the
// row filter that suits it. Palette indexes are made a row at a time, as the encoder asks.
void encodePicture(const QImage& image, const ByteSink& sink) {
    if (std::optional<ExactPalette> palette = ExactPalette::of(image, 256)) {
        encode({image.width(), image.height(), image.dotsPerMeterX(), image.dotsPerMeterY(),
                palette->colors(),
                [&](int y) {
                    return palette->row(y);
                }},
               PNG_FILTER_NONE, sink);
        return;
    }
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    encode(rgbRows(rgb), chooseFilter(rgb), sink);
}

} // namespace

void writePng(const QImage& image, AtomicFile& file) {
    encodePicture(image, [&file](const png_byte* data, std::size_t n) { file.write(data, n); });
}

QByteArray pngBytes(const QImage& image) {
    QByteArray bytes;
    encodePicture(image, [&bytes](const png_byte* data, std::size_t n) {
        bytes.append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(n));
    });
    return bytes;
}

} // namespace host
