#pragma once

#include "host/screen.h"

namespace host {

// What the desktop portal does with a screenshot without a dialog. A back end that leaves the
// question to the portal (GNOME's) makes it ask the user "Allow Applications to Take
// Screenshots?" at the first request, unless the permission store already holds the answer;
// others (KDE's, the wlroots one) never ask.
Screen::Permission portalScreenshotPermission();

} // namespace host
