#pragma once

#include "host/screen.h"

#include <QImage>
#include <QList>
#include <QRect>

namespace host {

// Lays a picture of the whole desktop, as a Wayland screenshot gives it, onto the monitors'
// device pixels: the picture spans the monitors' layout (their window-pixel rectangles), at one
// scale for all. Each monitor's part lands on its device rectangle, pixel for pixel where the
// scales agree; `into` shows `area` of the desktop (device pixels) and is black where no monitor
// is. Returns false, leaving `into` as it was, when the picture cannot be of this desktop.
bool placeDesktopPicture(const QImage& picture, const QList<Monitor>& monitors, const QRect& area,
                         QImage& into);

// Whether placeDesktopPicture() would lay a picture of this size down unchanged: each
// monitor's part, pixel for pixel and unmoved, on its own device pixels. Its pixels may then go
// straight into the image of `area`; only what no monitor shows is left to blacken.
bool desktopPictureFitsAsIs(const QSize& picture, const QList<Monitor>& monitors,
                            const QRect& area);

} // namespace host
