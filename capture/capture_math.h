#pragma once

#include "capture/selection.h"

#include <QPoint>
#include <QRect>
#include <QString>

#include <cstdint>
#include <optional>

// The arithmetic of arming, freezing and selecting, free of windows.
namespace capture {

// The delay chosen in the list, in seconds: the number its text begins with ("none" gives 0).
double delaySeconds(const QString& delayText);
// The capture delay timer's interval: 300 ms plus the delay.
std::int32_t triggerIntervalMs(const QString& delayText);

// Where the freeze reads the screen, relative to the main window's drawing surface:
// -(window position in pixels + calibration), rounded.
QPoint freezeSourcePoint(double leftTwips, double topTwips, std::int16_t tppX, std::int16_t tppY,
                         std::int16_t calibX, std::int16_t calibY);

// The size read-out: the width and height in pixels that a release will copy. Each number
// stops at the end of its 16-bit range (a drag more than 32767 pixels wide shows 32767).
struct Readout {
    std::int16_t x;
    std::int16_t y;
};
Readout readout(double x, double y, const Selection& s, std::int16_t tppX, std::int16_t tppY);
// A read-out number moved by `pixels`, stopping at the ends of its range.
std::int16_t shiftedReadout(std::int16_t value, int pixels);
QString readoutText(std::int16_t dimX, std::int16_t dimY);

// One arrow-key step of the upper-left corner along one axis: the pixels it moves, `step` or 0.
// `tune` is the axis's offset from the drag's origin so far (twips), `extent` the frozen
// picture's size along the axis (pixels). The offset stays within the picture's size less one
// pixel either way: a corner further off would lie off the picture wherever the drag began, so
// a step that goes further does nothing (and keeps the read-out in its range).
int cornerStep(float tune, int step, std::int16_t tpp, int extent);

// The pointer's move for an arrow key on the frozen screen: one pixel its way, ten with Shift;
// none for any other key.
std::optional<QPoint> arrowStep(int qtKey, bool shift);
// The pointer moved by `step`, kept on `bounds` (device pixels).
QPoint pointerMovedWithin(QPoint at, QPoint step, const QRect& bounds);

// The selection while dragging to the pointer at (x, y), twips.
SelectionRect dragSelection(double x, double y, const Selection& s);
// The selection's upper-left corner after a fine-tune, right and bottom kept.
SelectionRect tunedSelection(const Selection& s);

// What a release copies out of the frozen image: the interior of the rubber band, in pixels.
// Empty when the selection is too small to copy (below 4 twips, or an interior of zero or
// negative size).
struct ReleaseSizes {
    std::int32_t selWidth; // twips, plus one pixel
    std::int32_t selHeight;
};
ReleaseSizes releaseSizes(const SelectionRect& r, std::int16_t tppX, std::int16_t tppY);
std::optional<QRect> releaseCopy(const SelectionRect& r, const ReleaseSizes& sizes,
                                 std::int16_t tppX, std::int16_t tppY);

// The viewer stands square beside the main window, at the screen's top (twips). Beside a wide
// screen that is taller than the screen: its window stops at the screen's height (FormGeometry).
struct ViewerPlace {
    int left;
    int top;
    int width;
    int height;
};
ViewerPlace viewerPlacement(double screenWidth, int mainLeft, int mainWidth);

} // namespace capture
