#pragma once

#include "host/imaging/parallel_deflate.h"

#include <QImage>
#include <QString>

namespace host {

class AtomicFile;

// Encoders for each picture format; each writes one complete file. The image may be in any
// QImage format; 8-bit palette images are written with their palette where the format has one.
void writeBmp(const QImage& image, AtomicFile& file);
void writeGif(const QImage& image, AtomicFile& file);
void writeJpeg(const QImage& image, int quality, AtomicFile& file);
void writeTiff(const QImage& image, AtomicFile& file);
void writePcx(const QImage& image, AtomicFile& file);
void writeDcx(const QImage& image, AtomicFile& file);
void writePng(const QImage& image, AtomicFile& file);
// The bytes writePng() would write, in memory.
QByteArray pngBytes(const QImage& image);
// The same with the image data deflated in the stripes given, for tests that split small
// pictures as large ones are split.
QByteArray pngBytes(const QImage& image, Stripes stripes);

// Decoders for the formats Qt cannot read here. Each throws host::Error for a damaged file.
QImage readTiff(const QByteArray& data);
QImage readPcx(const QByteArray& data);
QImage readDcx(const QByteArray& data);

} // namespace host
