#pragma once

#include <QAccessible>
#include <QString>

class QLabel;
class QWidget;

namespace host {

// What a screen reader is told about a widget whose class does not say it: a picture label
// that works as a button, a top-level widget that is a dialog, a label that is a status line.
// Set before the widget is first shown.
void setAccessibleRole(QWidget* widget, QAccessible::Role role);

// A label whose changes a screen reader follows: a status line, named by its text.
void makeStatusLine(QLabel* line);

// Shows `shown` on a status line and tells a screen reader `spoken` (the shown text, on one
// line, when empty): the line's accessible name changes, which raises the events screen readers
// follow. The best channel Qt 6.4 offers on Linux: its AT-SPI bridge drops QAccessible::Alert
// and has no announcement event.
void announce(QLabel* line, const QString& shown, const QString& spoken = {});

} // namespace host
