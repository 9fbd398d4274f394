#pragma once

#include <QString>

#include <cstdint>

// Where the Print window puts the image on the page. Lengths are twips (1440 to the inch),
// measured from the corner of the printer's printable area.

// Offsets from the offset boxes, in inches, by the leading-number rule.
struct PrintOffsets {
    double xInches = 0;
    double yInches = 0;
};

// The offset boxes' number test: the text, apart from blanks at its ends, is a number written
// as the print reads it by the leading-number rule, in every locale alike: a full stop as the
// decimal point, no group separators. So an offset that passes is the offset that prints.
bool isOffsetNumber(QStringView text);

// Offsets that reach the printable width or height cannot be used, whether or not the print
// is centred.
bool offsetsIncompatible(const PrintOffsets& offsets, double printableWidth,
                         double printableHeight);

// The centre of the printable area: x in whole twips (16-bit), y as it is. Throws
// host::Error (overflow) when x does not fit.
struct PageCentre {
    std::int16_t x = 0;
    double y = 0;
};
PageCentre pageCentre(double printableWidth, double printableHeight);

struct PrintRect {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};

// The offsets in whole twips (16-bit), an offset of 0 becoming half an inch. Throws
// host::Error (overflow) for an offset beyond the 16-bit range.
struct WholeOffsets {
    std::int16_t x = 720;
    std::int16_t y = 720;
};
WholeOffsets wholeOffsets(const PrintOffsets& offsets);

// What one copy needs: the placement, and the image's on-screen size in twips.
struct PrintPlacement {
    bool centred = true;
    PageCentre centre;
    WholeOffsets offsets;
    double imageWidth = 0;
    double imageHeight = 0;
    double scalePercent = 100;
};

// The rectangle one copy prints into: centred on the page centre, or with its top-left corner
// at the offsets.
PrintRect printRectangle(const PrintPlacement& placement);

// The text of the message for a print that failed with the given error number.
QString cannotPrintMessage(int errorNumber);
// The text of the message for a Printer Setup that cannot open, for the reason given.
QString printerSetupMessage(const QString& reason);
