/*
 * Copies the widget's palette and changes one role, so the other roles keep their colours.
 */
#include "host/ui/colors.h"

#include <QWidget>

namespace host {

void setColor(QWidget* widget, QPalette::ColorRole role, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(role, color);
    widget->setPalette(palette);
}

} // namespace host
