#pragma once

#include <cstdlib>
#include <memory>

namespace host {

// A reply (or error) of the X server, as xcb hands it over: freed with std::free.
struct FreeReply {
    void operator()(void* p) const { std::free(p); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeReply>;

} // namespace host
