// One picture reader (SKRIMO_FUZZ_READER: readTiff, readPcx or readDcx) on any bytes: it
// gives a picture within the size limits or throws host::Error; nothing else.
#include "host/imaging/codecs.h"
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
    try {
        const QImage image = host::SKRIMO_FUZZ_READER(bytes);
        if (image.isNull() || image.width() > host::kMaxPictureSide ||
            image.height() > host::kMaxPictureSide) {
            __builtin_trap();
        }
    } catch (const host::Error&) {
        // A damaged file, reported as one.
    }
    return 0;
}
