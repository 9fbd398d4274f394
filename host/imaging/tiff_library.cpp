/*
 * Looks up the libtiff functions by name at run time and gives the TIFF reader and writer one
 * table of pointers to call through, or an error carrying the caller's own number.
 */
#include "host/imaging/tiff_library.h"

#include "host/runtime/error.h"
#include "host/runtime/late_library.h"

#include <optional>

namespace host {

namespace {

// The functions, or none when the library or one of them is missing (the reason in `problem`).
std::optional<TiffLibrary> load(QString& problem) {
    LateLibrary library(QStringLiteral("tiff"), SKRIMO_TIFF_VERSION);
    TiffLibrary tiff{};
    // The compiler cannot check that a name fits its member, whose type comes from tiffio.h; a
    // mismatched pair would call through the wrong signature.
    library.find(tiff.clientOpen, "TIFFClientOpen");
    library.find(tiff.close, "TIFFClose");
    library.find(tiff.getField, "TIFFGetField");
    library.find(tiff.getFieldDefaulted, "TIFFGetFieldDefaulted");
    library.find(tiff.isTiled, "TIFFIsTiled");
    library.find(tiff.numberOfStrips, "TIFFNumberOfStrips");
    library.find(tiff.numberOfTiles, "TIFFNumberOfTiles");
    library.find(tiff.readRGBAImageOriented, "TIFFReadRGBAImageOriented");
    library.find(tiff.scanlineSize64, "TIFFScanlineSize64");
    library.find(tiff.setField, "TIFFSetField");
    library.find(tiff.tileSize64, "TIFFTileSize64");
    library.find(tiff.writeDirectory, "TIFFWriteDirectory");
    library.find(tiff.writeScanline, "TIFFWriteScanline");
    problem = library.problem();
    // All or nothing, since callers use the pointers without testing them for null.
    return library.complete() ? std::optional(tiff) : std::nullopt;
}

} // namespace

const TiffLibrary& tiffLibrary(int errorNumber) {
    // The reason load() leaves in `problem` arrives here as `why`.
    return foundOnce(&load, [errorNumber](const QString& why) {
        return Error(errorNumber, QStringLiteral("TIFF: libtiff cannot be loaded (%1)").arg(why));
    });
}

} // namespace host
