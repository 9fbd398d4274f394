#include "host/runtime/picture_memory.h"

#include <cstdlib> // says which C library this is

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace host {

void keepPictureMemory() {
#if defined(__GLIBC__)
    // Large blocks from the heap rather than mappings of their own, and freed memory is kept
    // up to this much above what is in use.
    constexpr int kKeptBytes = 512 * 1024 * 1024;
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, kKeptBytes);
#endif
}

} // namespace host
