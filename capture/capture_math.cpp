/*
 * Converts between twips, in which the window and the drag are measured, and the pixels of the
 * frozen image. During a drag, dragSelection gives the outline and readout the size shown; at
 * release, releaseSizes feeds releaseCopy, whose result must agree with that read-out. The
 * functions keep no state, so callers carry the Selection from step to step.
 */
#include "capture/capture_math.h"

#include "host/runtime/numbers.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace capture {

double delaySeconds(const QString& delayText) {
    return host::leadingNumber(delayText);
}

// A delay of 2 gives 300 + 2000 = 2300 ms.
std::int32_t triggerIntervalMs(const QString& delayText) {
    return host::toInt32(300 + 1000 * delaySeconds(delayText));
}

QPoint freezeSourcePoint(double leftTwips, double topTwips, std::int16_t tppX, std::int16_t tppY,
                         std::int16_t calibX, std::int16_t calibY) {
    const float x = -(static_cast<float>(leftTwips) / tppX + calibX);
    const float y = -(static_cast<float>(topTwips) / tppY + calibY);
    return {host::toInt32(x), host::toInt32(y)};
}

namespace {

// A read-out number, rounded and stopped at the ends of its 16-bit range.
std::int16_t readoutNumber(double pixels) {
    using Limits = std::numeric_limits<std::int16_t>;
    // Clamped while still a double, so that the conversion gets only values that fit.
    return host::toInt16(std::clamp<double>(pixels, Limits::min(), Limits::max()));
}

} // namespace

// The 2 matches releaseCopy, which adds one pixel and takes off three. With 15 twips per pixel, a
// drag of 1500 twips shows 100 - 2 = 98, and the release copies 1515 / 15 - 3 = 98.
Readout readout(double x, double y, const Selection& s, std::int16_t tppX, std::int16_t tppY) {
    const float dimX = static_cast<float>((x - s.originX) / tppX) - s.tuneX / tppX - 2;
    const float dimY = static_cast<float>((y - s.originY) / tppY) - s.tuneY / tppY - 2;
    return {readoutNumber(dimX), readoutNumber(dimY)};
}

std::int16_t shiftedReadout(std::int16_t value, int pixels) {
    return readoutNumber(double(value) + pixels);
}

int cornerStep(float tune, int step, std::int16_t tpp, int extent) {
    const double offset = std::nearbyint(double(tune) / tpp) + step;
    // With an extent of 100 and a tune of 99 pixels, a step of 1 reaches 100 and is refused whole,
    // while -1 passes.
    return std::abs(offset) <= std::max(extent - 1, 0) ? step : 0;
}

QString readoutText(std::int16_t dimX, std::int16_t dimY) {
    return QStringLiteral("%1x%2").arg(dimX).arg(dimY);
}

std::optional<QPoint> arrowStep(int qtKey, bool shift) {
    const int pixels = shift ? 10 : 1;
    switch (qtKey) {
    case Qt::Key_Left:
        return QPoint(-pixels, 0);
    case Qt::Key_Right:
        return QPoint(pixels, 0);
    case Qt::Key_Up:
        return QPoint(0, -pixels);
    case Qt::Key_Down:
        return QPoint(0, pixels);
    default:
        return std::nullopt;
    }
}

// The bounds must not be empty, since std::clamp needs its low end no higher than its high end.
QPoint pointerMovedWithin(QPoint at, QPoint step, const QRect& bounds) {
    const QPoint moved = at + step;
    return {std::clamp(moved.x(), bounds.left(), bounds.right()),
            std::clamp(moved.y(), bounds.top(), bounds.bottom())};
}

SelectionRect dragSelection(double x, double y, const Selection& s) {
    return {host::toInt32(s.originX + s.tuneX), host::toInt32(s.originY + s.tuneY),
            host::toInt32(x), host::toInt32(y - 1)};
}

SelectionRect tunedSelection(const Selection& s) {
    return {host::toInt32(s.originX + s.tuneX), host::toInt32(s.originY + s.tuneY), s.rect.right,
            s.rect.bottom};
}

ReleaseSizes releaseSizes(const SelectionRect& r, std::int16_t tppX, std::int16_t tppY) {
    // Subtracted in 64 bits, so distant corners cannot overflow.
    const std::int64_t w = std::int64_t(r.right) - r.left + tppX;
    const std::int64_t h = std::int64_t(r.bottom) - r.top + tppY;
    return {host::toInt32(static_cast<double>(w)), host::toInt32(static_cast<double>(h))};
}

std::optional<QRect> releaseCopy(const SelectionRect& r, const ReleaseSizes& sizes,
                                 std::int16_t tppX, std::int16_t tppY) {
    // Also turns away drags that ran left or up far enough to make a size negative.
    if (sizes.selWidth < 4 || sizes.selHeight < 4) {
        return std::nullopt;
    }
    const std::int32_t x = host::toInt32(static_cast<double>(r.left) / tppX + 1);
    const std::int32_t y = host::toInt32(static_cast<double>(r.top) / tppY + 1);
    const std::int32_t w = host::toInt32(static_cast<float>(sizes.selWidth) / tppX - 3);
    const std::int32_t h = host::toInt32(static_cast<float>(sizes.selHeight) / tppY - 3);
    if (w <= 0 || h <= 0) {
        return std::nullopt; // nothing inside the outline
    }
    return QRect(x, y, w, h);
}

// A screen of 19200 and a main window of 3000 at left 0 give a square of 16200 at left 3000.
ViewerPlace viewerPlacement(double screenWidth, int mainLeft, int mainWidth) {
    const int width = host::toInt32(screenWidth - mainWidth);
    return {mainLeft + mainWidth, 0, width, width};
}

} // namespace capture
