#pragma once

#include "host/runtime/descriptor.h"

#include <QString>

#include <cstdio>

namespace host {

// A file written beside its target and put in the target's place only when complete. Until
// commit() the target is untouched. Where the file system allows, the file has no name while
// it is written (O_TMPFILE), so a killed program leaves nothing behind, and it takes the
// target's name in one step when nothing stands there. Otherwise it has a fresh, unpredictable
// hidden name beside the target (".skrimo-" and six letters or digits) until the rename: such a
// file is locked while its save runs, and every commit removes the unlocked ones of its folder
// that a killed save left. Temporary names are created exclusively, so a link planted at the
// target or beside it is replaced, never followed. Failures throw host::Error.
class AtomicFile {
public:
    // Document: keeps the mode of the file it replaces (a new file gets the usual one), and
    // commit() syncs the file before it takes the target's name and the folder after.
    // Scratch: a private copy of the screen, mode 0600 whatever stood at the target's name; it
    // replaces a link there, never follows it, and leaves a file of further names as it was.
    // Nobody needs it after a power cut, so it does not wait for the disk: it still appears
    // complete or not at all while the machine runs, though the file it replaces is removed a
    // moment before.
    enum class Kind { Document, Scratch };

    explicit AtomicFile(const QString& target, Kind kind = Kind::Document);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Appends bytes. After a failed write the rest are dropped and commit() reports the first
    // failure, so encoders can run to their end without checking each call.
    void write(const void* data, std::size_t size);

    // Flushes, reports the first failed write and puts the file in the target's place. A scratch
    // file is returned still open, for reading what it holds whatever becomes of its name; a
    // document is closed as soon as it is in place, and nothing is returned.
    Descriptor commit();

private:
    void openNamed();
    void discard();
    void placeAtTarget();
    bool linkUnnamedAs(const QByteArray& name) const;
    void giveTemporaryName();

    QByteArray target_;
    QByteArray folder_;
    QByteArray temporary_;
    Kind kind_;
    Descriptor file_;
    bool unnamed_ = false;          // made with O_TMPFILE: no name until it is linked
    bool hasTemporaryName_ = false; // temporary_ names the file now
    std::FILE* stream_ = nullptr;
    int firstError_ = 0;
    bool committed_ = false;
};

} // namespace host
