#include "host/imaging/jpeg_compressor.h"

#include "host/imaging/jpeg_library.h"
#include "host/runtime/error.h"
#include "host/runtime/error_numbers.h"

#include <QImage>
#include <QtGlobal>

#include <algorithm>
#include <array>
#include <cmath>
#include <csetjmp>
#include <cstdio>

#include <jerror.h>

namespace host {

namespace {

// From this quality on, colour is kept at full resolution (4:4:4) so that coloured text
// stays sharp; below it the usual 4:2:0 halves the file.
constexpr int kFullChromaQuality = 90;
// Rows go to libjpeg an MCU row at a time at most.
constexpr int kBatchRows = 16;

int clampedQuality(const JpegPicture& picture) {
    return std::clamp(picture.quality, 1, 100);
}

struct ErrorManager {
    jpeg_error_mgr base{};
    std::jmp_buf jump{};
    char message[JMSG_LENGTH_MAX]{};
};

[[noreturn]] void onError(j_common_ptr info) {
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, manager->message);
    std::longjmp(manager->jump, 1);
}

// A compress object writing into memory. libjpeg reports a failure by a long jump, which lands
// in guarded() on the same thread, where it becomes a host::Error; nothing between the two has
// a destructor to skip.
class Compressor {
public:
    Compressor()
        : jpeg_(jpegLibrary()) {
        info_.err = jpeg_.stdError(&errors_.base);
        errors_.base.error_exit = onError;
    }
    ~Compressor() {
        jpeg_.destroyCompress(&info_);
        std::free(buffer_);
    }
    Compressor(const Compressor&) = delete;
    Compressor& operator=(const Compressor&) = delete;

    // Sets up for `height` rows of the picture, with a restart marker due every
    // `restartInterval` MCUs (none for 0).
    void start(const JpegPicture& picture, int height, unsigned restartInterval) {
        guarded([this, &picture, height, restartInterval] {
            jpeg_.createCompress(&info_, JPEG_LIB_VERSION, sizeof(info_));
            jpeg_.memDest(&info_, &buffer_, &size_);
            info_.image_width = static_cast<JDIMENSION>(picture.width);
            info_.image_height = static_cast<JDIMENSION>(height);
            info_.input_components = 4;
            info_.in_color_space = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;
            jpeg_.setDefaults(&info_);
            const int quality = clampedQuality(picture);
            jpeg_.setQuality(&info_, quality, TRUE);
            if (quality >= kFullChromaQuality) {
                for (int c = 0; c < info_.num_components; ++c) {
                    info_.comp_info[c].h_samp_factor = 1;
                    info_.comp_info[c].v_samp_factor = 1;
                }
            }
            if (picture.dotsPerMeterX > 0 && picture.dotsPerMeterY > 0) {
                info_.density_unit = 1; // dots per inch
                info_.X_density = static_cast<UINT16>(std::lround(picture.dotsPerMeterX * 0.0254));
                info_.Y_density = static_cast<UINT16>(std::lround(picture.dotsPerMeterY * 0.0254));
            }
            info_.restart_interval = restartInterval;
            jpeg_.startCompress(&info_, TRUE);
        });
    }

    void write(JSAMPARRAY rows, int count) {
        guarded([this, rows, count] {
            jpeg_.writeScanlines(&info_, rows, static_cast<JDIMENSION>(count));
        });
    }

    // The bytes so far. libjpeg writes the frame and scan headers on the first call for rows,
    // so a call for none gives the whole header.
    JpegBytes header() {
        write(nullptr, 0);
        const auto size = static_cast<std::size_t>(info_.dest->next_output_byte - buffer_);
        return release(size);
    }

    JpegBytes finish() {
        guarded([this] { jpeg_.finishCompress(&info_); });
        return release(size_);
    }

private:
    template <typename Step> void guarded(const Step& step) {
        if (setjmp(errors_.jump) != 0) {
            throw Error(kErrorCannotWritePicture,
                        QStringLiteral("JPEG: %1").arg(QString::fromLatin1(errors_.message)));
        }
        step();
    }

    JpegBytes release(std::size_t size) {
        JpegBytes bytes{std::unique_ptr<unsigned char, JpegBytes::Free>(buffer_), size};
        buffer_ = nullptr;
        return bytes;
    }

    const JpegLibrary& jpeg_;
    jpeg_compress_struct info_{};
    ErrorManager errors_;
    unsigned char* buffer_ = nullptr;
    unsigned long size_ = 0;
};

} // namespace

JpegPicture jpegPictureOf(const QImage& rgb32, int quality) {
    return {rgb32.width(),
            rgb32.height(),
            quality,
            rgb32.dotsPerMeterX(),
            rgb32.dotsPerMeterY(),
            [&rgb32](int y) {
                return rgb32.constScanLine(y);
            }};
}

int mcuSize(const JpegPicture& picture) {
    return clampedQuality(picture) >= kFullChromaQuality ? 8 : 16;
}

JpegBytes compressRows(const JpegPicture& picture, int first, int count) {
    Compressor compressor;
    compressor.start(picture, count, 0);
    std::array<JSAMPROW, kBatchRows> rows{};
    for (int y = first; y < first + count; y += kBatchRows) {
        const int n = std::min(kBatchRows, first + count - y);
        for (int i = 0; i < n; ++i) {
            rows[std::size_t(i)] = const_cast<JSAMPROW>(picture.row(y + i));
        }
        compressor.write(rows.data(), n);
    }
    return compressor.finish();
}

JpegBytes jpegHeader(const JpegPicture& picture, unsigned restartInterval) {
    Compressor compressor;
    compressor.start(picture, picture.height, restartInterval);
    return compressor.header();
}

} // namespace host
