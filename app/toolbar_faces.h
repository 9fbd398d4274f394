#pragma once

#include <QImage>
#include <QList>
#include <QRgb>

// The toolbar's button faces: 24 x 22-pixel bitmaps in the standard 16-colour palette, all
// drawn by one rule. A raised face has a black outline with light-grey corner pixels, a white
// line along the top and left inside it, a dark-grey band two pixels wide along the right and
// bottom, and the symbol on a light-grey face. The sunken face keeps the outline and corners,
// has a dark-grey line along the top and left instead, and shows the symbol one pixel further
// right and down.
namespace toolbar_faces {

enum class Symbol { Diskette, Glasses, Printer, QuestionMark, Lightning };
enum class Look { Raised, Sunken };

inline constexpr int kWidth = 24;
inline constexpr int kHeight = 22;

// Black, the dark colours, light grey, dark grey, the bright colours and white.
QList<QRgb> standardPalette();

QImage face(Symbol symbol, Look look);

} // namespace toolbar_faces
