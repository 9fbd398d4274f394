#pragma once

#include <QLineEdit>

namespace output {

// A text box in the window's own colour that still reads as a field: a sunken frame, the
// caret, and a highlighted edge while it has the focus, so nobody takes it for disabled.
class SunkenField : public QLineEdit {
    Q_OBJECT

public:
    explicit SunkenField(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace output
