#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>

class QLabel;
class Mainform;
struct AppState;

namespace host {
class FormGeometry;
class Platform;
} // namespace host

// The frozen-screen window: a borderless window over the whole screen that shows the frozen
// image and lets the user mark a rectangle on it with the mouse. The rubber band is drawn at
// paint time with an inverting raster operation, never into the frozen image.
class Pictureform : public QWidget {
    Q_OBJECT

public:
    Pictureform(AppState& state, host::Platform& platform, Mainform& mainform);

    host::FormGeometry& form() { return *form_; }

    // The frozen image, with the screen's pixel at its corner.
    QImage& frozenImage() { return frozen_; }

    // Shows the window over the whole screen and takes the keyboard; runs Activate.
    void showFrozen();
    // Moves the window out of sight and gives the keyboard back.
    void park();
    bool isParked() const { return parked_; }

    // Handlers, with positions in twips.
    void Activate();
    void MouseDown(Qt::MouseButton button, double x, double y);
    void MouseMove(Qt::MouseButtons buttons, double x, double y);
    void MouseUp(double x, double y);
    void KeyDown(int keyCode);

    QLabel* Dimbox = nullptr;
    QLabel* Yellowbox = nullptr;
    // The rubber band's place in twips and whether it shows.
    QRect rubberTwips() const { return rubber_; }
    bool rubberVisible() const { return rubberVisible_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void Load();
    void setRubber(const QRect& twips);
    void setRubberVisible(bool visible);
    void moveLabel(QLabel* label, double leftTwips, double topTwips);
    QRect rubberPixels() const;
    void copySelection(const QRect& copy);

    AppState& state_;
    host::Platform& platform_;
    Mainform& mainform_;
    host::FormGeometry* form_ = nullptr;
    QImage frozen_;
    QRect rubber_;
    bool rubberVisible_ = false;
    bool parked_ = true;
};
