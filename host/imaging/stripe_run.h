#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace host {

// How a picture's rows are split for encoding: rows per stripe, and the threads that encode
// stripes, the calling thread among them.
struct Stripes {
    int rows = 1;
    int threads = 1;
};

// Stripes of about a megabyte of rows, on as many threads as the machine has cores (a few at
// most); one stripe for a small picture, where threads would cost more than they save.
Stripes stripesFor(int height, std::size_t rowBytes);

// Encoded output in pieces, in order.
using ByteSink = std::function<void(const std::uint8_t* data, std::size_t size)>;

// Makes the pieces of `count` stripes on up to `threads` threads at once, the calling thread
// among them, and hands them to `take` on the calling thread in order. make(i) runs on any of
// the threads, several at once, each on a stripe of its own; take(i) runs after make(i) is done
// and ends stripe i's use of its piece. Pieces made out of turn wait, at most two per thread.
// The first failure, of make or of take, is thrown once every thread has stopped.
void runStripes(int count, int threads, const std::function<void(int stripe)>& make,
                const std::function<void(int stripe)>& take);

} // namespace host
