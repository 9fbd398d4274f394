#pragma once

#include <QCheckBox>

namespace output {

// A check box whose caption wraps onto as many lines as its box allows, beside an indicator
// centred on the box's height. A click anywhere in the box toggles it.
class WrappingCheckBox : public QCheckBox {
    Q_OBJECT

public:
    using QCheckBox::QCheckBox;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

} // namespace output
