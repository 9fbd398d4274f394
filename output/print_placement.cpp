/*
 * Turns what is typed in a print window into twips on the page, with no printer or widget
 * involved. The offsets are tested first; then the page centre or the whole offsets, with the
 * scaled image size, give the rectangle. The message texts for failures are made here too.
 */
#include "output/print_placement.h"

#include "host/runtime/numbers.h"
#include "host/runtime/units.h"

#include <QLocale>

namespace {
constexpr std::int16_t kDefaultOffset = 720; // half an inch
} // namespace

bool isOffsetNumber(QStringView text) {
    QLocale asPrinted = QLocale::c();
    // Without this option QLocale would read "1,000" as 1000.
    asPrinted.setNumberOptions(QLocale::RejectGroupSeparator);
    return host::strictNumber(text, asPrinted).has_value();
}

bool offsetsIncompatible(const PrintOffsets& offsets, double printableWidth,
                         double printableHeight) {
    return offsets.xInches * host::kTwipsPerInch >= printableWidth ||
           offsets.yInches * host::kTwipsPerInch >= printableHeight;
}

PageCentre pageCentre(double printableWidth, double printableHeight) {
    // A width of 12240 gives 6120; one of 65536 would give 32768, one too many for 16 bits.
    return {host::toInt16(printableWidth / 2), printableHeight / 2};
}

WholeOffsets wholeOffsets(const PrintOffsets& offsets) {
    const auto whole = [](double inches) {
        const std::int16_t twips = host::toInt16(inches * host::kTwipsPerInch);
        // Tested after the conversion, so 0.0003 inch, or 0.432 twips, also becomes 720.
        return twips == 0 ? kDefaultOffset : twips;
    };
    return {whole(offsets.xInches), whole(offsets.yInches)};
}

PrintRect printRectangle(const PrintPlacement& placement) {
    const double sw = placement.imageWidth * placement.scalePercent / 100;
    const double sh = placement.imageHeight * placement.scalePercent / 100;
    if (placement.centred) {
        const double cx = placement.centre.x;
        const double cy = placement.centre.y;
        // With a 6000 by 4500 image centred at 6120, 7920 this is 3120, 5670, 9120, 10170.
        return {cx - sw / 2, cy - sh / 2, cx + sw / 2, cy + sh / 2};
    }
    const double hx = placement.offsets.x;
    const double hy = placement.offsets.y;
    return {hx, hy, hx + sw, hy + sh};
}

QString cannotPrintMessage(int errorNumber) {
    // The number as the classic Str() writes it: a blank where a minus sign would stand.
    const QString number = errorNumber < 0 ? QString::number(errorNumber)
                                           : QLatin1Char(' ') + QString::number(errorNumber);
    // Error 5 gives two blanks before the 5, error -5 just one.
    return QStringLiteral("Cannot print ") + number + QLatin1Char('.');
}

QString printerSetupMessage(const QString& reason) {
    return QStringLiteral("Printer Setup cannot open. %1.").arg(reason);
}
