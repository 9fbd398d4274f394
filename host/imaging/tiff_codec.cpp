#include "host/imaging/atomic_file.h"
#include "host/imaging/codecs.h"
#include "host/imaging/exact_palette.h"
#include "host/imaging/picture_format.h"
#include "host/imaging/picture_limits.h"
#include "host/imaging/tiff_library.h"

#include "host/runtime/error.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace host {

namespace {

constexpr int kDeflateLevel = 3;
constexpr int kStripBytes = 512 * 1024;

// libtiff needs to seek while it writes, so the file is built in memory and written out in one
// piece afterwards.
struct MemoryTiff {
    QByteArray bytes;
    qint64 position = 0;
};

tmsize_t readMemory(thandle_t handle, void* data, tmsize_t size) {
    auto* m = static_cast<MemoryTiff*>(handle);
    if (m->position < 0 || m->position > m->bytes.size()) {
        return 0;
    }
    const qint64 n = std::clamp<qint64>(m->bytes.size() - m->position, 0, size);
    std::memcpy(data, m->bytes.constData() + m->position, static_cast<std::size_t>(n));
    m->position += n;
    return n;
}

tmsize_t writeMemory(thandle_t handle, void* data, tmsize_t size) {
    auto* m = static_cast<MemoryTiff*>(handle);
    if (m->position + size > m->bytes.size()) {
        m->bytes.resize(m->position + size);
    }
    std::memcpy(m->bytes.data() + m->position, data, static_cast<std::size_t>(size));
    m->position += size;
    return size;
}

toff_t seekMemory(thandle_t handle, toff_t offset, int whence) {
    auto* m = static_cast<MemoryTiff*>(handle);
    const auto delta = static_cast<qint64>(offset);
    switch (whence) {
    case SEEK_SET:
        m->position = delta;
        break;
    case SEEK_CUR:
        m->position += delta;
        break;
    case SEEK_END:
        m->position = m->bytes.size() + delta;
        break;
    default:
        return static_cast<toff_t>(-1);
    }
    if (m->position < 0) {
        m->position = 0;
        return static_cast<toff_t>(-1);
    }
    return static_cast<toff_t>(m->position);
}

int closeMemory(thandle_t /*handle*/) {
    return 0;
}

toff_t sizeMemory(thandle_t handle) {
    return static_cast<toff_t>(static_cast<MemoryTiff*>(handle)->bytes.size());
}

int mapNothing(thandle_t /*handle*/, void** /*base*/, toff_t* /*size*/) {
    return 0;
}
void unmapNothing(thandle_t /*handle*/, void* /*base*/, toff_t /*size*/) {}

TIFF* openMemory(const TiffLibrary& tiff, MemoryTiff& memory, const char* mode) {
    return tiff.clientOpen("picture", mode, &memory, readMemory, writeMemory, seekMemory,
                           closeMemory, sizeMemory, mapNothing, unmapNothing);
}

[[noreturn]] void fail(const QString& what) {
    throw Error(kErrorCannotWritePicture, QStringLiteral("TIFF: %1").arg(what));
}

void writeTags(const TiffLibrary& tiff, TIFF* tif, const QImage& image, bool palette) {
    tiff.setField(tif, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(image.width()));
    tiff.setField(tif, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(image.height()));
    tiff.setField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    tiff.setField(tif, TIFFTAG_SAMPLESPERPIXEL, palette ? 1 : 3);
    tiff.setField(tif, TIFFTAG_PHOTOMETRIC, palette ? PHOTOMETRIC_PALETTE : PHOTOMETRIC_RGB);
    tiff.setField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    tiff.setField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    // Deflate at a fast level in strips of about half a megabyte: on screenshots, plain bytes
    // compress better than horizontal differences (flat areas and text), and long strips let
    // deflate find repeats across many rows.
    tiff.setField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    tiff.setField(tif, TIFFTAG_ZIPQUALITY, kDeflateLevel);
    tiff.setField(tif, TIFFTAG_PREDICTOR, PREDICTOR_NONE);
    const int rowBytes = image.width() * (palette ? 1 : 3);
    tiff.setField(tif, TIFFTAG_ROWSPERSTRIP,
                  static_cast<std::uint32_t>(std::max(1, kStripBytes / std::max(1, rowBytes))));
    if (image.dotsPerMeterX() > 0 && image.dotsPerMeterY() > 0) {
        tiff.setField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_CENTIMETER);
        tiff.setField(tif, TIFFTAG_XRESOLUTION, image.dotsPerMeterX() / 100.0F);
        tiff.setField(tif, TIFFTAG_YRESOLUTION, image.dotsPerMeterY() / 100.0F);
    }
}

