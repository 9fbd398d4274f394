#include "host/drives.h"

#include "host/folders.h"

#include <QFile>
#include <QSet>

#include <dirent.h>
#include <mntent.h>
#include <sys/statvfs.h>

namespace host {

namespace {

struct Mount {
    QString root;
    QByteArray type;
};

// The mount table as the kernel keeps it; reading it asks no file system anything.
QList<Mount> mounts() {
    QList<Mount> all;
    FILE* table = ::setmntent("/proc/self/mounts", "re");
    if (table == nullptr) {
        return all;
    }
    mntent entry{};
    char buffer[4096];
    while (::getmntent_r(table, &entry, buffer, sizeof buffer) != nullptr) {
        all.append({QFile::decodeName(entry.mnt_dir), QByteArray(entry.mnt_type)});
    }
    ::endmntent(table);
    return all;
}

// Kernel and device file systems that hold no user files.
bool isSystemFileSystem(const Mount& mount) {
    static const QSet<QByteArray> kSystemTypes{
        "proc",      "sysfs",   "devtmpfs",    "devpts",   "cgroup", "cgroup2",    "mqueue",
        "tracefs",   "debugfs", "securityfs",  "pstore",   "bpf",    "configfs",   "fusectl",
        "hugetlbfs", "autofs",  "binfmt_misc", "efivarfs", "nsfs",   "rpc_pipefs", "ramfs"};
    const QString& root = mount.root;
    return kSystemTypes.contains(mount.type) || root.startsWith(QLatin1String("/proc")) ||
           root.startsWith(QLatin1String("/sys")) || root.startsWith(QLatin1String("/dev")) ||
           root.startsWith(QLatin1String("/run"));
}

// Whether the file system holds anything and its root can be listed; one that does not answer in
// time does not count.
bool holdsReadableFiles(const QString& root) {
    return lookAtFolder(root,
                        [root] {
                            struct statvfs volume {};
                            const QByteArray path = QFile::encodeName(root);
                            if (::statvfs(path.constData(), &volume) != 0 || volume.f_blocks == 0) {
                                return false;
                            }
                            DIR* dir = ::opendir(path.constData());
                            if (dir != nullptr) {
                                ::closedir(dir);
                            }
                            return dir != nullptr;
                        })
        .value_or(false);
}

} // namespace

QStringList readableDrives() {
    QStringList drives{QStringLiteral("/")};
    for (const Mount& mount : mounts()) {
        if (!isSystemFileSystem(mount) && !drives.contains(mount.root) &&
            holdsReadableFiles(mount.root)) {
            drives.append(mount.root);
        }
    }
    return drives;
}

} // namespace host
