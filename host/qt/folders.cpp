/*
 * Lists a folder, or finds why it cannot be read, through lookAtFolder(), whose empty result means
 * that no answer came. beginLook() and endLook() keep a set of the folders being looked at, shared
 * by all threads under one lock.
 */
#include "host/folders.h"

#include "host/runtime/error_numbers.h"

#include <QFile>
#include <QMutex>
#include <QSet>

#include <cerrno>
#include <dirent.h>

namespace host {

namespace {

// The folders whose file system has not yet answered an earlier look.
QMutex waitingLock;
QSet<QString> waitingFolders;

} // namespace

// Tests and inserts under one lock, so of two threads that ask for the same folder only one gets
// true.
bool detail::beginLook(const QString& folder) {
    const QMutexLocker lock(&waitingLock);
    if (waitingFolders.contains(folder)) {
        return false;
    }
    waitingFolders.insert(folder);
    return true;
}

void detail::endLook(const QString& folder) {
    const QMutexLocker lock(&waitingLock);
    waitingFolders.remove(folder);
}

std::optional<QStringList> folderEntries(const QString& folder, QDir::Filters filters,
                                         const QStringList& nameFilters) {
    return lookAtFolder(folder, [folder, filters, nameFilters] {
        return QDir(folder).entryList(nameFilters, filters, QDir::Name | QDir::IgnoreCase);
    });
}

std::optional<Error> folderReadProblem(const QString& folder) {
    const std::optional<int> err = lookAtFolder(folder, [folder] {
        DIR* dir = ::opendir(QFile::encodeName(folder).constData());
        if (dir == nullptr) {
            // Zero means success to the code below, so a failure without an errno becomes EACCES.
            return errno != 0 ? errno : EACCES;
        }
        ::closedir(dir);
        return 0;
    });
    if (!err) {
        return errors::folderSilent();
    }
    if (*err != 0) {
        return Error::fromErrno(*err);
    }
    return std::nullopt;
}

} // namespace host
