/*
 * Writes a picture as a single-image GIF through giflib. gifPixels() brings it down to palette
 * indexes, whose colours become the global colour table, and the rows then go to giflib one by
 * one, which hands its encoded bytes to the AtomicFile through writeToFile(). Once the GIF is
 * open, success and giflib's failures alike leave through finish(), which closes it and frees the
 * colour map.
 */
#include "host/imaging/atomic_file.h"
#include "host/imaging/codecs.h"
#include "host/imaging/color_quantizer.h"
#include "host/imaging/exact_palette.h"
#include "host/imaging/gif_library.h"
#include "host/imaging/picture_format.h"

#include "host/runtime/error.h"

namespace host {

namespace {

int writeToFile(GifFileType* gif, const GifByteType* data, int length) {
    // UserData is the file given to open() in writeGif().
    static_cast<AtomicFile*>(gif->UserData)->write(data, static_cast<std::size_t>(length));
    return length;
}

[[noreturn]] void fail(const GifLibrary& giflib, int code) {
    throw Error(kErrorCannotWritePicture,
                QStringLiteral("GIF: %1").arg(QString::fromLatin1(giflib.errorString(code))));
}

// The image's own colours when it has at most 256 of them, else those of a dithered reduction:
// palette indexes a row at a time.
ExactPalette gifPixels(const QImage& image) {
    if (std::optional<ExactPalette> exact = ExactPalette::of(image, 256)) {
        return *std::move(exact);
    }
    // The reduction is a palette image of at most 256 colours, so of() takes it as it is and has a
    // value.
    return *ExactPalette::of(reduceColors(image, 256, true), 256);
}

} // namespace

void writeGif(const QImage& image, AtomicFile& file) {
    const GifLibrary& giflib = gifLibrary();
    ExactPalette pixels = gifPixels(image);
    const QList<QRgb>& table = pixels.colors();
    // A GIF colour table has a power of two of entries, at least 2: 5 colours take 3 bits and 8
    // entries, the last 3 black.
    int bits = 1;
    while ((1 << bits) < table.size()) {
        ++bits;
    }
    ColorMapObject* map = giflib.makeMapObject(1 << bits, nullptr);
    if (map == nullptr) {
        fail(giflib, E_GIF_ERR_NOT_ENOUGH_MEM);
    }
    for (int i = 0; i < map->ColorCount; ++i) {
        const QRgb c = i < table.size() ? table[i] : 0;
        map->Colors[i] = {static_cast<GifByteType>(qRed(c)), static_cast<GifByteType>(qGreen(c)),
                          static_cast<GifByteType>(qBlue(c))};
    }

    int error = 0;
    GifFileType* gif = giflib.open(&file, writeToFile, &error);
    if (gif == nullptr) {
        giflib.freeMapObject(map);
        fail(giflib, error);
    }
    const auto finish = [&](bool ok) {
        // Read before closing, which frees gif.
        const int code = gif->Error;
        int closeError = 0;
        const bool closed = giflib.closeFile(gif, &closeError) != GIF_ERROR;
        // giflib keeps a copy of its own for the screen description, so this map is still ours to
        // free.
        giflib.freeMapObject(map);
        if (!ok || !closed) {
            fail(giflib, code != 0 ? code : closeError);
        }
    };
    const int width = pixels.width();
    const int height = pixels.height();
    if (giflib.putScreenDesc(gif, width, height, bits, 0, map) == GIF_ERROR ||
        giflib.putImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_ERROR) {
        // Does not return: fail() throws.
        finish(false);
    }
    for (int y = 0; y < height; ++y) {
        // giflib takes a non-const row but does not change it.
        auto* row = const_cast<GifPixelType*>(pixels.row(y));
        if (giflib.putLine(gif, row, width) == GIF_ERROR) {
            finish(false);
        }
    }
    finish(true);
}

} // namespace host
