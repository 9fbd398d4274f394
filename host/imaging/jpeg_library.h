#pragma once

#include <cstdio> // jpeglib.h needs FILE

#include <jpeglib.h>

namespace host {

// The libjpeg functions the program calls, from the library loaded at the first JPEG save
// rather than with the program, which starts sooner without it.
struct JpegLibrary {
    decltype(&::jpeg_CreateCompress) createCompress;
    decltype(&::jpeg_destroy_compress) destroyCompress;
    decltype(&::jpeg_finish_compress) finishCompress;
    decltype(&::jpeg_mem_dest) memDest;
    decltype(&::jpeg_set_defaults) setDefaults;
    decltype(&::jpeg_set_quality) setQuality;
    decltype(&::jpeg_start_compress) startCompress;
    decltype(&::jpeg_std_error) stdError;
    decltype(&::jpeg_write_scanlines) writeScanlines;
};

// The library, loaded at the first call; throws host::Error (a picture that cannot be written)
// when it cannot be.
const JpegLibrary& jpegLibrary();

} // namespace host
