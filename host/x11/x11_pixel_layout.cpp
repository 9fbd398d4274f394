/*
 * Decides from the server's description of its pixels whether raw rows can be copied straight into
 * a 32-bit image.
 */
#include "host/x11/x11_pixel_layout.h"

#include <QSysInfo>

#include <algorithm>

namespace host {

bool readsAsRgb32(const RootPixelLayout& layout) {
    if (layout.rootDepth != 24 && layout.rootDepth != 32) {
        return false;
    }
    // A root depth that no format lists fails below. A pad of 64 fails too: three pixels take 96
    // bits, padded to 128, leaving a gap.
    const auto format =
        std::find_if(layout.formats.begin(), layout.formats.end(),
                     [&](const PixmapFormat& f) { return f.depth == layout.rootDepth; });
    // 32 bits a pixel; a row pad that divides 32 bits leaves no gap between rows.
    if (format == layout.formats.end() || format->bitsPerPixel != 32 || format->scanlinePad <= 0 ||
        32 % format->scanlinePad != 0) {
        return false;
    }
    const bool machineLsbFirst = QSysInfo::ByteOrder == QSysInfo::LittleEndian;
    return layout.lsbFirst == machineLsbFirst && layout.redMask == 0xFF0000u &&
           layout.greenMask == 0x00FF00u && layout.blueMask == 0x0000FFu;
}

} // namespace host
