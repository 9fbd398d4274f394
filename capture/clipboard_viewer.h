#pragma once

#include <QImage>
#include <QWidget>

class QLineEdit;

namespace host {
class FormGeometry;
class Platform;
} // namespace host

namespace capture {

// The clipboard viewer: shows the clipboard's picture at its top-left corner, unscaled, read
// afresh each time the window becomes active. The user may close it; whoever shows it next
// makes a new one.
class ClipboardViewer : public QWidget {
    Q_OBJECT

public:
    explicit ClipboardViewer(host::Platform& platform);

    host::FormGeometry& form() { return *form_; }
    const QImage& picture() const { return picture_; }

    // Reads the clipboard's picture and shows it: at once when it is ours, else once its
    // owner has sent it (or shows none when the owner does not answer in time).
    void readClipboard();

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void showPicture(QImage picture);

    host::Platform& platform_;
    host::FormGeometry* form_ = nullptr;
    // Holds the keyboard focus beyond the right edge, where its caret is never seen.
    QLineEdit* focusHolder_ = nullptr;
    QImage picture_;
    quint64 reads_ = 0;
};

} // namespace capture
