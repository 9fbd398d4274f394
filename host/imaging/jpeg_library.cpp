/*
 * Looks up libjpeg's compression functions by name in a library opened at run time and gives them
 * out as one table, or throws an Error with the reason when the lookup fails.
 */
#include "host/imaging/jpeg_library.h"

#include "host/runtime/error.h"
#include "host/runtime/error_numbers.h"
#include "host/runtime/late_library.h"

#include <optional>

namespace host {

namespace {

// The functions, or none when the library or one of them is missing (the reason in `problem`).
std::optional<JpegLibrary> load(QString& problem) {
    LateLibrary library(QStringLiteral("jpeg"), SKRIMO_JPEG_VERSION);
    JpegLibrary jpeg{};
    // The function itself: jpeg_create_compress is a macro in jpeglib.h that adds the version and
    // struct size, so there is no symbol of that name to find.
    library.find(jpeg.createCompress, "jpeg_CreateCompress");
    library.find(jpeg.destroyCompress, "jpeg_destroy_compress");
    library.find(jpeg.finishCompress, "jpeg_finish_compress");
    library.find(jpeg.memDest, "jpeg_mem_dest");
    library.find(jpeg.setDefaults, "jpeg_set_defaults");
    library.find(jpeg.setQuality, "jpeg_set_quality");
    library.find(jpeg.startCompress, "jpeg_start_compress");
    library.find(jpeg.stdError, "jpeg_std_error");
    library.find(jpeg.writeScanlines, "jpeg_write_scanlines");
    problem = library.problem();
    return library.complete() ? std::optional(jpeg) : std::nullopt;
}

} // namespace

const JpegLibrary& jpegLibrary() {
    return foundOnce(&load, [](const QString& why) {
        return Error(kErrorCannotWritePicture,
                     QStringLiteral("JPEG: libjpeg cannot be loaded (%1)").arg(why));
    });
}

} // namespace host
