/*
 * Works out the tooltip label's text, left edge and width from a button number and a text width
 * that the caller has measured; it touches no widget and keeps no state between calls.
 */
#include "app/tooltip.h"

#include <array>

namespace tooltip {

namespace {
constexpr double kPointerPadding = 144;
constexpr double kShowPadding = 72;
} // namespace

QString textOf(int button) {
    static const std::array<QString, 4> texts{
        QStringLiteral("Save as File"), QStringLiteral("View Clipboard"),
        QStringLiteral("Print Image"), QStringLiteral("Help")};
    return button >= 0 && button < 4 ? texts[static_cast<std::size_t>(button)] : QString();
}

std::optional<Placement> forPointer(double labelLeft, double tipLeft, const QString& tipText,
                                    double textWidth) {
    // Only the left edges decide, and exactly: equal ones yield nothing even if the text or its
    // width differs.
    if (labelLeft == tipLeft) {
        return std::nullopt;
    }
    return Placement{tipLeft, textWidth + kPointerPadding, tipText};
}

Placement forShow(double tipLeft, const QString& tipText, double textWidth) {
    return {tipLeft, textWidth + kShowPadding, tipText};
}

} // namespace tooltip
