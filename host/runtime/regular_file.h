#pragma once

#include <QByteArray>
#include <QString>

namespace host {

class Descriptor;

// Checks that the path names a regular file (links followed) that can be opened for reading,
// without waiting: a FIFO, a device or a folder is refused at once. Throws host::Error
// (errno for the file system, kErrorNotRegularFile for anything but a regular file).
void checkRegularFile(const QString& path);

// Reads a regular file whole (as large as it was when opened), checked as above; a file larger
// than maxBytes is refused with kErrorFileTooLarge before anything is read.
QByteArray readRegularFile(const QString& path, qint64 maxBytes);
// The same from an open file, read from its start: what that very file holds, whatever has
// become of its name.
QByteArray readRegularFile(const Descriptor& file, qint64 maxBytes);

} // namespace host
