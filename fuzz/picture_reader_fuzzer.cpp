// One picture reader on any bytes: it gives a picture within the size limits or throws
// host::Error; nothing else. SKRIMO_FUZZ_READER names our own reader (readTiff, readPcx or
// readDcx); or SKRIMO_FUZZ_FORMAT names a format that Qt reads (Bmp, Gif, Jpg or Png), read as
// Skrimo reads a picture file, through the picture limits; inputs of any other format are left
// out of the corpus, so the target stays on its own reader.
#include "host/imaging/codecs.h"
#include "host/imaging/picture_files.h"
#include "host/imaging/picture_format.h"
#include "host/imaging/picture_limits.h"
#include "host/runtime/error_numbers.h"

#include <QByteArray>
#include <QImage>

#include <tiffio.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    // libtiff's complaints about damaged files would drown the fuzzer's own output.
    TIFFSetWarningHandler(nullptr);
    TIFFSetErrorHandler(nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
#ifdef SKRIMO_FUZZ_FORMAT
    if (host::formatFromSignature(bytes.left(128)) != host::PictureFormat::SKRIMO_FUZZ_FORMAT) {
        return -1;
    }
#endif
    try {
#ifdef SKRIMO_FUZZ_FORMAT
        const QImage image = host::readPicture(bytes);
#else
        const QImage image = host::SKRIMO_FUZZ_READER(bytes);
#endif
        if (image.isNull() || image.width() > host::kMaxPictureSide ||
            image.height() > host::kMaxPictureSide ||
            qint64(image.width()) * image.height() > host::kMaxPicturePixels) {
            __builtin_trap();
        }
    } catch (const host::Error&) {
        // A damaged file, reported as one.
    }
    return 0;
}
