/*
 * Works out a run's settings from the executable's path and the screen's scale, and words the
 * capture delays. readSettings fixes the program's folder first, because the help and settings
 * paths build on it, and opens the settings file once its path is known. Both calibration values
 * then come from that file through readCalibration.
 */
#include "app/startup.h"

#include "app/file_locations.h"

#include "host/runtime/numbers.h"
#include "host/runtime/profile.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace startup {

namespace {
// One more than the characters kept: a stored "-1234" is read as "-123".
constexpr int kProfileBufferSize = 5;
}

QString appFolderOf(const QString& executableDir) {
    return executableDir.endsWith(u'/') ? executableDir : executableDir + u'/';
}

QString besideExecutable(const QString& appFolder, const QString& executableFile,
                         const QString& ending) {
    // Only the last extension goes: "tool.v4.exe" with ".ini" gives "tool.v4.ini". No slash is
    // added, so appFolder must already end in one.
    return appFolder + QFileInfo(executableFile).completeBaseName() + ending;
}

std::int16_t readCalibration(const host::ProfileFile& settingsFile, const QString& key,
                             const QString& defaultValue) {
    const QString text =
        settingsFile.value(QStringLiteral("Calibration"), key, defaultValue, kProfileBufferSize);
    try {
        return host::toInt16(host::leadingNumber(text));
    } catch (const host::Error&) {
        // This conversion stands outside the try, so the default itself has to fit 16 bits;
        // otherwise the error reaches the caller.
        return host::toInt16(host::leadingNumber(defaultValue));
    }
}

AppSettings readSettings(const QString& executablePath, double twipsPerPixelX,
                         double twipsPerPixelY) {
    const QFileInfo executable(executablePath);
    AppSettings settings;
    settings.appTitle = kAppTitle;
    settings.appDate = kAppDate;
    settings.appFolder = appFolderOf(executable.absolutePath());
    settings.helpPath = helpFilePath(settings.appFolder, executable.fileName());
    settings.iniPath =
        settingsFilePath(settings.appFolder, executable.fileName(),
                         QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    settings.capture.twipsPerPixelX = host::toInt16(twipsPerPixelX);
    settings.capture.twipsPerPixelY = host::toInt16(twipsPerPixelY);
    // Read once for both values.
    const host::ProfileFile settingsFile(settings.iniPath);
    settings.capture.calibrationX =
        readCalibration(settingsFile, QStringLiteral("Calibx"), QStringLiteral("1"));
    settings.capture.calibrationY =
        readCalibration(settingsFile, QStringLiteral("Caliby"), QStringLiteral("39"));
    return settings;
}

QStringList delayItems() {
    return {QStringLiteral("none"),      QStringLiteral("2 seconds"), QStringLiteral("4 seconds"),
            QStringLiteral("6 seconds"), QStringLiteral("8 seconds"), QStringLiteral("10 seconds"),
            QStringLiteral("12 seconds")};
}

QString delayText(int seconds) {
    // Zero alone has its own word. 4 gives "4 seconds", the text delayItems holds, so the two
    // wordings must change together.
    return seconds == 0 ? QStringLiteral("none") : QStringLiteral("%1 seconds").arg(seconds);
}

QString startupAdvice() {
    return QStringLiteral("Before you run this program, maximize the memory ") +
           QStringLiteral("by closing all un-needed applications.  ") +
           QStringLiteral("As a precaution, allways save your data first.");
}

} // namespace startup
