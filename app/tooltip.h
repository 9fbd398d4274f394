#pragma once

#include <QString>

#include <optional>

// The toolbar tooltip's rules that need no window. Positions and widths are twips.
namespace tooltip {

// The tooltip text of visible toolbar button 0 to 3.
QString textOf(int button);

// Where the label stands and what it says.
struct Placement {
    double left;
    double width;
    QString caption;
};

// A movement over a button whose tooltip is to stand at tipLeft: the label moves there at once,
// wide enough for the text plus 144 twips. Nothing when the label already stands there.
std::optional<Placement> forPointer(double labelLeft, double tipLeft, const QString& tipText,
                                    double textWidth);

// The show delay has passed: the label shows the text with 72 twips to spare.
Placement forShow(double tipLeft, const QString& tipText, double textWidth);

} // namespace tooltip
