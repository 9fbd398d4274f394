#pragma once

#include "host/imaging/atomic_file.h"
#include "host/imaging/picture_format.h"

#include <QByteArray>
#include <QImage>
#include <QString>

namespace host {

// A picture file written now and put in its place by commit(): until then an existing file of
// that name stays as it was, and a file never committed leaves nothing behind. The format is
// the one the path's extension names. Throws host::Error (errno errors for the file system,
// our own for the formats).
class PendingPictureFile {
public:
    PendingPictureFile(const QImage& image, const QString& path, int jpegQuality,
                       AtomicFile::Kind kind = AtomicFile::Kind::Document);
    // Returns a scratch file still open (AtomicFile::commit).
    Descriptor commit() { return file_.commit(); }

private:
    PictureFormat format_;
    AtomicFile file_;
};

// Writes the image to the path at once: a pending file, committed.
void writePictureFile(const QImage& image, const QString& path, int jpegQuality,
                      AtomicFile::Kind kind = AtomicFile::Kind::Document);

// A picture written as a scratch file (AtomicFile::Kind::Scratch) and held open: read() gives
// the picture that the file holds, read from the very file written, not by its name, which
// another program may have taken over meanwhile. Throws host::Error as the functions here.
class ScratchPictureFile {
public:
    ScratchPictureFile(const QImage& image, const QString& path);
    QImage read() const;

private:
    Descriptor file_;
};

// Whether a BMP file written from the image reads back as this very image: pixels, format and
// resolution. Reading the file back can then be left out.
bool bmpReadsBackUnchanged(const QImage& image);

// Reads a picture file of any format that writePictureFile writes, recognised by its content.
// Only a regular file is read; a picture beyond the limits of picture_limits.h, or data too
// short for the picture it claims, throws host::Error before the picture is allocated.
QImage readPictureFile(const QString& path);
// The same for a picture file's bytes.
QImage readPicture(const QByteArray& data);

} // namespace host
