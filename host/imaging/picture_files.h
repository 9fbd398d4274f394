#pragma once

#include <QImage>
#include <QString>

namespace host {

// Writes the image to the path in the format its extension names. The file appears complete
// or not at all: an existing file of that name is replaced only after the new one is fully
// written. Throws host::Error (errno errors for the file system, our own for the formats).
void writePictureFile(const QImage& image, const QString& path, int jpegQuality);

// Reads a picture file of any format that writePictureFile writes, recognised by its content.
// Only a regular file is read; a picture beyond the limits of picture_limits.h, or data too
// short for the picture it claims, throws host::Error before the picture is allocated.
QImage readPictureFile(const QString& path);

} // namespace host
