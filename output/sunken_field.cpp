#include "output/sunken_field.h"

#include "host/ui/colors.h"

#include <QPainter>
#include <qdrawutil.h>

namespace output {

namespace {
constexpr int kFrameWidth = 2; // pixels: a dark and a light line on each side
} // namespace

SunkenField::SunkenField(QWidget* parent)
    : QLineEdit(parent) {
    // The frame is drawn here, in the window's colours, instead of the style's flat one.
    setFrame(false);
    setTextMargins(kFrameWidth + 1, kFrameWidth, kFrameWidth + 1, kFrameWidth);
}

void SunkenField::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    QPainter painter(this);
    // The classic sunken edge: dark grey and black above and left, white and grey below and
    // right, whatever the style's own shades.
    QPalette edges = palette();
    edges.setColor(QPalette::Dark, host::kDarkGrey);
    edges.setColor(QPalette::Shadow, Qt::black);
    edges.setColor(QPalette::Light, Qt::white);
    edges.setColor(QPalette::Midlight, host::kLightGrey);
    qDrawWinPanel(&painter, rect(), edges, true);
    if (hasFocus()) {
        painter.setPen(palette().color(QPalette::Highlight));
        painter.drawRect(
            rect().adjusted(kFrameWidth, kFrameWidth, -kFrameWidth - 1, -kFrameWidth - 1));
    }
}

} // namespace output
