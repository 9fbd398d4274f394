#include "host/platform.h"

namespace host {

std::unique_ptr<Platform> createPlatform() {
    return std::make_unique<QtPlatform>();
}

} // namespace host
