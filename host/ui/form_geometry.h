#pragma once

#include <QElapsedTimer>
#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QTimer>

class QWidget;

namespace host {

class Screen;

// A top-level window's Left, Top, Width and Height in twips, as its outer frame, counted from
// the primary monitor's corner.
//
// Window managers may clamp or refuse positions off the screen, so the place the program last
// asked for is kept as the window's Left and Top whatever the window manager made of it. When
// the user moves the window with the mouse, that place becomes Left and Top instead.
class FormGeometry : public QObject {
public:
    // Fixed: the outer size, whatever lies beyond it. FixedShowingControls: the outer size, or
    // more where the window manager's frame is taller than the one the window was drawn for,
    // so that every control can be seen. Resizable: the user may change it; it is given no
    // more than the monitor it stands on, whatever the twips ask for.
    enum class Sizing { Fixed, FixedShowingControls, Resizable };

    FormGeometry(QWidget* window, const Screen& screen, Sizing sizing);

    int left() const { return left_; }
    int top() const { return top_; }
    int width() const { return width_; }
    int height() const { return height_; }

    void setLeft(int twips);
    void setTop(int twips);
    void setWidth(int twips);
    void setHeight(int twips);

    // The frame's place (from the primary monitor's corner) and size in window pixels, as last
    // asked for.
    QPoint positionPixels() const;
    QSize sizePixels() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyPosition();
    // Where the frame's corner goes in the window system's pixels.
    QPoint placePixels() const;
    void applySize();
    // The frame's size the window gets: as asked for, but no larger than the desktop (every
    // monitor). Width and Height in twips may ask for more, as a square window beside a wide
    // screen does; pixels that no monitor can show would only fill the backing store.
    QSize windowSizePixels() const;
    // The monitor where the frame's corner stands, in window pixels (the primary one when
    // the corner is on none).
    QRect monitorPixels() const;
    void adoptUserMove();
    // Puts a window that stands elsewhere than asked back in its place, a few times at most.
    void correctPlace();
    bool requestFitsScreen() const;

    QWidget* window_;
    const Screen& screen_;
    Sizing sizing_;
    int left_ = 0;
    int top_ = 0;
    int width_ = 0;
    int height_ = 0;
    QMargins frame_;
    // For a moment after a request, move reports are answers to it, not the user's doing.
    bool settling_ = false;
    int corrections_ = 0;
    QTimer recheck_;
    QElapsedTimer settleClock_;
};

} // namespace host
