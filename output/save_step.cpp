#include "output/save_step.h"

#include "host/imaging/held_image.h"
#include "host/runtime/error.h"
#include "host/runtime/log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace output {

namespace {

constexpr std::int16_t kGifColors = 256;
constexpr std::int16_t kBitmapColors = 16;
constexpr std::int16_t kJpegQuality = 100;

// Writes the held image as the scratch BMP: in the application folder when that works, else
// in the user's cache folder (an installed program's folder is not writable). Returns the
// path written; when neither works, the application folder's error is the one reported.
QString writeScratch(host::HeldImage& image, const QString& appFolder) {
    try {
        const QString path = scratchPath(appFolder);
        image.save(path);
        return path;
    } catch (const host::Error& appFolderError) {
        const QString fallback = fallbackScratchPath();
        qCDebug(lcSkrimo, "scratch file in the application folder failed (%s); using %s",
                qUtf8Printable(appFolderError.text()), qUtf8Printable(fallback));
        try {
            QDir().mkpath(QFileInfo(fallback).path());
            image.save(fallback);
            return fallback;
        } catch (const host::Error&) {
            throw appFolderError;
        }
    }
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
    const QString key = formatKey(savedPath);
    if (key == QLatin1String("GIF")) {
        if (image.colorCount() > kGifColors) {
            image.reduceColors(kGifColors, false, true);
        }
    } else if (key == QLatin1String("BMP")) {
        if (sixteenColors) {
            image.reduceColors(kBitmapColors, false, true);
        }
    } else if (key == QLatin1String("JPG")) {
        const QString scratch = writeScratch(image, appFolder);
        QCoreApplication::processEvents();
        image.load(scratch);
        image.setJpegQuality(kJpegQuality);
    }
    image.save(savedPath);
}

} // namespace output
