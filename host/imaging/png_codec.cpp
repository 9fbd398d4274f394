#include "host/imaging/atomic_file.h"
#include "host/imaging/codecs.h"
#include "host/imaging/exact_palette.h"
#include "host/imaging/parallel_deflate.h"
#include "host/imaging/picture_format.h"
#include "host/imaging/pixel_rows.h"

#include "host/runtime/error.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <optional>
#include <vector>

namespace host {

namespace {

// Screenshots are mostly flat areas and text, with a photo here and there. Deflate at a low
// level does well on them; flat areas and text compress best unfiltered, photos after the
// Paeth filter. Which of the two wins depends on how much photo a picture holds, so a sample
// of row bands is encoded both ways first (about a sixteenth of the work) and the whole
// picture then takes the winner. Rows are filtered here and deflated in stripes on all cores
// (parallel_deflate.h); libpng writes the chunks before the image data. That gives files no
// larger than Qt's default writer (adaptive filtering at zlib's default level) in about a fifth
// of its time on two idle cores, and in about a third on one.

// Unfiltered rows are mostly long repeats, which deflate finds at level 2 as well as at 3.
constexpr int levelFor(RowFilter filter) {
    return filter == RowFilter::None ? 2 : 3;
}
constexpr int kSampleBandRows = 8;
constexpr int kSampleBandEvery = 128;
constexpr std::size_t kMostChunkBytes = std::size_t{1} << 30; // PNG allows up to 2^31 - 1

// libpng reports errors by a long jump, which must not pass the deflating threads; it writes
// the chunks before the image data only, and the image data and the end go out as chunks
// written here.
void writeToSink(png_structp png, png_bytep data, png_size_t length) {
    (*static_cast<const ByteSink*>(png_get_io_ptr(png)))(data, length);
}
void flushNothing(png_structp /*png*/) {}

[[noreturn]] void fail(png_structp png, png_const_charp message) {
    *static_cast<QString*>(png_get_error_ptr(png)) = QString::fromLatin1(message);
    png_longjmp(png, 1);
}
void ignoreWarning(png_structp /*png*/, png_const_charp /*message*/) {}

// What the chunks before the image data tell.
struct Header {
    int width = 0;
    int height = 0;
    int dotsPerMeterX = 0;
    int dotsPerMeterY = 0;
    QList<QRgb> palette; // none for RGB
    int depth = 8;       // bits per palette index; 8 bits per channel for RGB
};

// The signature, IHDR, PLTE and pHYs.
void writeHeader(const Header& header, const ByteSink& sink) {
    QString problem;
    std::vector<png_color> palette;
    for (const QRgb c : header.palette) {
        palette.push_back({static_cast<png_byte>(qRed(c)), static_cast<png_byte>(qGreen(c)),
                           static_cast<png_byte>(qBlue(c))});
    }
    struct Writer {
        png_structp png = nullptr;
        png_infop info = nullptr;
        ~Writer() { png_destroy_write_struct(&png, &info); }
    } w;
    w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &problem, fail, ignoreWarning);
    w.info = w.png != nullptr ? png_create_info_struct(w.png) : nullptr;
    if (w.info == nullptr) {
        throw Error(kErrorCannotWritePicture, QStringLiteral("Out of memory"));
    }
    png_structp png = w.png;
    png_infop info = w.info;
    if (setjmp(png_jmpbuf(png)) != 0) {
        throw Error(kErrorCannotWritePicture, QStringLiteral("PNG: %1").arg(problem));
    }
    png_set_write_fn(png, const_cast<ByteSink*>(&sink), writeToSink, flushNothing);
    const auto width = static_cast<png_uint_32>(header.width);
    const auto height = static_cast<png_uint_32>(header.height);
    if (palette.empty()) {
        png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    } else {
        png_set_IHDR(png, info, width, height, header.depth, PNG_COLOR_TYPE_PALETTE,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    }
    if (header.dotsPerMeterX > 0 && header.dotsPerMeterY > 0) {
        png_set_pHYs(png, info, static_cast<png_uint_32>(header.dotsPerMeterX),
                     static_cast<png_uint_32>(header.dotsPerMeterY), PNG_RESOLUTION_METER);
    }
    png_write_info(png, info);
}

void writeChunk(const ByteSink& sink, const char* type, const std::uint8_t* data,
                std::size_t size) {
    const auto bigEndian = [](std::uint32_t v) {
        return std::array<std::uint8_t, 4>{
            static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
            static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
    };
    const auto* typeBytes = reinterpret_cast<const Bytef*>(type);
    const auto length = bigEndian(static_cast<std::uint32_t>(size));
    sink(length.data(), length.size());
    sink(typeBytes, 4);
    uLong crc = crc32(0, typeBytes, 4);
    if (size > 0) { // crc32_z() of no bytes would start afresh
        sink(data, size);
        crc = crc32_z(crc, data, size);
    }
    const auto crcBytes = bigEndian(static_cast<std::uint32_t>(crc));
    sink(crcBytes.data(), crcBytes.size());
}

// The image data as IDAT chunks, one or more a piece, and the end of the file. Stripes as
// given, or as suit the rows and the machine.
void writeImageData(const DeflateRows& rows, int level, const std::optional<Stripes>& stripes,
                    const ByteSink& sink) {
    const Stripes split = stripes ? *stripes : stripesFor(rows.height, rows.rowBytes);
    deflateRows(rows, level, split, [&sink](const std::uint8_t* data, std::size_t size) {
        for (std::size_t at = 0; at < size; at += kMostChunkBytes) {
            writeChunk(sink, "IDAT", data + at, std::min(kMostChunkBytes, size - at));
        }
    });
    writeChunk(sink, "IEND", nullptr, 0);
}

// 32-bit rows in the order the stream takes them.
struct RgbLines {
    int width = 0;
    int height = 0;
    std::function<const QRgb*(int y)> line;
};

DeflateRows filteredRows(const RgbLines& lines, RowFilter filter) {
    const auto write = [&lines, filter](int y, std::uint8_t* out) {
        filterRgbRow(lines.line(y), y > 0 ? lines.line(y - 1) : nullptr, lines.width, filter, out);
    };
    return {lines.height, 1 + std::size_t(3) * std::size_t(lines.width), [write] {
                return DeflateRows::Writer(write);
            }};
}

RgbLines linesOf(const QImage& rgb) {
    return {rgb.width(), rgb.height(), [&rgb](int y) {
                return reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
            }};
}

// The filter that gives the smaller file on bands of rows spread over the picture.
RowFilter chooseFilter(const QImage& rgb) {
    const int bands = (rgb.height() + kSampleBandEvery - 1) / kSampleBandEvery;
    RgbLines sample = linesOf(rgb);
    sample.height = bands * kSampleBandRows;
    sample.line = [&rgb](int y) {
        const int band = y / kSampleBandRows;
        return reinterpret_cast<const QRgb*>(rgb.constScanLine(
            std::min(rgb.height() - 1, band * kSampleBandEvery + y % kSampleBandRows)));
    };
    const auto size = [&](RowFilter filter) {
        const DeflateRows rows = filteredRows(sample, filter);
        std::size_t bytes = 0;
        deflateRows(rows, levelFor(filter), stripesFor(rows.height, rows.rowBytes),
                    [&bytes](const std::uint8_t*, std::size_t n) { bytes += n; });
        return bytes;
    };
    return size(RowFilter::Paeth) < size(RowFilter::None) ? RowFilter::Paeth : RowFilter::None;
}

// Unfiltered rows of palette indexes. The palette keeps the row it made last, so each stripe
// works on a copy of its own.
DeflateRows paletteRows(const ExactPalette& palette, int depth) {
    const int width = palette.width();
    return {palette.height(), 1 + (std::size_t(width) * std::size_t(depth) + 7) / 8,
            [&palette, width, depth] {
                return DeflateRows::Writer(
                    [own = palette, width, depth](int y, std::uint8_t* out) mutable {
                        *out = static_cast<std::uint8_t>(RowFilter::None);
                        packIndexes(own.row(y), width, depth, out + 1);
                    });
            }};
}

// The whole PNG file: a palette when the picture has 256 colours or fewer, else RGB with the
// row filter that suits it. Stripes as given, or as suit the picture and the machine.
void encodePicture(const QImage& image, const ByteSink& sink,
                   const std::optional<Stripes>& stripes) {
    Header header{
        image.width(), image.height(), image.dotsPerMeterX(), image.dotsPerMeterY(), {}, 8};
    if (std::optional<ExactPalette> palette = ExactPalette::of(image, 256)) {
        header.palette = palette->colors();
        const qsizetype colors = header.palette.size();
        header.depth = colors <= 2 ? 1 : colors <= 4 ? 2 : colors <= 16 ? 4 : 8;
        const DeflateRows rows = paletteRows(*palette, header.depth);
        writeHeader(header, sink);
        writeImageData(rows, levelFor(RowFilter::None), stripes, sink);
        return;
    }
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const RgbLines lines = linesOf(rgb);
    const RowFilter filter = chooseFilter(rgb);
    const DeflateRows rows = filteredRows(lines, filter);
    writeHeader(header, sink);
    writeImageData(rows, levelFor(filter), stripes, sink);
}

QByteArray encodeToBytes(const QImage& image, const std::optional<Stripes>& stripes) {
    QByteArray bytes;
    encodePicture(
        image,
        [&bytes](const std::uint8_t* data, std::size_t n) {
            bytes.append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(n));
        },
        stripes);
    return bytes;
}

} // namespace

void writePng(const QImage& image, AtomicFile& file) {
    encodePicture(
        image, [&file](const std::uint8_t* data, std::size_t n) { file.write(data, n); },
        std::nullopt);
}

QByteArray pngBytes(const QImage& image) {
    return encodeToBytes(image, std::nullopt);
}

QByteArray pngBytes(const QImage& image, Stripes stripes) {
    return encodeToBytes(image, stripes);
}

} // namespace host
