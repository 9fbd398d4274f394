#include "output/save_step.h"

#include "host/error.h"
#include "host/imaging/image_man.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QStandardPaths>
#include <QWidget>

namespace output {

namespace {

constexpr std::int16_t kModeSetting = 2;
constexpr std::int16_t kGifColors = 256;
constexpr std::int16_t kBitmapColors = 16;
constexpr std::int16_t kJpegQuality = 100;

// Writes the held image as the scratch BMP: in the application folder when that works, else
// in the user's cache folder (an installed program's folder is not writable). Returns the
// path written; when neither works, the application folder's error is the one reported.
QString writeScratch(host::ImageMan& image, const QString& appFolder) {
    try {
        const QString path = scratchPath(appFolder);
        image.SaveFile(path);
        return path;
    } catch (const host::Error& appFolderError) {
        const QString fallback = fallbackScratchPath();
        try {
            QDir().mkpath(QFileInfo(fallback).path());
            image.SaveFile(fallback);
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

void saveStep(const SaveTargets& targets, const QString& appFolder, const QString& savedPath,
              bool sixteenColors) {
    host::ImageMan& image = targets.image;
    image.setModeSetting(kModeSetting);
    const QString key = formatKey(savedPath);
    if (key == QLatin1String("GIF")) {
        if (image.ColorCount() > kGifColors) {
            image.ReduceColors(kGifColors, false, true);
            image.Refresh();
        }
    } else if (key == QLatin1String("BMP")) {
        if (sixteenColors) {
            image.ReduceColors(kBitmapColors, false, true);
            image.Refresh();
        }
    } else if (key == QLatin1String("JPG")) {
        const QString scratch = writeScratch(image, appFolder);
        QCoreApplication::processEvents();
        image.setImageFile(scratch);
        image.Refresh();
        image.setJpegQuality(kJpegQuality);
    }
    image.setModeSetting(kModeSetting);
    image.SaveFile(savedPath);
    targets.mainWindow.setWindowTitle(QStringLiteral("Saved to ") + savedPath);
    targets.statusbox.setText(QString());
}

} // namespace output
