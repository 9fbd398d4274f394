#pragma once

#include <QImage>

// The program's 32 x 32 icon: a cyan square with a blue border at the upper left and an empty
// red-outlined square at the lower right, light grey where they overlap, transparent around.
QImage skrimoIconImage();
