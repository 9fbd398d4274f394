#include "app/file_locations.h"

#include "app/startup.h"

#include <QDir>
#include <QFileInfo>

namespace startup {

namespace {

// The first of the paths that exists, or the first one when none does.
QString firstExisting(const QStringList& paths) {
    for (const QString& path : paths) {
        if (QFileInfo::exists(path)) {
            return path;
        }
    }
    return paths.constFirst();
}

} // namespace

QString helpFilePath(const QString& appFolder, const QString& executableFile) {
    return firstExisting(
        {besideExecutable(appFolder, executableFile, QStringLiteral(".html")),
         QDir::cleanPath(appFolder + QStringLiteral("../share/skrimo/skrimo.html"))});
}

QString settingsFilePath(const QString& appFolder, const QString& executableFile,
                         const QString& configHome) {
    const QString beside = besideExecutable(appFolder, executableFile, QStringLiteral(".ini"));
    // The base directory rules ignore a relative folder: it would depend on where the program
    // was started.
    if (configHome.isEmpty() || QDir::isRelativePath(configHome)) {
        return beside;
    }
    return firstExisting({beside, QDir(configHome).filePath(QStringLiteral("skrimo/skrimo.ini"))});
}

} // namespace startup
