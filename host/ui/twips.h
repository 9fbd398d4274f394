#pragma once

#include "host/runtime/units.h"

#include <QRect>

class QFont;
class QWidget;

namespace host {

class Screen;

// A rectangle given in twips, in pixels of the screen.
QRect pixelsFromTwips(double left, double top, double width, double height, const Screen& screen);

// Places a control within its window's client area, in twips.
void placeTwips(QWidget* control, double left, double top, double width, double height,
                const Screen& screen);

// The platform's default sans-serif user-interface font at the given size and weight.
QFont uiFont(double points, bool bold);

} // namespace host
