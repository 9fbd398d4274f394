/*
 * Writes a JPEG from stripes compressed independently on several threads. Each stripe becomes a
 * complete JPEG of its own, from which entropyCodedData() takes just the coded data; one header
 * for the whole picture goes first, then the data in stripe order with restart markers between.
 * This works because a decoder resets its state at a restart marker, just as each stripe's encoder
 * started afresh. A picture that fits in one stripe is compressed whole.
 */
#include "host/imaging/jpeg_stripes.h"

#include "host/runtime/error.h"
#include "host/runtime/error_numbers.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace host {

namespace {

constexpr unsigned kMostRestartInterval = 65535; // the DRI field has 16 bits
constexpr std::uint8_t kMarker = 0xFF;
constexpr std::uint8_t kStartOfScan = 0xDA;
constexpr std::uint8_t kEndOfImage = 0xD9;
constexpr std::uint8_t kFirstRestart = 0xD0;
constexpr int kRestartMarkers = 8;

// A stripe's JPEG and where its entropy-coded data lies in it.
struct JpegPiece {
    JpegBytes jpeg;
    std::size_t begin = 0;
    std::size_t end = 0;
};

// The entropy-coded data of a JPEG libjpeg made: after the SOS segment, up to the EOI marker.
JpegPiece entropyCodedData(JpegBytes jpeg) {
    const unsigned char* bytes = jpeg.data.get();
    const std::size_t size = jpeg.size;
    std::size_t at = 2; // after SOI
    while (at + 4 <= size && bytes[at] == kMarker) {
        // The length counts its own two bytes but not the marker: at 2 with length 16, the segment
        // ends at 20.
        const std::size_t segmentEnd = at + 2 + (std::size_t(bytes[at + 2]) << 8) + bytes[at + 3];
        if (bytes[at + 1] == kStartOfScan) {
            if (segmentEnd + 2 > size || bytes[size - 2] != kMarker ||
                bytes[size - 1] != kEndOfImage) {
                break;
            }
            return {std::move(jpeg), segmentEnd, size - 2};
        }
        at = segmentEnd;
    }
    throw Error(kErrorCannotWritePicture, QStringLiteral("JPEG: a stripe has no scan"));
}

} // namespace

Stripes jpegStripesFor(const JpegPicture& picture) {
    return stripesFor(picture.height, std::size_t(4) * std::size_t(std::max(0, picture.width)));
}

void writeJpegStripes(const JpegPicture& picture, Stripes stripes, const ByteSink& sink) {
    const int mcu = mcuSize(picture);
    // Rounded up, as a partly covered MCU is coded whole: 1921 pixels at 16 make 121.
    const unsigned mcusPerRow = unsigned(std::max(1, (picture.width + mcu - 1) / mcu));
    const int mostMcuRows = int(std::max(1U, kMostRestartInterval / mcusPerRow));
    // Whole MCU rows, and few enough for the restart interval to fit its field: 100 rows at 16
    // make 96.
    const int stripeRows = std::clamp(stripes.rows / mcu, 1, mostMcuRows) * mcu;
    if (stripes.rows >= picture.height || stripeRows >= picture.height) {
        const JpegBytes whole = compressRows(picture, 0, picture.height);
        sink(whole.data.get(), whole.size);
        return;
    }
    const int count = (picture.height + stripeRows - 1) / stripeRows;
    std::vector<JpegPiece> pieces(static_cast<std::size_t>(count));
    runStripes(
        count, stripes.threads,
        [&](int i) {
            const int first = i * stripeRows;
            pieces[std::size_t(i)] = entropyCodedData(
                compressRows(picture, first, std::min(stripeRows, picture.height - first)));
        },
        [&](int i) {
            if (i == 0) {
                const JpegBytes header =
                    jpegHeader(picture, mcusPerRow * unsigned(stripeRows / mcu));
                sink(header.data.get(), header.size);
            }
            JpegPiece& piece = pieces[std::size_t(i)];
            sink(piece.jpeg.data.get() + piece.begin, piece.end - piece.begin);
            // Restart markers count 0 to 7 and round again: stripe 8 gets 0xD0 like stripe 0.
            const std::array<std::uint8_t, 2> marker{
                kMarker,
                i == count - 1 ? kEndOfImage : std::uint8_t(kFirstRestart + i % kRestartMarkers)};
            sink(marker.data(), marker.size());
            // Frees the stripe's bytes as soon as they are written.
            piece = JpegPiece{};
        });
}

} // namespace host
