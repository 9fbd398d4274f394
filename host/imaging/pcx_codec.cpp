#include "host/imaging/atomic_file.h"
#include "host/imaging/codecs.h"
#include "host/imaging/exact_palette.h"
#include "host/imaging/picture_format.h"
#include "host/imaging/picture_limits.h"

#include "host/runtime/error.h"

#include <QtEndian>

#include <array>
#include <vector>

// PCX version 5: a 128-byte header, then each line's planes one after another, run-length
// coded; palette pictures carry 256 colours after the pixels. DCX is the multi-page form: a
// magic number, a table of page offsets ended by 0, and the pages as PCX files.
namespace host {

namespace {

constexpr std::size_t kHeaderSize = 128;
constexpr std::uint32_t kDcxMagic = 987654321;
constexpr std::size_t kDcxTableEntries = 1024;
constexpr unsigned char kPaletteMarker = 0x0C;
constexpr int kMaxRun = 63;

void put16(unsigned char* at, int value) {
    qToLittleEndian(static_cast<std::uint16_t>(value), at);
}

std::array<unsigned char, kHeaderSize> header(const QImage& image, int planes, int bytesPerLine) {
    std::array<unsigned char, kHeaderSize> h{};
    h[0] = 0x0A; // manufacturer
    h[1] = 5;    // version 5: 256-colour palette or 24-bit
    h[2] = 1;    // run-length coding
    h[3] = 8;    // bits per pixel in each plane
    put16(&h[8], image.width() - 1);
    put16(&h[10], image.height() - 1);
    const int dpiX = image.dotsPerMeterX() > 0 ? qRound(image.dotsPerMeterX() * 0.0254) : 96;
    const int dpiY = image.dotsPerMeterY() > 0 ? qRound(image.dotsPerMeterY() * 0.0254) : 96;
    put16(&h[12], dpiX);
    put16(&h[14], dpiY);
    h[65] = static_cast<unsigned char>(planes);
    put16(&h[66], bytesPerLine);
    put16(&h[68], 1); // colour palette
    return h;
}

// Codes one plane of one line. Runs never cross planes or lines, as every reader expects.
void encodeRuns(const unsigned char* data, int length, std::vector<unsigned char>& out) {
    int i = 0;
    while (i < length) {
        const unsigned char value = data[i];
        int run = 1;
        while (i + run < length && run < kMaxRun && data[i + run] == value) {
            ++run;
        }
        if (run > 1 || value >= 0xC0) {
            out.push_back(static_cast<unsigned char>(0xC0 | run));
        }
        out.push_back(value);
        i += run;
    }
}

std::vector<unsigned char> encodePcx(const QImage& image) {
    std::optional<ExactPalette> indexed = ExactPalette::of(image, 256);
    const int planes = indexed ? 1 : 3;
    const int width = image.width();
    const int bytesPerLine = width + (width % 2); // even, as the format asks
    std::vector<unsigned char> out;
    const auto h = header(image, planes, bytesPerLine);
    out.insert(out.end(), h.begin(), h.end());

    std::vector<unsigned char> plane(static_cast<std::size_t>(bytesPerLine), 0);
    if (indexed) {
        for (int y = 0; y < indexed->height(); ++y) {
            std::copy_n(indexed->row(y), width, plane.begin());
            encodeRuns(plane.data(), bytesPerLine, out);
        }
        out.push_back(kPaletteMarker);
        const QList<QRgb>& table = indexed->colors();
        for (int i = 0; i < 256; ++i) {
            const QRgb c = i < table.size() ? table[i] : 0;
            out.insert(out.end(),
                       {static_cast<unsigned char>(qRed(c)), static_cast<unsigned char>(qGreen(c)),
                        static_cast<unsigned char>(qBlue(c))});
        }
        return out;
    }
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int channel = 0; channel < 3; ++channel) {
            const int shift = 16 - 8 * channel; // red, green, blue
            for (int x = 0; x < width; ++x) {
                plane[static_cast<std::size_t>(x)] = static_cast<unsigned char>(line[x] >> shift);
            }
            encodeRuns(plane.data(), bytesPerLine, out);
        }
    }
    return out;
}

[[noreturn]] void damaged(const char* what) {
    throw Error(kErrorCannotReadPicture,
                QStringLiteral("Damaged PCX file: %1").arg(QString::fromLatin1(what)));
}

// Undoes the run-length coding of one line (all planes).
void decodeLine(const unsigned char*& at, const unsigned char* end, unsigned char* line,
                std::size_t length) {
    std::size_t filled = 0;
    while (filled < length) {
        if (at >= end) {
            damaged("the pixels end early");
        }
        unsigned char value = *at++;
        std::size_t run = 1;
        if ((value & 0xC0) == 0xC0) {
            run = value & 0x3F;
            if (at >= end) {
                damaged("the pixels end early");
            }
            value = *at++;
        }
        run = std::min(run, length - filled);
        std::fill_n(line + filled, run, value);
        filled += run;
    }
}

} // namespace

void writePcx(const QImage& image, AtomicFile& file) {
    const std::vector<unsigned char> bytes = encodePcx(image);
    file.write(bytes.data(), bytes.size());
}

void writeDcx(const QImage& image, AtomicFile& file) {
    const std::vector<unsigned char> page = encodePcx(image);
    // Magic number, then the full offset table: one page, the rest zero.
    std::vector<unsigned char> head(4 * (1 + kDcxTableEntries), 0);
    qToLittleEndian(kDcxMagic, head.data());
    qToLittleEndian(static_cast<std::uint32_t>(head.size()), head.data() + 4);
    file.write(head.data(), head.size());
    file.write(page.data(), page.size());
}

