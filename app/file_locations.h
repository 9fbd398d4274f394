#pragma once

#include <QString>

// Where the help file and the settings file are found: beside the executable, as in the
// program's own folder, and in the places an installed copy uses, whose folder is not the
// user's.
namespace startup {

// The help file beside the executable when it is there, otherwise the installed one
// (share/skrimo/skrimo.html beside the executable's bin folder) when that is there. When
// neither is, the one beside the executable, so the help window names where it belongs.
QString helpFilePath(const QString& appFolder, const QString& executableFile);

// The settings file beside the executable when it is there (it wins), otherwise
// skrimo/skrimo.ini in the user's configuration folder (configHome, $XDG_CONFIG_HOME) when that
// is there; a relative configHome counts as none. When neither is, the one beside the
// executable: a missing file gives the defaults.
QString settingsFilePath(const QString& appFolder, const QString& executableFile,
                         const QString& configHome);

} // namespace startup
