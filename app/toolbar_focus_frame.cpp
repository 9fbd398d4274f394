#include "app/toolbar_focus_frame.h"

#include <QPainter>

ToolbarFocusFrame::ToolbarFocusFrame(QWidget& clientArea)
    : QWidget(&clientArea) {
    setObjectName(QStringLiteral("toolbarFocusFrame"));
    // The button under it takes the mouse; the frame only shows where the keyboard is.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void ToolbarFocusFrame::follow(QWidget* button) {
    if (button == nullptr) {
        hide();
        return;
    }
    setGeometry(button->geometry());
    raise();
    show();
}

void ToolbarFocusFrame::paintEvent(QPaintEvent* /*event*/) {
    // Black and white dots inside the raised edge: seen on the classic grey and on the
    // picture's dark lines alike.
    QPainter painter(this);
    const QRect frame = rect().adjusted(3, 3, -4, -4);
    painter.setPen(QPen(Qt::white, 1));
    painter.drawRect(frame);
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter.drawRect(frame);
}
