#pragma once

#include <QByteArray>

#include <chrono>
#include <optional>

namespace host {

// Everything written into the pipe `fd` until its writer closes its end, each wait for more
// lasting at most `bound`; nothing when a wait passes the bound, more than `maxBytes` come, or
// the read fails. Blocks the calling thread meanwhile.
std::optional<QByteArray> readToEnd(int fd, std::chrono::milliseconds bound, qint64 maxBytes);

} // namespace host
