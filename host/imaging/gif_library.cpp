/*
 * Fills a table of giflib function pointers by looking each up by name in a library opened at run
 * time, and hands out that table or throws the reason as an Error.
 */
#include "host/imaging/gif_library.h"

#include "host/runtime/error.h"
#include "host/runtime/error_numbers.h"
#include "host/runtime/late_library.h"

#include <optional>

namespace host {

namespace {

// The functions, or none when the library or one of them is missing (the reason in `problem`).
std::optional<GifLibrary> load(QString& problem) {
    LateLibrary library(QStringLiteral("gif"), SKRIMO_GIF_VERSION);
    GifLibrary gif{};
    // Nothing at compile time ties a name to its member: each string must name the function whose
    // type gif_library.h gives that member.
    library.find(gif.closeFile, "EGifCloseFile");
    library.find(gif.errorString, "GifErrorString");
    library.find(gif.freeMapObject, "GifFreeMapObject");
    library.find(gif.makeMapObject, "GifMakeMapObject");
    library.find(gif.open, "EGifOpen");
    library.find(gif.putImageDesc, "EGifPutImageDesc");
    library.find(gif.putLine, "EGifPutLine");
    library.find(gif.putScreenDesc, "EGifPutScreenDesc");
    problem = library.problem();
    return library.complete() ? std::optional(gif) : std::nullopt;
}

} // namespace

const GifLibrary& gifLibrary() {
    return foundOnce(&load, [](const QString& why) {
        return Error(kErrorCannotWritePicture,
                     QStringLiteral("GIF: giflib cannot be loaded (%1)").arg(why));
    });
}

} // namespace host
