#pragma once

#include <tiffio.h>

namespace host {

// The libtiff functions the program calls, from the library loaded at the first TIFF file
// rather than with the program: it brings half a dozen compression libraries along, which every
// start would load.
struct TiffLibrary {
    decltype(&::TIFFClientOpen) clientOpen;
    decltype(&::TIFFClose) close;
    decltype(&::TIFFGetField) getField;
    decltype(&::TIFFGetFieldDefaulted) getFieldDefaulted;
    decltype(&::TIFFIsTiled) isTiled;
    decltype(&::TIFFNumberOfStrips) numberOfStrips;
    decltype(&::TIFFNumberOfTiles) numberOfTiles;
    decltype(&::TIFFReadRGBAImageOriented) readRGBAImageOriented;
    decltype(&::TIFFScanlineSize64) scanlineSize64;
    decltype(&::TIFFSetField) setField;
    decltype(&::TIFFTileSize64) tileSize64;
    decltype(&::TIFFWriteDirectory) writeDirectory;
    decltype(&::TIFFWriteScanline) writeScanline;
};

// The library, loaded at the first call; throws host::Error with `errorNumber` when it cannot
// be.
const TiffLibrary& tiffLibrary(int errorNumber);

} // namespace host
