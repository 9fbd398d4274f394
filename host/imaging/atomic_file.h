#pragma once

#include <QString>

#include <cstdio>

namespace host {

// A file written beside its target under a fresh, unpredictable name and renamed over the
// target only when complete. Until commit() the target is untouched; a file that is never
// committed is removed again. The temporary name is created exclusively, so a link planted
// at the target or beside it is replaced, never followed. Failures throw host::Error.
class AtomicFile {
public:
    explicit AtomicFile(const QString& target);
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

    QByteArray target_;
    QByteArray temporary_;
    std::FILE* stream_ = nullptr;
    int firstError_ = 0;
    bool committed_ = false;
};

} // namespace host
