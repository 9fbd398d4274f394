#pragma once

#include "capture/capture_settings.h"

#include <QString>

// What start-up learns once and nothing changes afterwards.
struct AppSettings {
    QString appTitle;  // "Skrimo v4.1"
    QString appDate;   // " (6-Mar-1997)"
    QString appFolder; // the executable's folder, ending in "/"
    QString iniPath;   // the settings file's path
    QString helpPath;  // the help file's path
    capture::CaptureSettings capture;
};
