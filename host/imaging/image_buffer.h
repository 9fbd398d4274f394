#pragma once

#include <QImage>
#include <QSize>

namespace host {

// Makes `image` a 32-bit RGB image of the given size, keeping its memory when it has one of
// its own, so a buffer prepared early costs no allocation later. Memory that another picture
// shares (a capture handed on) is left to that picture, not copied only to be overwritten.
// Returns whether the image was made anew: its pages are not yet touched.
bool prepareImage(QImage& image, const QSize& size);

// Lets go of the image on another thread, leaving it empty: giving a large picture's memory back
// to the system takes the kernel milliseconds (about 16 ms for an 8K desktop), which a capture's
// hand-off need not wait for. Memory that another picture still shares stays with it.
void releaseInBackground(QImage& image);

} // namespace host
