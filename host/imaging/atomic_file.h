#pragma once

#include <QString>

#include <cstdio>

namespace host {

// A file written beside its target and renamed over the target only when complete. Until
// commit() the target is untouched. Where the file system allows, the file has no name while
// it is written (O_TMPFILE), so a killed program leaves nothing behind; elsewhere it has a
// fresh, unpredictable name and a file that is never committed is removed again. Temporary
// names are created exclusively, so a link planted at the target or beside it is replaced,
// never followed. commit() syncs the file before the rename and the folder after it, unless
// the file is a scratch file. Failures throw host::Error.
class AtomicFile {
public:
    // Whether commit() waits until the file is on the disk. A scratch file that nobody needs
    // after a power cut need not wait: it still appears complete or not at all while the
    // machine runs, though the file it replaces is removed a moment before.
    enum class Durability { OnDisk, Scratch };

    explicit AtomicFile(const QString& target, Durability durability = Durability::OnDisk);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Appends bytes. After a failed write the rest are dropped and commit() reports the first
    // failure, so encoders can run to their end without checking each call.
    void write(const void* data, std::size_t size);

    // Flushes, reports the first failed write and renames the file over the target.
    void commit();

private:
    void discard();
    void giveName(int fd);

    QByteArray target_;
    QByteArray folder_;
    QByteArray temporary_;
    Durability durability_;
    bool unnamed_ = false; // made with O_TMPFILE: no name until giveName()
    bool named_ = false;
    std::FILE* stream_ = nullptr;
    int firstError_ = 0;
    bool committed_ = false;
};

} // namespace host
