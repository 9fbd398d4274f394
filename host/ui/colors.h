#pragma once

#include <QColor>
#include <QPalette>

class QWidget;

// The colours the windows are drawn in, and the one way they are given to a control.
namespace host {

inline constexpr QColor kLightGrey(192, 192, 192);
inline constexpr QColor kDarkGrey(128, 128, 128);
inline constexpr QColor kLightYellow(255, 255, 128);
inline constexpr QColor kDarkRed(128, 0, 0);

// Gives one role of the widget's palette the colour.
void setColor(QWidget* widget, QPalette::ColorRole role, const QColor& color);

} // namespace host
