// The settings file as any bytes: the reader must never crash, whatever the file holds, and
// its values must survive the number rules that start-up applies to them.
#include "host/runtime/numbers.h"
#include "host/runtime/profile.h"

#include <QFile>
#include <QString>

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A file in memory: a regular file, as the reader demands, without touching the disk.
    const int fd = ::memfd_create("skrimo.ini", MFD_CLOEXEC);
    if (fd < 0 || ::write(fd, data, size) != static_cast<ssize_t>(size)) {
        __builtin_trap();
    }
    const QString path = QStringLiteral("/proc/self/fd/%1").arg(fd);
    for (const char* key : {"Calibx", "Caliby"}) {
        const QString value = host::privateProfileString(
            QStringLiteral("Calibration"), QString::fromLatin1(key), QStringLiteral("1"), 5, path);
        if (value.size() > 4) {
            __builtin_trap(); // the value is cut to the buffer's size less one
        }
        try {
            host::toInt16(host::leadingNumber(value));
        } catch (const host::Error&) {
            // Out of range: start-up takes the default.
        }
    }
    ::close(fd);
    return 0;
}
