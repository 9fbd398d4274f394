#pragma once

#include "host/runtime/error_numbers.h"

#include <QLocale>
#include <QStringView>

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>

namespace host {

// The number a text begins with, by the classic "Val" rules: blanks, tabs and line feeds are
// ignored anywhere; an optional sign, digits, a full stop as the decimal point (whatever the
// locale) and an exponent introduced by E or D; "&H" and "&O" read hexadecimal and octal
// digits. Reading stops at the first character that cannot continue the number. Never fails:
// a text that does not begin with a number gives 0.
double leadingNumber(QStringView text);

// The strict rule: the whole text, apart from leading and trailing blanks, must be a number
// written in the given locale (the user's by default). An empty or non-numeric text gives
// nothing.
std::optional<double> strictNumber(QStringView text, const QLocale& locale = QLocale());
// The same, for a step that fails on a text that is not a number: throws Error 13
// "Type mismatch".
double requireNumber(QStringView text, const QLocale& locale = QLocale());

// Rounds to the nearest whole number, a tie going to the even neighbour (2.5 -> 2, 3.5 -> 4),
// and checks the target type's range. Throws errors::overflow() when the value does not fit.
template <std::integral Int> Int roundToInt(double value) {
    const double rounded = std::nearbyint(value); // default mode: to nearest, ties to even
    if (!(rounded >= static_cast<double>(std::numeric_limits<Int>::min()) &&
          rounded <= static_cast<double>(std::numeric_limits<Int>::max()))) {
        throw errors::overflow(); // also NaN
    }
    return static_cast<Int>(rounded);
}

inline std::int16_t toInt16(double value) {
    return roundToInt<std::int16_t>(value);
}
inline std::int32_t toInt32(double value) {
    return roundToInt<std::int32_t>(value);
}

} // namespace host
