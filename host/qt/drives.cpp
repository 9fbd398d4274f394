#include "host/drives.h"

#include <QFile>
#include <QSet>
#include <QStorageInfo>

#include <cerrno>
#include <dirent.h>

namespace host {

namespace {

// Kernel and device file systems that hold no user files.
bool isSystemFileSystem(const QStorageInfo& volume) {
    static const QSet<QByteArray> kSystemTypes{
        "proc",      "sysfs",   "devtmpfs",    "devpts",   "cgroup", "cgroup2",    "mqueue",
        "tracefs",   "debugfs", "securityfs",  "pstore",   "bpf",    "configfs",   "fusectl",
        "hugetlbfs", "autofs",  "binfmt_misc", "efivarfs", "nsfs",   "rpc_pipefs", "ramfs"};
    const QString root = volume.rootPath();
    return kSystemTypes.contains(volume.fileSystemType()) ||
           root.startsWith(QLatin1String("/proc")) || root.startsWith(QLatin1String("/sys")) ||
           root.startsWith(QLatin1String("/dev")) || root.startsWith(QLatin1String("/run"));
}

} // namespace

int folderReadError(const QString& folder) {
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (dir == nullptr) {
        return errno != 0 ? errno : EACCES;
    }
    ::closedir(dir);
    return 0;
}

QStringList readableDrives() {
    QStringList drives{QStringLiteral("/")};
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        const QString root = volume.rootPath();
        if (root != QLatin1String("/") && volume.isValid() && volume.isReady() &&
            !isSystemFileSystem(volume) && !drives.contains(root) && folderReadError(root) == 0) {
            drives.append(root);
        }
    }
    return drives;
}

} // namespace host
