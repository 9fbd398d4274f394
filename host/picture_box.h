#pragma once

#include <QImage>
#include <QWidget>

namespace host {

class Screen;

// An invisible picture box that keeps what is copied into it: the staging bitmap through which
// a capture goes to the clipboard. Its persistent image is the area the last copy wrote.
class PictureBox : public QWidget {
public:
    PictureBox(const Screen& screen, QWidget* parent);

    void setWidth(double twips);
    void setHeight(double twips);
    // Erases the box to its background.
    void clear() { image_ = QImage(); }
    // Copies `area` of `source` to the box's corner; parts of the area beyond the source are
    // black.
    void copyFrom(const QImage& source, const QRect& area);
    const QImage& image() const { return image_; }

private:
    const Screen& screen_;
    QImage image_;
};

} // namespace host
