#pragma once

#include <QWidget>

// The dotted focus rectangle over the toolbar button that has the keyboard focus. Drawn on its
// own see-through widget laid over the button, so the button's stored faces stay as they are.
class ToolbarFocusFrame : public QWidget {
public:
    explicit ToolbarFocusFrame(QWidget& clientArea);

    // Over `button` while it has the focus; hidden when no button has it (null).
    void follow(QWidget* button);

protected:
    void paintEvent(QPaintEvent* event) override;
};
