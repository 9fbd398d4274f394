#pragma once

#include <cstdlib>
#include <memory>

namespace host {

// A reply, error or event that xcb allocated: the caller frees it with free().
struct XcbFree {
    void operator()(void* p) const { std::free(p); }
};
template <typename T> using XcbReply = std::unique_ptr<T, XcbFree>;

} // namespace host
