// The number rules on any text: the classic leading-number rule never fails, the strict rule
// gives a number or nothing, and rounding either fits the type or reports an overflow.
#include "host/runtime/numbers.h"

#include <QLocale>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const double leading = host::leadingNumber(text);
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::German, QLocale::Germany)}) {
        const std::optional<double> strict = host::strictNumber(text, locale);
        try {
            const double required = host::requireNumber(text, locale);
            if (!strict || *strict != required) {
                __builtin_trap(); // the two strict readings disagree
            }
        } catch (const host::Error&) {
            if (strict) {
                __builtin_trap();
            }
        }
    }
    for (const double value : {leading, leading * 15}) {
        try {
            host::roundToInt<std::int16_t>(value);
            host::roundToInt<std::int32_t>(value);
        } catch (const host::Error&) {
            // An overflow, reported as one.
        }
    }
    return 0;
}
