/*
 * Compresses stripes of rows independently and joins them into one zlib stream. deflateRows has
 * deflateStripe run for each stripe with a Deflater of its own, writing only to that stripe's
 * DeflatePiece. The joining step then takes the pieces in stripe order, folds their checksums into
 * one and passes their bytes to the sink. That order matters: the first piece opens the stream,
 * the last closes it, and combining Adler-32 sums depends on which data came first.
 */
#include "host/imaging/parallel_deflate.h"

#include "host/runtime/error.h"
#include "host/runtime/error_numbers.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <vector>

namespace host {

namespace {

constexpr std::size_t kWindowBytes = 32 * 1024;
// Rows are made and deflated this many bytes at a time, while they are still in the cache.
constexpr std::size_t kBatchBytes = 64 * 1024;
constexpr std::size_t kOutputGrowth = 64 * 1024;

Error zlibFailure(int code, const z_stream& z) {
    if (code == Z_MEM_ERROR) {
        return Error(kErrorCannotWritePicture, QStringLiteral("Out of memory"));
    }
    return Error(kErrorCannotWritePicture,
                 QStringLiteral("zlib: %1").arg(QString::fromLatin1(z.msg ? z.msg : "failed")));
}

// The zlib header deflate itself would write for a 32 KB window at this level.
std::array<std::uint8_t, 2> zlibHeader(int level) {
    const unsigned levelFlags = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
    unsigned header = (0x78U << 8) | (levelFlags << 6);
    // Makes the 16-bit header a multiple of 31, as zlib decoders check. At level 6, 0x7880 leaves
    // remainder 3, so 28 is added, giving 0x789C.
    header += 31 - header % 31;
    return {static_cast<std::uint8_t>(header >> 8), static_cast<std::uint8_t>(header)};
}

// One stripe's part of the stream, and what the checksum of the whole needs of it.
struct DeflatePiece {
    std::vector<std::uint8_t> bytes;
    uLong adler = 1; // of the stripe's rows alone
    std::size_t rawBytes = 0;
};

// A raw deflate stream (no header, no checksum) appending to a piece.
class Deflater {
public:
    explicit Deflater(int level) {
        const int code = deflateInit2(&z_, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
        if (code != Z_OK) {
            throw zlibFailure(code, z_);
        }
    }
    ~Deflater() { deflateEnd(&z_); }
    // The z_stream owns zlib's internal state, so a copy would free it twice.
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    void setDictionary(const std::uint8_t* data, std::size_t size) {
        const int code = deflateSetDictionary(&z_, data, static_cast<uInt>(size));
        if (code != Z_OK) {
            throw zlibFailure(code, z_);
        }
    }

    // Takes all of data and, with Z_SYNC_FLUSH or Z_FINISH, gives out all it holds.
    void run(const std::uint8_t* data, std::size_t size, int flush,
             std::vector<std::uint8_t>& out) {
        z_.next_in = const_cast<Bytef*>(data);
        z_.avail_in = static_cast<uInt>(size);
        for (;;) {
            const std::size_t used = out.size();
            out.resize(used + std::max(kOutputGrowth, used / 2));
            z_.next_out = out.data() + used;
            z_.avail_out = static_cast<uInt>(out.size() - used);
            const int code = deflate(&z_, flush);
            // Trimming keeps out.size() equal to the bytes really produced, which the next pass
            // and the next call append after.
            out.erase(out.end() - std::ptrdiff_t(z_.avail_out), out.end()); // the room not used
            if (code == Z_STREAM_ERROR) {
                throw zlibFailure(code, z_);
            }
            // Without Z_FINISH, room left over shows that deflate has nothing more to give; a full
            // buffer may hide pending output, so the loop goes round again. Z_BUF_ERROR from such
            // an extra call is harmless and not thrown.
            if (flush == Z_FINISH ? code == Z_STREAM_END : z_.avail_out != 0) {
                return;
            }
        }
    }

private:
    z_stream z_{};
};

void deflateStripe(const DeflateRows& rows, int level, int first, int count, bool isFirst,
                   bool isLast, DeflatePiece& piece) {
    Deflater deflater(level);
    const DeflateRows::Writer write = rows.writer();
    const std::size_t rowBytes = rows.rowBytes;
    const int batchRows = static_cast<int>(std::max<std::size_t>(1, kBatchBytes / rowBytes));
    // Rounded up to cover the whole window, but never beyond the picture's top, so the first
    // stripe gets 0. With rows of 7681 bytes, 5 rows make 38405 bytes, and the last 32768 become
    // the dictionary.
    const int rowsBefore =
        static_cast<int>(std::min<std::size_t>(first, (kWindowBytes + rowBytes - 1) / rowBytes));
    std::vector<std::uint8_t> batch(std::size_t(std::max(batchRows, rowsBefore)) * rowBytes);

    // The rows before the stripe, as the decoder will have them when it gets here.
    if (rowsBefore > 0) {
        for (int i = 0; i < rowsBefore; ++i) {
            write(first - rowsBefore + i, batch.data() + std::size_t(i) * rowBytes);
        }
        const std::size_t size = std::size_t(rowsBefore) * rowBytes;
        const std::size_t window = std::min(size, kWindowBytes);
        deflater.setDictionary(batch.data() + size - window, window);
    }
    if (isFirst) {
        const auto header = zlibHeader(level);
        piece.bytes.assign(header.begin(), header.end());
    }
    for (int y = first; y < first + count; y += batchRows) {
        const int n = std::min(batchRows, first + count - y);
        for (int i = 0; i < n; ++i) {
            write(y + i, batch.data() + std::size_t(i) * rowBytes);
        }
        const std::size_t size = std::size_t(n) * rowBytes;
        // The checksum covers the uncompressed rows of this stripe, not the dictionary rows, which
        // the preceding stripes already count.
        piece.adler = adler32_z(piece.adler, batch.data(), size);
        deflater.run(batch.data(), size, Z_NO_FLUSH, piece.bytes);
    }
    // A sync flush ends on a byte boundary without marking a final block, so the next stripe's
    // blocks can follow. Only the last stripe may finish, or decoders would stop early.
    deflater.run(nullptr, 0, isLast ? Z_FINISH : Z_SYNC_FLUSH, piece.bytes);
    piece.rawBytes = std::size_t(count) * rowBytes;
}

} // namespace

void deflateRows(const DeflateRows& rows, int level, Stripes stripes, const ByteSink& sink) {
    const int stripeRows = std::max(1, stripes.rows);
    // Rounds up, so 1000 rows in stripes of 300 make 4, the last with 100. A height of 0 still
    // makes one stripe, which yields a complete empty stream.
    const int count = std::max(1, (rows.height + stripeRows - 1) / stripeRows);
    std::vector<DeflatePiece> pieces(static_cast<std::size_t>(count));
    uLong adler = 1;
    runStripes(
        count, stripes.threads,
        [&](int i) {
            const int first = i * stripeRows;
            deflateStripe(rows, level, first, std::min(stripeRows, rows.height - first), i == 0,
                          i == count - 1, pieces[std::size_t(i)]);
        },
        [&](int i) {
            DeflatePiece& piece = pieces[std::size_t(i)];
            adler = adler32_combine(adler, piece.adler, static_cast<z_off_t>(piece.rawBytes));
            if (i == count - 1) {
                for (const int shift : {24, 16, 8, 0}) {
                    piece.bytes.push_back(static_cast<std::uint8_t>(adler >> shift));
                }
            }
            sink(piece.bytes.data(), piece.bytes.size());
            // Swapping with an empty vector releases the memory at once, where clear() would keep
            // the capacity until all stripes are done.
            std::vector<std::uint8_t>().swap(piece.bytes);
        });
}

} // namespace host
