#pragma once

#include "capture/capture_settings.h"
#include "capture/rubber_band.h"
#include "capture/selection.h"

#include <QEvent>
#include <QImage>
#include <QRect>
#include <QWidget>

#include <optional>

class QLabel;
class QScreen;

namespace host {
class FormGeometry;
class Platform;
struct Monitor;
} // namespace host

namespace capture {

// The frozen-screen window: a borderless window over the whole desktop that shows the frozen
// image and lets the user mark a rectangle on it with the mouse, with a live size read-out and
// the arrow keys to move the upper-left corner by a pixel. It reports the outcome; the
// capture itself is the capturer's.
//
// The keyboard alone marks a rectangle too: before a drag the arrow keys move the pointer (a
// pixel, ten with Shift), Enter or Space presses the button where it stands, the arrows then
// drag, and Enter or Space releases, each step taking the mouse's own path. Where the program
// may not move the pointer the window draws its own crosshair for it.
//
// It works in device pixels: the image is drawn pixel for pixel whatever the monitors' scale,
// and the selection's twips are device pixels times the twips per pixel, so the read-out and
// the copy count the monitors' own pixels. Its labels are sized in window pixels like any
// window's controls.
class FrozenScreenWindow : public QWidget {
    Q_OBJECT

public:
    FrozenScreenWindow(const CaptureSettings& settings, host::Platform& platform);

    host::FormGeometry& form() { return *form_; }

    // The frozen image, with the desktop's pixel at its corner.
    QImage& frozenImage() { return frozen_; }
    // Sizes the window to cover `desktop` (device pixels) when it is shown.
    void cover(const QRect& desktop);
    // Where the compositor places the windows: the window shows `monitor`'s part of the frozen
    // image of `desktop`, full screen on that monitor, pixel for pixel.
    void coverMonitor(const host::Monitor& monitor, const QRect& desktop);
    // Shows another window's frozen image (shared, not copied).
    void showImage(const QImage& image) { frozen_ = image; }
    const Selection& selection() const { return selection_; }
    // A new freeze: the selection's rectangle starts afresh.
    void resetSelection() { selection_.rect = {}; }

    // Readies what the next showFrozen() shows besides the frozen image, while the capture's
    // delay runs.
    void prepareShow();
    // Shows the window over the whole screen with the instructions, and takes the keyboard (the
    // grab follows at the next turn of the event loop).
    void showFrozen();
    // Moves the window out of sight and gives the keyboard back.
    void park();
    bool isParked() const { return parked_; }

    // The released selection could not be captured: the outline and the read-out go, and the
    // user may drag again.
    void dropSelection();
    void hideRubberBand();

    // The rubber band's place in twips, and whether it shows.
    QRect rubberBandTwips() const { return rubberBand_.twips(); }
    bool rubberBandVisible() const { return rubberBand_.isVisible(); }

signals:
    // The mouse button went up over a selection: `area` is the inside of the rubber band,
    // pixels of the frozen image.
    void selectionReleased(const QRect& area);
    // Esc, or a key that neither moves nor presses the keyboard's pointer.
    void cancelRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Nothing here shows whether the window has the keyboard: Qt's own handlers would repaint
    // the whole window.
    void focusInEvent(QFocusEvent* /*event*/) override {}
    void focusOutEvent(QFocusEvent* /*event*/) override {}
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void buildLabels();
    void showInstructions();
    // Positions in twips.
    void startOutline(double x, double y);
    void dragTo(Qt::MouseButtons buttons, double x, double y);
    void release();
    void nudgeCorner(int dxPixels, int dyPixels);
    // The keys that mark a rectangle without the mouse; false for a key they do not take.
    bool keyboardPointerKey(const QKeyEvent* event);
    void moveKeyboardPointer(QPoint step);
    // Where the pointer stands when the first arrow moves it, device pixels of the image.
    QPoint pointerNow() const;
    // The device pixels of the frozen image this window shows.
    QRect shownImageRect() const;
    // The crosshair that stands for the pointer where the program may not move it.
    QRegion crosshair() const;
    void setRubberBand(const QRect& twips);
    // Places a label at a point of the frozen image, in twips of device pixels.
    void moveLabel(QLabel* label, double leftTwips, double topTwips);
    // A mouse position as twips of the frozen image's device pixels.
    QPointF twipsAt(const QPointF& position) const;
    // A device pixel of the frozen image as twips.
    QPointF twipsOf(QPoint device) const;
    // Repaints the window pixels over an area of device pixels.
    void updateDevice(const QRegion& device);
    // The window pixels over an area of device pixels.
    QRegion windowRegion(const QRegion& device) const;
    // Shows the window where the window system draws the frozen image itself.
    void showOverPicture();
    // Where the window system draws pictures of windows, it draws the instructions too: a
    // picture of them, made once for their size, goes to their own window.
    void pictureInstructions();
    // Paints what the window draws over the frozen image: the labels, the outline and the
    // crosshair; `now`, or at the next turn of the event loop.
    void paintOverlay(bool now);
    // The window system has uncovered part of the window: the event the window gets instead.
    bool pictureExposed(QEvent::Type type);
    QRect deviceRect(const QRect& windowRect) const;

    const CaptureSettings& settings_;
    host::Platform& platform_;
    host::FormGeometry* form_ = nullptr;
    QLabel* readoutLabel_ = nullptr;
    QLabel* instructionsLabel_ = nullptr;
    QImage frozen_;
    Selection selection_;
    RubberBand rubberBand_;
    // Where the window stands when shown, twips from the primary monitor's corner.
    QPoint shownPlace_;
    // The monitor the window fills when shown, where the compositor places windows.
    QScreen* fullScreenOn_ = nullptr;
    // The frozen image's pixel at the window's corner, device pixels.
    QPoint imageOffset_;
    // The desktop's corner in the window system's device pixels: the frozen image's pixel 0, 0.
    QPoint imageOrigin_;
    bool parked_ = true;
    // A mouse button is down over the window: the arrow keys fine-tune the corner.
    bool mousePressed_ = false;
    // The pointer as the arrow keys moved it, device pixels of the image; none before the
    // first arrow.
    std::optional<QPoint> keyPointer_;
    // Enter or Space pressed the keyboard's button: the arrows drag.
    bool keyDragging_ = false;
    // The window system shows the frozen image as the window's background: the window paints
    // only what lies over it.
    bool pictureAttached_ = false;
    // The window is told of its exposure by the window itself, not by the window system.
    bool forwardingExpose_ = false;
    // The size of the instructions' picture that the window system draws, device pixels;
    // empty while it draws none.
    QSize instructionsPictured_;
};

} // namespace capture
