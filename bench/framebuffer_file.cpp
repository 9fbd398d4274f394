/*
 * Maps a framebuffer file read-only and copies rectangles of pixels out of it. The constructor
 * checks the header and works out once where the pixels start and how long a row is; pixels()
 * relies on those values for each copy. The mapping lives as long as the object.
 */
#include "bench/framebuffer_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>

namespace {

// The header's fields are 32-bit numbers, most significant byte first.
std::uint32_t field(const std::uint8_t* header, int index) {
    const std::uint8_t* at = header + index * 4;
    // Each byte is widened before its shift, as a byte of 128 or more shifted by 24 would overflow
    // an int. Bytes 0, 0, 1, 0 give 256.
    return std::uint32_t(at[0]) << 24 | std::uint32_t(at[1]) << 16 | std::uint32_t(at[2]) << 8 |
           std::uint32_t(at[3]);
}

enum Field {
    kHeaderSize = 0,
    kFileVersion = 1,
    kWidth = 4,
    kHeight = 5,
    kBitsPerPixel = 11,
    kBytesPerLine = 12,
    kColours = 19,
    kFieldCount = 25,
};
constexpr std::size_t kColourBytes = 12;

} // namespace

FramebufferFile::FramebufferFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    struct stat status {};
    if (fd < 0 || ::fstat(fd, &status) != 0) {
        if (fd >= 0) {
            ::close(fd);
        }
        throw std::runtime_error("cannot open the framebuffer file " + path);
    }
    size_ = std::size_t(status.st_size);
    // MAP_SHARED lets later writes to the file show through, and the mapping outlasts the
    // descriptor. An empty file fails here, since a zero length cannot be mapped.
    void* mapped = ::mmap(nullptr, size_, PROT_READ, MAP_SHARED, fd, 0);
    ::close(fd);
    if (mapped == MAP_FAILED) {
        throw std::runtime_error("cannot map the framebuffer file " + path);
    }
    mapped_ = static_cast<const std::uint8_t*>(mapped);
    // The size comes first, so a file under 100 bytes is refused before a field is read. A
    // throwing constructor never runs the destructor, hence the unmap here.
    if (size_ < kFieldCount * 4 || field(mapped_, kFileVersion) != 7 ||
        field(mapped_, kBitsPerPixel) != 32) {
        ::munmap(const_cast<std::uint8_t*>(mapped_), size_);
        throw std::runtime_error(path + " is no framebuffer of 32-bit pixels");
    }
    // A 100-byte header and 256 colours put the first pixel at 100 + 256 * 12 = 3172.
    firstPixel_ = field(mapped_, kHeaderSize) + field(mapped_, kColours) * kColourBytes;
    rowBytes_ = field(mapped_, kBytesPerLine);
    screen_ = QRect(0, 0, int(field(mapped_, kWidth)), int(field(mapped_, kHeight)));
}

FramebufferFile::~FramebufferFile() {
    ::munmap(const_cast<std::uint8_t*>(mapped_), size_);
}

std::vector<std::uint8_t> FramebufferFile::pixels(const QRect& area) const {
    // Parts off the screen are dropped, so the result can be smaller than the area asked for, or
    // empty.
    const QRect inside = area.intersected(screen_);
    std::vector<std::uint8_t> out;
    out.reserve(std::size_t(inside.width()) * std::size_t(inside.height()) * 4);
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        const std::size_t start =
            firstPixel_ + std::size_t(y) * rowBytes_ + std::size_t(inside.x()) * 4;
        // A row that would run past the mapping ends the copy, leaving only the rows before it.
        if (start + std::size_t(inside.width()) * 4 > size_) {
            break;
        }
        out.insert(out.end(), mapped_ + start, mapped_ + start + std::size_t(inside.width()) * 4);
    }
    return out;
}
