#pragma once

#include <QImage>
#include <QSize>

namespace host {

// Makes `image` a 32-bit RGB image of the given size, keeping its memory when it has one, so
// a buffer prepared early costs no allocation later.
void prepareImage(QImage& image, const QSize& size);

} // namespace host
