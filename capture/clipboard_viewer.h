#pragma once

#include <QImage>
#include <QWidget>

class QScrollArea;

namespace host {
class FormGeometry;
class Platform;
} // namespace host

namespace capture {

class PictureView;

// The clipboard viewer: shows the clipboard's picture from its top-left corner, pixel for
// pixel in device pixels, with scroll bars where it is larger than the window; read afresh
// each time the window becomes active. The picture holds the focus (arrows and Page keys
// scroll, Home and End go to the corners); Esc closes the window. The user may close it;
// whoever shows it next makes a new one.
class ClipboardViewer : public QWidget {
    Q_OBJECT

public:
    explicit ClipboardViewer(host::Platform& platform);

    host::FormGeometry& form() { return *form_; }
    const QImage& picture() const;

    // Reads the clipboard's picture and shows it: at once when it is ours, else once its
    // owner has sent it (or shows none when the owner does not answer in time).
    void readClipboard();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    host::Platform& platform_;
    host::FormGeometry* form_ = nullptr;
    QScrollArea* scroller_ = nullptr;
    PictureView* view_ = nullptr;
    quint64 reads_ = 0;
};

} // namespace capture
