/*
 * Draws the toolbar's button faces pixel by pixel as 16-colour indexed images, with no picture
 * files. face fills the image with light grey, lets drawFrame add the outline and bevel, then lays
 * the symbol's letter rows over the middle. Each pixel holds an index into standardPalette, so the
 * Colour values, the letters in colourOf and the palette's order depend on one another.
 */
#include "app/toolbar_faces.h"

#include <QPoint>
#include <QStringList>

namespace toolbar_faces {

namespace {

// Indices into the standard palette.
enum Colour : uchar {
    Black = 0,
    Navy = 4,
    Teal = 6,
    LightGrey = 7,
    DarkGrey = 8,
    Red = 9,
    Yellow = 11,
    Cyan = 14,
    White = 15,
};

// Symbols as rows of colour letters; '.' leaves the face showing through.
QStringList glyph(Symbol symbol) {
    // The rows of one symbol must be equally long, because face takes the width from the first and
    // reads that many letters from each.
    switch (symbol) {
    case Symbol::Diskette:
        return {"kkkkkkkkkkkkkk", "knnggggggdgnnk", "knnggggggdgnnk", "knnggggggdgnnk",
                "knnggggggggnnk", "knnnnnnnnnnnnk", "knnnnnnnnnnnnk", "knnwwwwwwwwnnk",
                "knnwkkkkkkwnnk", "knnwwwwwwwwnnk", "knnwkkkkkkwnnk", "knnwwwwwwwwnnk",
                "knnwwwwwwwwnnk", "kkkkkkkkkkkkkk"};
    case Symbol::Glasses:
        return {"k..............k", "k..............k", "k..............k",
                "kkkkkkkkkkkkkkkk", ".kcccck..kcccck.", ".kcwcck..kcwcck.",
                ".kccctk..kccctk.", ".kcccck..kcccck.", "..kkkk....kkkk.."};
    case Symbol::Printer:
        return {"....kkkkkkkk....", "....kwwwwwwk....", "....kwkkkkwk....", "....kwwwwwwk....",
                "..kkkkkkkkkkkk..", ".kwwwwwwwwwwwwk.", ".kggggggggggyyk.", ".kggggggggggggk.",
                ".kddddddddddddk.", ".kkkkkkkkkkkkkk.", "...kwwwwwwwwk...", "...kwkkkkkkwk...",
                "...kkkkkkkkkk..."};
    case Symbol::QuestionMark:
        return {"..nnnnn..", ".nnn.nnn.", "nnn...nnn", "nnn...nnn", "......nnn", ".....nnn.",
                "....nnn..", "...nnn...", "...nnn...", ".........", "...nnn...", "...nnn..."};
    case Symbol::Lightning:
        return {"......kkkk", ".....kyyk.", "....kyyk..", "...kyyk...", "..kyykkkk.",
                ".kyyyyyyk.", "kkkkkyyk..", "....kyk...", "...kyk....", "..kyk.....",
                ".kyk......", "kyk.......", "kk........"};
    }
    // Reached only by a value without a case. face reads the first row, so a new Symbol needs its
    // rows here.
    return {};
}

uchar colourOf(QChar letter) {
    switch (letter.unicode()) {
    case 'k':
        return Black;
    case 'n':
        return Navy;
    case 't':
        return Teal;
    case 'g':
        return LightGrey;
    case 'd':
        return DarkGrey;
    case 'r':
        return Red;
    case 'y':
        return Yellow;
    case 'c':
        return Cyan;
    case 'w':
        return White;
    default:
        // An unlisted letter is drawn in the face's own grey and so vanishes into it.
        return LightGrey;
    }
}

void put(QImage& image, int x, int y, uchar colour) {
    // On an indexed image setPixel takes a palette index, not an RGB value.
    image.setPixel(x, y, colour);
}

// The frame of a face: outline with light-grey corners, then the bevel lines inside it.
void drawFrame(QImage& image, Look look) {
    const int right = kWidth - 1;
    const int bottom = kHeight - 1;
    for (int x = 0; x <= right; ++x) {
        put(image, x, 0, Black);
        put(image, x, bottom, Black);
    }
    for (int y = 0; y <= bottom; ++y) {
        put(image, 0, y, Black);
        put(image, right, y, Black);
    }
    // Drawn after the four outline lines, which would otherwise leave the corners black.
    for (const QPoint corner :
         {QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom), QPoint(right, bottom)}) {
        put(image, corner.x(), corner.y(), LightGrey);
    }

    // Light seems to fall from the top left: a raised face has white edges there, a sunken one
    // dark edges and no band opposite.
    const uchar topLeft = look == Look::Raised ? White : DarkGrey;
    for (int x = 1; x < right; ++x) {
        put(image, x, 1, topLeft);
    }
    for (int y = 1; y < bottom; ++y) {
        put(image, 1, y, topLeft);
    }
    if (look == Look::Raised) {
        // The shadow band lies over the ends of the white line.
        for (int band = 1; band <= 2; ++band) {
            for (int y = 1; y < bottom; ++y) {
                // Bands 1 and 2 fill columns right - 1 and right - 2, so the free grey area ends
                // at right - 3, which is column 20 for face's centring.
                put(image, right - band, y, DarkGrey);
            }
            for (int x = 1; x < right; ++x) {
                put(image, x, bottom - band, DarkGrey);
            }
        }
    }
}

} // namespace

QList<QRgb> standardPalette() {
    // The order is fixed by Colour: entry 4 is Navy (0, 0, 128) and entry 14 is Cyan (0, 255,
    // 255). Moving an entry recolours the faces.
    return {qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
            qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
            qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
            qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
}

QImage face(Symbol symbol, Look look) {
    QImage image(kWidth, kHeight, QImage::Format_Indexed8);
    // Set before any drawing, because setPixel refuses an index that has no entry in the table.
    image.setColorTable(standardPalette());
    image.fill(LightGrey);
    drawFrame(image, look);

    // Centred on the raised face's light-grey area (columns 2 to 20, rows 2 to 18); the
    // sunken face shows it one pixel to the right and down.
    const QStringList rows = glyph(symbol);
    const int glyphWidth = static_cast<int>(rows.front().size());
    const int glyphHeight = static_cast<int>(rows.size());
    const int shift = look == Look::Sunken ? 1 : 0;
    // The area is 19 columns by 17 rows. The 14 by 14 diskette starts at x = 2 + 5 / 2 = 4 and y =
    // 2 + 3 / 2 = 3, or at 5 and 3 + 1 = 4 when sunken. Whole-number division leaves an odd spare
    // pixel on the right or at the bottom.
    const int originX = 2 + (19 - glyphWidth) / 2 + shift;
    const int originY = 2 + (17 - glyphHeight) / 2 + shift;
    for (int y = 0; y < glyphHeight; ++y) {
        for (int x = 0; x < glyphWidth; ++x) {
            const QChar letter = rows[y][x];
            if (letter != u'.') {
                put(image, originX + x, originY + y, colourOf(letter));
            }
        }
    }
    return image;
}

} // namespace toolbar_faces
