#include "host/imaging/prepared_copy.h"

#include <QColorSpace>
#include <QThreadPool>

#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <utility>

namespace host {

namespace {

std::size_t wholePages(std::size_t bytes) {
    static const auto page = std::size_t(sysconf(_SC_PAGESIZE));
    return (bytes + page - 1) / page * page;
}

PreparedCopy::Block makeBlock(std::size_t bytes) {
    const std::size_t size = wholePages(bytes);
    // The kernel makes every page at once, without a fault for each.
    void* data = mmap(nullptr, size, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (data == MAP_FAILED) {
        return {};
    }
    return {data, size};
}

// Giving a desktop's pages back takes the kernel milliseconds, which a copy need not wait for.
void unmapInBackground(void* data, std::size_t size) {
    if (size > 0) {
        QThreadPool::globalInstance()->start([data, size] { munmap(data, size); });
    }
}

// The part of a block that a picture shows, given back with the picture's last copy.
struct PictureMapping {
    void* data;
    std::size_t size;
};

void unmapPicture(void* info) {
    auto* mapping = static_cast<PictureMapping*>(info);
    munmap(mapping->data, mapping->size);
    delete mapping;
}

// What QImage::copy() takes along besides the pixels.
void takeDescription(const QImage& source, QImage& copy) {
    copy.setDotsPerMeterX(source.dotsPerMeterX());
    copy.setDotsPerMeterY(source.dotsPerMeterY());
    copy.setDevicePixelRatio(source.devicePixelRatio());
    copy.setOffset(source.offset());
    copy.setColorSpace(source.colorSpace());
    for (const QString& key : source.textKeys()) {
        copy.setText(key, source.text(key));
    }
}

} // namespace

PreparedCopy::~PreparedCopy() {
    const Block& block = ready();
    if (block.data != nullptr) {
        munmap(block.data, block.size);
    }
}

PreparedCopy::Block& PreparedCopy::ready() {
    if (coming_.valid()) {
        ready_ = coming_.get();
    }
    return ready_;
}

void PreparedCopy::prepare(std::size_t bytes) {
    if (coming_.valid() && coming_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        return; // on its way; a desktop that grew meanwhile is met by a copy of its own
    }
    Block& block = ready();
    if (block.size >= bytes) {
        return;
    }
    const Block smaller = std::exchange(block, Block());
    unmapInBackground(smaller.data, smaller.size);
    coming_ = std::async(std::launch::async, makeBlock, bytes);
}

void PreparedCopy::release() {
    const Block block = std::exchange(ready(), Block());
    unmapInBackground(block.data, block.size);
}

QImage PreparedCopy::copy(const QImage& source, const QRect& area) {
    const auto rowBytes = std::size_t(area.width()) * 4;
    const std::size_t bytes = rowBytes * std::size_t(area.height());
    if (source.depth() != 32 || area.isEmpty() || !source.rect().contains(area) ||
        ready().size < bytes) {
        return source.copy(area);
    }
    const Block block = std::exchange(ready_, Block());
    auto* rows = static_cast<uchar*>(block.data);
    for (int y = 0; y < area.height(); ++y) {
        std::memcpy(rows + std::size_t(y) * rowBytes,
                    source.constScanLine(area.y() + y) + std::size_t(area.x()) * 4, rowBytes);
    }
    // The picture keeps the pages it shows; the rest of the block goes back.
    const std::size_t kept = wholePages(bytes);
    unmapInBackground(rows + kept, block.size - kept);
    auto* mapping = new PictureMapping{block.data, kept};
    QImage picture(rows, area.width(), area.height(), qsizetype(rowBytes), source.format(),
                   unmapPicture, mapping);
    if (picture.isNull()) {
        unmapPicture(mapping);
        return source.copy(area);
    }
    takeDescription(source, picture);
    return picture;
}

} // namespace host
