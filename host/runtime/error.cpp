/*
 * Builds an Error from errno, its text decoded from the local encoding.
 */
#include "host/runtime/error.h"

#include <cstring>

namespace host {

Error Error::fromErrno(int err) {
    return Error(err, QString::fromLocal8Bit(std::strerror(err)));
}

} // namespace host
