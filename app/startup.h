#pragma once

#include "app/app_settings.h"
#include "host/runtime/profile.h"

#include <QString>
#include <QStringList>

#include <cstdint>

// The start-up sequence's rules that need no window.
namespace startup {

inline const QString kAppTitle = QStringLiteral("Skrimo v4.1");
inline const QString kAppDate = QStringLiteral(" (6-Mar-1997)");

// The folder that holds the executable, always ending in "/".
QString appFolderOf(const QString& executableDir);

// AppFolder, the executable's name without its extension, then the given ending.
QString besideExecutable(const QString& appFolder, const QString& executableFile,
                         const QString& ending);

// One calibration offset from the settings file: section "Calibration", the value
// cut to 4 characters and read by the leading-number rule. A number that does not fit in
// 16 bits gives the key's default.
std::int16_t readCalibration(const host::ProfileFile& settingsFile, const QString& key,
                             const QString& defaultValue);

// The settings of the run of the executable at executablePath, on a screen with these twips
// per pixel.
AppSettings readSettings(const QString& executablePath, double twipsPerPixelX,
                         double twipsPerPixelY);

QStringList delayItems();

// The delay's text as the delay list words it ("none", "4 seconds"), for any whole number of
// seconds.
QString delayText(int seconds);

QString startupAdvice();

} // namespace startup
