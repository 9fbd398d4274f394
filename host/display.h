#pragma once

#include <QString>

namespace host {

// Chooses the window system before Qt starts and checks that it can be reached. Returns an
// empty text when the program can go on, otherwise one line that says what is missing.
QString prepareDisplay();

} // namespace host
