#include "host/imaging/atomic_file.h"
#include "host/imaging/codecs.h"
#include "host/imaging/picture_format.h"

#include "host/runtime/error.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jerror.h>
#include <jpeglib.h>

namespace host {

namespace {

// From this quality on, colour is kept at full resolution (4:4:4) so that coloured text
// stays sharp; below it the usual 4:2:0 halves the file.
constexpr int kFullChromaQuality = 90;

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

} // namespace

void writeJpeg(const QImage& image, int quality, AtomicFile& file) {
    // libjpeg-turbo reads 32-bit rows directly.
    const QImage source = image.convertToFormat(QImage::Format_RGB32);
    jpeg_compress_struct info{};
    ErrorManager errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = onError;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    if (setjmp(errors.jump) != 0) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        throw Error(kErrorCannotWritePicture,
                    QStringLiteral("JPEG: %1").arg(QString::fromLatin1(errors.message)));
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(source.width());
    info.image_height = static_cast<JDIMENSION>(source.height());
    info.input_components = 4;
    info.in_color_space = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;
    jpeg_set_defaults(&info);
    const int clamped = std::clamp(quality, 1, 100);
    jpeg_set_quality(&info, clamped, TRUE);
    if (clamped >= kFullChromaQuality) {
        for (int c = 0; c < info.num_components; ++c) {
            info.comp_info[c].h_samp_factor = 1;
            info.comp_info[c].v_samp_factor = 1;
        }
    }
    if (image.dotsPerMeterX() > 0 && image.dotsPerMeterY() > 0) {
        info.density_unit = 1; // dots per inch
        info.X_density = static_cast<UINT16>(std::lround(image.dotsPerMeterX() * 0.0254));
        info.Y_density = static_cast<UINT16>(std::lround(image.dotsPerMeterY() * 0.0254));
    }
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row =
            const_cast<JSAMPROW>(source.constScanLine(static_cast<int>(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    file.write(buffer, size);
    std::free(buffer);
}

} // namespace host
