// Which X servers' root pixels are read as they come, and which are left to Qt to convert.
#include "host/x11/x11_pixel_layout.h"

#include <gtest/gtest.h>

namespace {

// The formats a server of today lists, with the depth-24 and depth-32 entries given.
std::vector<host::PixmapFormat> formats(int bpp24, int pad24, int bpp32 = 32, int pad32 = 32) {
    // An entry holds the depth, the bits a pixel and the row padding in bits. The arguments change
    // the depth-24 and depth-32 entries only: formats(24, 32) leaves depth 32 at 32 bits a pixel.
    return {{1, 1, 32},   {4, 8, 32},         {8, 8, 32},   {15, 16, 32},
            {16, 16, 32}, {24, bpp24, pad24}, {30, 32, 32}, {32, bpp32, pad32}};
}

// Builds a layout with eight bits a colour and red highest. The byte order keeps its default,
// which the cases expected to be direct rely on.
host::RootPixelLayout trueColour(int depth, std::vector<host::PixmapFormat> list) {
    host::RootPixelLayout layout;
    layout.rootDepth = depth;
    layout.formats = std::move(list);
    layout.redMask = 0xFF0000;
    layout.greenMask = 0x00FF00;
    layout.blueMask = 0x0000FF;
    return layout;
}

TEST(X11PixelLayout, OnlyRowsOfFourBytesAPixelAreReadAsTheyCome) {
    struct Case {
        const char* name;
        host::RootPixelLayout layout;
        bool direct;
    };
    // The variants start from a layout that is read directly, so a refusal comes from what was
    // changed after that.
    host::RootPixelLayout bgr = trueColour(24, formats(32, 32));
    std::swap(bgr.redMask, bgr.blueMask);
    host::RootPixelLayout msbFirst = trueColour(24, formats(32, 32));
    msbFirst.lsbFirst = false;
    host::RootPixelLayout pseudoColour = trueColour(24, formats(32, 32));
    pseudoColour.redMask = pseudoColour.greenMask = pseudoColour.blueMask = 0;
    // Depth 30 also takes 32 bits a pixel, but its colours are ten bits wide, so pixel size alone
    // must not decide.
    host::RootPixelLayout depth30 = trueColour(30, formats(32, 32));
    depth30.redMask = 0x3FF00000;
    depth30.greenMask = 0x000FFC00;
    depth30.blueMask = 0x000003FF;
    host::RootPixelLayout depth16 = trueColour(16, formats(32, 32));
    depth16.redMask = 0xF800;
    depth16.greenMask = 0x07E0;
    depth16.blueMask = 0x001F;

    // A row of 32-bit pixels already ends on a multiple of 8 and 16 bits, so those pads add
    // nothing. A 64-bit pad can: three pixels make 96 bits and are padded to 128. The entry must
    // match the root's own depth, so a good one for another depth does not help.
    const Case cases[] = {
        {"depth 24, 32 bits a pixel", trueColour(24, formats(32, 32)), true},
        {"depth 32, 32 bits a pixel", trueColour(32, formats(32, 32)), true},
        {"depth 24, 24 bits a pixel", trueColour(24, formats(24, 32)), false},
        {"depth 32 listed with 24 bits a pixel", trueColour(32, formats(32, 32, 24)), false},
        {"depth 24, rows padded to 8 bits", trueColour(24, formats(32, 8)), true},
        {"depth 24, rows padded to 16 bits", trueColour(24, formats(32, 16)), true},
        {"depth 24, rows padded to 64 bits", trueColour(24, formats(32, 64)), false},
        {"depth 24, no row pad given", trueColour(24, formats(32, 0)), false},
        {"depth 24 not listed", trueColour(24, {{1, 1, 32}, {32, 32, 32}}), false},
        {"no formats at all", trueColour(24, {}), false},
        {"depth 16", depth16, false},
        {"depth 30", depth30, false},
        {"blue and red swapped", bgr, false},
        {"the other byte order", msbFirst, false},
        {"not true colour", pseudoColour, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(host::readsAsRgb32(c.layout), c.direct) << c.name;
    }
}

} // namespace