void writeColorMap(const TiffLibrary& tiff, TIFF* tif, const QList<QRgb>& table) {
    // The map always has 2^8 entries of 16 bits each.
    std::vector<std::uint16_t> red(256), green(256), blue(256);
    for (qsizetype i = 0; i < table.size() && i < 256; ++i) {
        red[i] = static_cast<std::uint16_t>(qRed(table[i]) * 257);
        green[i] = static_cast<std::uint16_t>(qGreen(table[i]) * 257);
        blue[i] = static_cast<std::uint16_t>(qBlue(table[i]) * 257);
    }
    tiff.setField(tif, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
}

// The bytes that the file's strips or tiles claim to hold, no more than the file has.
qint64 storedBytes(const TiffLibrary& tiff, TIFF* tif, qint64 fileSize) {
    const bool tiled = tiff.isTiled(tif) != 0;
    const std::uint64_t* counts = nullptr;
    if (tiff.getField(tif, tiled ? TIFFTAG_TILEBYTECOUNTS : TIFFTAG_STRIPBYTECOUNTS, &counts) ==
            0 ||
        counts == nullptr) {
        return 0;
    }
    const std::uint32_t pieces = tiled ? tiff.numberOfTiles(tif) : tiff.numberOfStrips(tif);
    qint64 total = 0;
    for (std::uint32_t i = 0; i < pieces && total < fileSize; ++i) {
        total += static_cast<qint64>(std::min<std::uint64_t>(counts[i], fileSize));
    }
    return std::min(total, fileSize);
}

// a * b * c, held at the largest value instead of overflowing.
qint64 product(std::uint64_t a, std::uint64_t b, std::uint64_t c) {
    constexpr auto most = static_cast<std::uint64_t>(std::numeric_limits<qint64>::max());
    std::uint64_t ab = 0;
    std::uint64_t abc = 0;
    if (__builtin_mul_overflow(a, b, &ab) || __builtin_mul_overflow(ab, c, &abc) || abc > most) {
        return static_cast<qint64>(most);
    }
    return static_cast<qint64>(abc);
}

// The bytes the picture takes unpacked, as the file lays them out.
qint64 unpackedBytes(const TiffLibrary& tiff, TIFF* tif, std::uint32_t height) {
    if (tiff.isTiled(tif) != 0) {
        return product(tiff.tileSize64(tif), tiff.numberOfTiles(tif), 1);
    }
    std::uint16_t planar = PLANARCONFIG_CONTIG;
    std::uint16_t samples = 1;
    tiff.getFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    tiff.getFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    return product(tiff.scanlineSize64(tif), height, planar == PLANARCONFIG_SEPARATE ? samples : 1);
}

// How many unpacked bytes one stored byte can give at best. Deflate's limit (1032) serves for
// the other general-purpose packings too; fax coding of black and white pages packs far
// better, so those files are bounded by their size alone.
qint64 bestPacking(const TiffLibrary& tiff, TIFF* tif) {
    std::uint16_t compression = COMPRESSION_NONE;
    tiff.getFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    switch (compression) {
    case COMPRESSION_NONE:
        return 1;
    case COMPRESSION_CCITTRLE:
    case COMPRESSION_CCITTRLEW:
    case COMPRESSION_CCITTFAX3:
    case COMPRESSION_CCITTFAX4:
    case COMPRESSION_JBIG:
        return std::numeric_limits<qint64>::max() / 2;
    default:
        return 1032;
    }
}

// The picture's rows as the file holds them, made a row at a time: palette indexes, or red,
// green and blue bytes. Only a picture of another format than 32-bit RGB is converted whole.
class TiffRows {
public:
    explicit TiffRows(const QImage& image)
        : indexed_(ExactPalette::of(image, 256)) {
        if (indexed_) {
            return;
        }
        if (image.format() == QImage::Format_RGB32) {
            rgb32_ = image;
            line_.resize(static_cast<std::size_t>(image.width()) * 3);
        } else {
            rgb888_ = image.convertToFormat(QImage::Format_RGB888);
        }
    }
    const std::optional<ExactPalette>& palette() const { return indexed_; }

    // libtiff takes a non-const row; without a predictor it does not change it.
    uchar* row(int y) {
        if (indexed_) {
            return const_cast<uchar*>(indexed_->row(y));
        }
        if (rgb32_.isNull()) {
            return const_cast<uchar*>(rgb888_.constScanLine(y));
        }
        const auto* in = reinterpret_cast<const QRgb*>(rgb32_.constScanLine(y));
        for (std::size_t x = 0; x < line_.size() / 3; ++x) {
            line_[3 * x] = static_cast<uchar>(qRed(in[x]));
            line_[3 * x + 1] = static_cast<uchar>(qGreen(in[x]));
            line_[3 * x + 2] = static_cast<uchar>(qBlue(in[x]));
        }
        return line_.data();
    }

private:
    std::optional<ExactPalette> indexed_;
    QImage rgb32_;
    QImage rgb888_;
    std::vector<uchar> line_;
};

} // namespace

