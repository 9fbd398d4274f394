#pragma once

#include <cstdint>
#include <vector>

namespace host {

// One of the server's pixmap formats: how it lays out the pixels of one depth.
struct PixmapFormat {
    int depth = 0;
    int bitsPerPixel = 0;
    int scanlinePad = 0; // bits
};

// What the server tells of the root window's pixels when a client connects.
struct RootPixelLayout {
    int rootDepth = 0;
    std::vector<PixmapFormat> formats;
    bool lsbFirst = true; // the server's image byte order
    // The root visual's colour masks; all zero when the visual is not true colour.
    std::uint32_t redMask = 0;
    std::uint32_t greenMask = 0;
    std::uint32_t blueMask = 0;
};

// Whether the server's Z-pixmap rows of the root window are rows of QImage::Format_RGB32 as
// they come: four bytes a pixel, no padding between rows, blue in the lowest byte, in this
// machine's byte order. Anything else (24 bits a pixel, 16-bit or 30-bit colour, another
// byte order) is read through Qt, which converts.
bool readsAsRgb32(const RootPixelLayout& layout);

} // namespace host
