#pragma once

#include "host/imaging/stripe_run.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace host {

// Rows of equal length that together make the data of one zlib stream, such as a PNG's
// filtered rows.
struct DeflateRows {
    using Writer = std::function<void(int y, std::uint8_t* out)>;

    int height = 0;
    std::size_t rowBytes = 0;
    // Makes a writer for one stripe of rows; writer(y, out) puts row y's rowBytes at out.
    // Stripes are made on several threads at once, each with a writer of its own.
    std::function<Writer()> writer;
};

// Deflates the rows at `level` into one zlib stream, stripe by stripe on several threads at
// once. Each stripe starts with the 32 KB of rows before it as its dictionary, so the split
// costs little in size, and all but the last end on a byte boundary, so the pieces join into
// one stream. The sink is called on the calling thread, with one stripe's piece at a time (the
// first with the stream's header, the last with its checksum); pieces done out of turn wait,
// at most two per thread. The first failure, of the sink or of a stripe, is thrown once every
// thread has stopped.
void deflateRows(const DeflateRows& rows, int level, Stripes stripes, const ByteSink& sink);

} // namespace host
