#include "host/imaging/parallel_deflate.h"

#include <zlib.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kHeight = 40;
constexpr std::size_t kRowBytes = 1000;

// Row y: bytes that repeat within the row and from row to row, so that stripes refer back.
std::uint8_t byteOf(int y, std::size_t i) {
    return static_cast<std::uint8_t>((i % 97) * (y % 3 + 1));
}

// The stream of rows that throw at `failingRow`, with a sink that throws at piece
// `failingPiece`; the whole stream when neither does.
std::vector<std::uint8_t> deflateFailing(host::Stripes stripes, int failingRow, int failingPiece) {
    const host::DeflateRows rows{kHeight, kRowBytes, [failingRow] {
                                     return [failingRow](int y, std::uint8_t* out) {
                                         if (y == failingRow) {
                                             throw std::runtime_error("row failed");
                                         }
                                         for (std::size_t i = 0; i < kRowBytes; ++i) {
                                             out[i] = byteOf(y, i);
                                         }
                                     };
                                 }};
    std::vector<std::uint8_t> stream;
    int pieces = 0;
    host::deflateRows(rows, 2, stripes, [&](const std::uint8_t* data, std::size_t size) {
        if (pieces++ == failingPiece) {
            throw std::runtime_error("sink failed");
        }
        stream.insert(stream.end(), data, data + size);
    });
    return stream;
}

// A failure in a stripe, on whichever thread, or in the sink reaches the caller, after every
// thread has stopped (a thread still running would end the test program).
TEST(ParallelDeflate, FailuresReachTheCaller) {
    struct Case {
        const char* name;
        host::Stripes stripes;
        int failingRow;
        int failingPiece;
        const char* error;
    };
    const Case cases[] = {
        {"first row", {3, 3}, 0, -1, "row failed"},
        {"last row, many threads", {3, 3}, kHeight - 1, -1, "row failed"},
        {"last row, one thread", {3, 1}, kHeight - 1, -1, "row failed"},
        {"first piece", {3, 3}, -1, 0, "sink failed"},
        {"a later piece", {3, 3}, -1, 4, "sink failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            deflateFailing(c.stripes, c.failingRow, c.failingPiece);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), c.error);
        }
    }
}

// Without failures zlib inflates the joined stripes back to the rows, its checksum included.
TEST(ParallelDeflate, StripesJoinIntoOneStream) {
    for (const host::Stripes stripes :
         {host::Stripes{kHeight, 1}, host::Stripes{1, 2}, host::Stripes{7, 3}}) {
        SCOPED_TRACE(stripes.rows);
        const std::vector<std::uint8_t> stream = deflateFailing(stripes, -1, -1);
        std::vector<std::uint8_t> rows(kHeight * kRowBytes + 1);
        uLongf size = rows.size();
        ASSERT_EQ(uncompress(rows.data(), &size, stream.data(), stream.size()), Z_OK);
        ASSERT_EQ(size, kHeight * kRowBytes);
        for (int y = 0; y < kHeight; ++y) {
            for (std::size_t i = 0; i < kRowBytes; ++i) {
                ASSERT_EQ(rows[std::size_t(y) * kRowBytes + i], byteOf(y, i)) << y << " " << i;
            }
        }
    }
}

} // namespace
