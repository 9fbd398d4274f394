#pragma once

#include <QImage>
#include <QWidget>

class QLineEdit;

namespace host {
class FormGeometry;
class Platform;
} // namespace host

// The clipboard viewer: shows the clipboard's picture at its top-left corner, unscaled, read
// afresh each time the window becomes active.
class Clipform : public QWidget {
    Q_OBJECT

public:
    explicit Clipform(host::Platform& platform);

    host::FormGeometry& form() { return *form_; }
    const QImage& picture() const { return picture_; }

    void Activate();

    QLineEdit* Utility = nullptr;

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Load();

    host::Platform& platform_;
    host::FormGeometry* form_ = nullptr;
    QImage picture_;
};
