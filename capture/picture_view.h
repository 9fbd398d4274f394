#pragma once

#include <QImage>
#include <QWidget>

namespace capture {

// A picture shown pixel for pixel in device pixels, whatever the monitor's scale: at a device
// pixel ratio of 2 a 400-pixel capture takes 200 window pixels. It asks for the room the whole
// picture needs, so a scroll area around it shows scroll bars where the window is smaller, and
// fills any room beyond the picture with the base colour. It takes the focus and reads to a
// screen reader as an image named by its size.
class PictureView : public QWidget {
    Q_OBJECT

public:
    explicit PictureView(QWidget* parent = nullptr);

    const QImage& picture() const { return picture_; }
    void setPicture(QImage picture);
    // The window pixels that the picture takes at the current device pixel ratio; call again
    // when the ratio changes (the window moved to another monitor).
    void fitToRatio();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture_;
};

} // namespace capture
