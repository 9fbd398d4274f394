#pragma once

#include <QStringList>

namespace host {

// The drives of the Save As dialog: the mounted file systems that hold files and that the
// user can read, "/" first, each as its mount point. A file system that does not answer in time
// (host/folders.h) is left out.
QStringList readableDrives();

} // namespace host