void writeTiff(const QImage& image, AtomicFile& file) {
    const TiffLibrary& tiff = tiffLibrary(kErrorCannotWritePicture);
    TiffRows rows(image);
    MemoryTiff memory;
    TIFF* tif = openMemory(tiff, memory, "w");
    if (tif == nullptr) {
        fail(QStringLiteral("cannot start the file"));
    }
    writeTags(tiff, tif, image, rows.palette().has_value());
    if (rows.palette()) {
        writeColorMap(tiff, tif, rows.palette()->colors());
    }
    for (int y = 0; y < image.height(); ++y) {
        if (tiff.writeScanline(tif, rows.row(y), static_cast<std::uint32_t>(y), 0) < 0) {
            tiff.close(tif);
            fail(QStringLiteral("cannot write row %1").arg(y));
        }
    }
    if (tiff.writeDirectory(tif) == 0) {
        tiff.close(tif);
        fail(QStringLiteral("cannot finish the file"));
    }
    tiff.close(tif);
    file.write(memory.bytes.constData(), static_cast<std::size_t>(memory.bytes.size()));
}

QImage readTiff(const QByteArray& data) {
    const TiffLibrary& tiff = tiffLibrary(kErrorCannotReadPicture);
    MemoryTiff memory{data, 0};
    TIFF* tif = openMemory(tiff, memory, "r");
    if (tif == nullptr) {
        throw Error(kErrorCannotReadPicture, QStringLiteral("Not a readable TIFF file"));
    }
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    tiff.getField(tif, TIFFTAG_IMAGEWIDTH, &width);
    tiff.getField(tif, TIFFTAG_IMAGELENGTH, &height);
    try {
        checkPictureSize(width, height, "TIFF");
        checkPictureData(storedBytes(tiff, tif, data.size()), unpackedBytes(tiff, tif, height),
                         bestPacking(tiff, tif), "TIFF");
    } catch (const Error&) {
        tiff.close(tif);
        throw;
    }
    QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_ARGB32);
    // Stop at the first damaged strip: a part-decoded picture is an error, not a result.
    if (image.isNull() || tiff.readRGBAImageOriented(tif, width, height,
                                                     reinterpret_cast<std::uint32_t*>(image.bits()),
                                                     ORIENTATION_TOPLEFT, 1) == 0) {
        tiff.close(tif);
        throw Error(kErrorCannotReadPicture, QStringLiteral("Damaged TIFF file"));
    }
    tiff.close(tif);
    // libtiff gives A, B, G, R from the high byte down; QImage wants A, R, G, B.
    return image.rgbSwapped().convertToFormat(QImage::Format_RGB32);
}

} // namespace host
