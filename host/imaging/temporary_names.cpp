#include "host/imaging/temporary_names.h"

#include "host/runtime/descriptor.h"

#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host {

namespace {

constexpr char kPrefix[] = ".skrimo-";
constexpr std::size_t kPrefixLength = sizeof kPrefix - 1;
constexpr int kSuffixLength = 6;
constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

bool isLetterOrDigit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool isTemporaryName(const char* name) {
    if (std::strncmp(name, kPrefix, kPrefixLength) != 0) {
        return false;
    }
    const char* suffix = name + kPrefixLength;
    for (int i = 0; i < kSuffixLength; ++i) {
        if (!isLetterOrDigit(suffix[i])) {
            return false;
        }
    }
    return suffix[kSuffixLength] == '\0';
}

// The file of that name in the folder when it is a leftover, open and locked; else none.
Descriptor lockedLeftover(int folder, const char* name) {
    Descriptor fd(
        ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat status {};
    if (fd.get() < 0 || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_uid != ::geteuid() || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        return {};
    }
    // Still the file of that name: the name was looked up before the lock was taken.
    struct stat named {};
    if (::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        named.st_dev != status.st_dev || named.st_ino != status.st_ino) {
        return {};
    }
    return fd;
}

} // namespace

QByteArray randomTemporaryName(const QByteArray& folder) {
    QByteArray suffix(kSuffixLength, '\0');
    for (char& c : suffix) {
        c = kLetters[QRandomGenerator::global()->bounded(int{sizeof kLetters} - 1)];
    }
    return folder + '/' + kPrefix + suffix;
}

QByteArray temporaryNameTemplate(const QByteArray& folder) {
    return folder + '/' + kPrefix + QByteArray(kSuffixLength, 'X');
}

bool markAsRunning(int fd) {
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
}

void removeLeftovers(const QByteArray& folder) {
    DIR* dir = ::opendir(folder.constData());
    if (dir == nullptr) {
        return;
    }
    const int folderFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        if (!isTemporaryName(entry->d_name)) {
            continue;
        }
        // Held locked until the name is gone: a save whose file this was a moment ago finds the
        // name gone once it holds the lock, and makes another.
        const Descriptor leftover = lockedLeftover(folderFd, entry->d_name);
        if (leftover.get() >= 0) {
            ::unlinkat(folderFd, entry->d_name, 0);
        }
    }
    ::closedir(dir);
}

} // namespace host
