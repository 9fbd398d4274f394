#pragma once

#include <QImage>
#include <QRect>

#include <cstddef>
#include <future>

namespace host {

// Memory for the next copy of part of a picture, made and paged in on a thread of its own before
// the copy is asked for. Fresh memory has no pages yet: a copy of a whole desktop's section into
// it waits on the kernel for every page, on a busy machine many times as long as the copy itself.
// The allocator may keep the pages of a copy let go for the next one of the same size (up to
// 32 MB), so the first capture of a process is the slow one; beyond that size every one is.
// Readied ahead, the copy costs what the rows do.
class PreparedCopy {
public:
    PreparedCopy() = default;
    ~PreparedCopy();
    PreparedCopy(const PreparedCopy&) = delete;
    PreparedCopy& operator=(const PreparedCopy&) = delete;

    // Readies memory for a copy of up to `bytes` in the background, unless as much is ready or
    // on its way already.
    void prepare(std::size_t bytes);
    // Gives the memory readied back to the system, in the background.
    void release();

    // `area` of `source` (lying within it) in the source's format: in the memory readied when
    // that holds it and the pixels are of 32 bits, else in memory of its own as
    // QImage::copy() makes it. The copy keeps the memory; the next prepare() readies new.
    QImage copy(const QImage& source, const QRect& area);

    // A mapping of anonymous memory, its pages made.
    struct Block {
        void* data = nullptr;
        std::size_t size = 0;
    };

private:
    // The block readied, waited for where it is still being made; an empty one when none is.
    Block& ready();

    Block ready_;
    std::future<Block> coming_;
};

} // namespace host
