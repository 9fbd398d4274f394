#pragma once

#include <gif_lib.h>

namespace host {

// The giflib functions the program calls, from the library loaded at the first GIF save rather
// than with the program, which starts sooner without it.
struct GifLibrary {
    decltype(&::EGifCloseFile) closeFile;
    decltype(&::GifErrorString) errorString;
    decltype(&::GifFreeMapObject) freeMapObject;
    decltype(&::GifMakeMapObject) makeMapObject;
    decltype(&::EGifOpen) open;
    decltype(&::EGifPutImageDesc) putImageDesc;
    decltype(&::EGifPutLine) putLine;
    decltype(&::EGifPutScreenDesc) putScreenDesc;
};

// The library, loaded at the first call; throws host::Error (a picture that cannot be written)
// when it cannot be.
const GifLibrary& gifLibrary();

} // namespace host
