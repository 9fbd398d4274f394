#pragma once

#include <QString>
#include <QStringList>

namespace host {

// The drives of the Save As dialog: the mounted file systems that hold files and that the
// user can read, "/" first, each as its mount point.
QStringList readableDrives();

// 0 when the folder can be listed, else the errno that says why not.
int folderReadError(const QString& folder);

} // namespace host