namespace {

// What a PCX header says of the picture.
struct PcxLayout {
    int width = 0;
    int height = 0;
    int bytesPerLine = 0;
    int planes = 0;
    bool palette8 = false; // one plane of 8-bit indices, the palette at the file's end
    bool rgb = false;      // three or four planes of 8-bit channels
    bool planar = false;   // 1 to 4 planes of 1 bit, the palette in the header
};

PcxLayout readLayout(const QByteArray& data) {
    if (static_cast<std::size_t>(data.size()) < kHeaderSize) {
        damaged("no header");
    }
    const auto* h = reinterpret_cast<const unsigned char*>(data.constData());
    if (h[0] != 0x0A || h[2] != 1) {
        damaged("not a run-length coded PCX file");
    }
    const int bits = h[3];
    PcxLayout l;
    l.planes = h[65];
    l.width = qFromLittleEndian<std::uint16_t>(h + 8) - qFromLittleEndian<std::uint16_t>(h + 4) + 1;
    l.height =
        qFromLittleEndian<std::uint16_t>(h + 10) - qFromLittleEndian<std::uint16_t>(h + 6) + 1;
    l.bytesPerLine = qFromLittleEndian<std::uint16_t>(h + 66);
    l.palette8 = bits == 8 && l.planes == 1;
    l.rgb = bits == 8 && (l.planes == 3 || l.planes == 4);
    l.planar = bits == 1 && l.planes >= 1 && l.planes <= 4;
    if (l.width <= 0 || l.height <= 0 || (!l.palette8 && !l.rgb && !l.planar) ||
        l.bytesPerLine * 8 < l.width * bits) {
        damaged("unsupported layout");
    }
    checkPictureSize(l.width, l.height, "PCX");
    // One byte of data gives at most a run of 63 bytes.
    checkPictureData(data.size() - static_cast<qsizetype>(kHeaderSize),
                     qint64{l.bytesPerLine} * l.planes * l.height, kMaxRun, "PCX");
    return l;
}

// One unpacked line, all planes, as pixels of the image's line.
void placeLine(const PcxLayout& l, const std::vector<unsigned char>& line, uchar* out) {
    for (int x = 0; x < l.width; ++x) {
        if (l.palette8) {
            out[x] = line[static_cast<std::size_t>(x)];
        } else if (l.rgb) {
            const auto p = [&](int plane) {
                return line[static_cast<std::size_t>(plane * l.bytesPerLine + x)];
            };
            reinterpret_cast<QRgb*>(out)[x] = qRgb(p(0), p(1), p(2));
        } else {
            int index = 0;
            for (int plane = 0; plane < l.planes; ++plane) {
                const unsigned char byte =
                    line[static_cast<std::size_t>(plane * l.bytesPerLine + x / 8)];
                index |= ((byte >> (7 - x % 8)) & 1) << plane;
            }
            out[x] = static_cast<uchar>(index);
        }
    }
}

// The colours of a palette picture: from the file's end, or from the header.
QList<QRgb> readPalette(const PcxLayout& l, const QByteArray& data) {
    const auto* h = reinterpret_cast<const unsigned char*>(data.constData());
    QList<QRgb> table;
    if (l.palette8) {
        // The 256 colours follow a marker byte at the very end of the file.
        if (data.size() < static_cast<qsizetype>(kHeaderSize + 769) ||
            static_cast<unsigned char>(data[data.size() - 769]) != kPaletteMarker) {
            damaged("no palette");
        }
        const unsigned char* p = h + data.size() - 768;
        for (int i = 0; i < 256; ++i, p += 3) {
            table.append(qRgb(p[0], p[1], p[2]));
        }
    } else if (l.planar) {
        for (int i = 0; i < (1 << l.planes); ++i) {
            const unsigned char* p = h + 16 + 3 * (i % 16);
            table.append(l.planes == 1 && h[1] != 5 ? (i == 0 ? qRgb(0, 0, 0) : qRgb(255, 255, 255))
                                                    : qRgb(p[0], p[1], p[2]));
        }
    }
    return table;
}

} // namespace

QImage readPcx(const QByteArray& data) {
    const PcxLayout layout = readLayout(data);
    const auto* start = reinterpret_cast<const unsigned char*>(data.constData());
    const unsigned char* at = start + kHeaderSize;
    const unsigned char* end = start + data.size();
    std::vector<unsigned char> line(static_cast<std::size_t>(layout.bytesPerLine) * layout.planes);
    QImage image(layout.width, layout.height,
                 layout.rgb ? QImage::Format_RGB32 : QImage::Format_Indexed8);
    if (image.isNull()) {
        damaged("too large");
    }
    for (int y = 0; y < layout.height; ++y) {
        decodeLine(at, end, line.data(), line.size());
        placeLine(layout, line, image.scanLine(y));
    }
    const QList<QRgb> table = readPalette(layout, data);
    if (!table.isEmpty()) {
        image.setColorTable(table);
    }
    return image;
}

QImage readDcx(const QByteArray& data) {
    if (data.size() < 8) {
        damaged("no page table");
    }
    const auto offset = qFromLittleEndian<std::uint32_t>(data.constData() + 4);
    if (offset < 8 || offset >= static_cast<std::uint32_t>(data.size())) {
        damaged("no first page");
    }
    // The first page ends where the second begins, if there is one.
    const auto next =
        data.size() >= 12 ? qFromLittleEndian<std::uint32_t>(data.constData() + 8) : 0U;
    const qsizetype length = next > offset && next <= static_cast<std::uint32_t>(data.size())
                                 ? static_cast<qsizetype>(next - offset)
                                 : -1;
    return readPcx(data.mid(static_cast<qsizetype>(offset), length));
}

} // namespace host
