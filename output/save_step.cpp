#include "output/save_step.h"

#include "host/imaging/held_image.h"
#include "host/imaging/picture_files.h"
#include "host/runtime/error.h"
#include "host/runtime/log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <exception>
#include <future>
#include <optional>

namespace output {

namespace {

constexpr std::int16_t kGifColors = 256;
constexpr std::int16_t kBitmapColors = 16;
constexpr std::int16_t kJpegQuality = 100;

// Writes the held image as the scratch BMP, a private file: in the application folder when
// that works, else in the user's cache folder (an installed program's folder is not writable).
// Returns the file written; when neither works, the application folder's error is the one
// reported, with the scratch files named (the message adds only the picture's own path).
host::ScratchPictureFile writeScratch(const host::HeldImage& image, const QString& appFolder) {
    const QString path = scratchPath(appFolder);
    try {
        return host::ScratchPictureFile(image.image(), path);
    } catch (const host::Error& appFolderError) {
        const QString fallback = fallbackScratchPath();
        qCDebug(lcSkrimo, "scratch file in the application folder failed (%s); using %s",
                qUtf8Printable(appFolderError.text()), qUtf8Printable(fallback));
        try {
            QDir().mkpath(QFileInfo(fallback).path());
            return host::ScratchPictureFile(image.image(), fallback);
        } catch (const host::Error&) {
            throw host::Error(appFolderError.number(),
                              QStringLiteral("Cannot write the scratch file %1 (nor %2): %3")
                                  .arg(path, fallback, appFolderError.text()));
        }
    }
}

// The save's one yield to the event loop, so that windows just moved or hidden repaint. Nothing
// that runs now can change the held image: the save holds it.
void yieldToEvents() {
    qCDebug(lcTrace, "save yields");
    QCoreApplication::processEvents();
}

// The JPG is made from the picture that the scratch file holds, read back from the file
// written (another instance may take over its name meanwhile). Where reading it back gives the
// held image unchanged, the JPG is encoded while another thread writes the scratch file, and
// the file is not read back; the target is replaced only once the scratch file is written, as
// in the plain order.
void saveJpegThroughScratch(host::HeldImage& image, const QString& appFolder,
                            const QString& savedPath) {
    if (!host::bmpReadsBackUnchanged(image.image())) {
        const host::ScratchPictureFile scratch = writeScratch(image, appFolder);
        yieldToEvents();
        image.replace(scratch.read());
        image.setJpegQuality(kJpegQuality);
        image.save(savedPath);
        return;
    }
    const host::HeldImage written = image;
    auto scratch = std::async(std::launch::async,
                              [&written, &appFolder] { return writeScratch(written, appFolder); });
    std::optional<host::PendingPictureFile> jpeg;
    std::exception_ptr jpegFailure;
    try {
        jpeg.emplace(written.image(), savedPath, kJpegQuality);
    } catch (...) {
        jpegFailure = std::current_exception();
    }
    scratch.get(); // the scratch file's failure is the one reported: its step comes first
    yieldToEvents();
    image.replace(written.image());
    image.setJpegQuality(kJpegQuality);
    if (jpegFailure) {
        std::rethrow_exception(jpegFailure);
    }
    jpeg->commit();
}

} // namespace

QString formatKey(const QString& savedPath) {
    return savedPath.right(3).toUpper();
}

QString scratchPath(const QString& appFolder) {
    return appFolder + QStringLiteral("temp.bmp");
}

QString fallbackScratchPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/skrimo/temp.bmp");
}

void saveStep(host::HeldImage& image, const QString& appFolder, const QString& savedPath,
              bool sixteenColors) {
    qCDebug(lcTrace, "save begins");
    const host::HeldImage::SaveHold hold(image);
    // The preparation works on a copy, which becomes the held image only once the file is
    // written: a save that fails leaves the held image as it was.
    host::HeldImage prepared = image;
    const QString key = formatKey(savedPath);
    if (key == QLatin1String("GIF")) {
        if (prepared.hasMoreColorsThan(kGifColors)) {
            prepared.reduceColors(kGifColors, false, true);
        }
    } else if (key == QLatin1String("BMP")) {
        if (sixteenColors) {
            prepared.reduceColors(kBitmapColors, false, true);
        }
    }
    if (key == QLatin1String("JPG")) {
        saveJpegThroughScratch(prepared, appFolder, savedPath);
    } else {
        prepared.save(savedPath);
    }
    image = prepared;
    qCDebug(lcTrace, "save ends");
}

} // namespace output
