/*
 * Turns text into doubles under two rules. leadingNumber() takes the number that the text begins
 * with, ignoring blanks and whatever follows, and gives 0 when there is none. strictNumber() needs
 * the whole trimmed text to be a finite number in the given locale, and requireNumber() throws a
 * type mismatch where that gives nothing.
 */
#include "host/runtime/numbers.h"

#include <QString>

#include <cmath>

namespace host {

namespace {

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// The text without the blanks that the rule ignores.
QString withoutBlanks(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (!isBlank(c)) {
            out.append(c);
        }
    }
    return out;
}

int digitValue(QChar c) {
    const char16_t u = c.toLower().unicode();
    if (u >= u'0' && u <= u'9') {
        return u - u'0';
    }
    if (u >= u'a' && u <= u'z') {
        return 10 + (u - u'a');
    }
    return -1;
}

// Stops at the first character that is no digit of the radix: "1FG" in radix 16 gives 1, then 1 *
// 16 + 15 = 31, and G ends it. No digits give 0.
double radixNumber(QStringView digits, int radix) {
    double value = 0;
    for (QChar c : digits) {
        const int d = digitValue(c);
        if (d < 0 || d >= radix) {
            break;
        }
        value = value * radix + d;
    }
    return value;
}

} // namespace

double leadingNumber(QStringView text) {
    const QString s = withoutBlanks(text);
    if (s.startsWith(u'&')) {
        if (s.size() >= 2 && s[1].toUpper() == u'H') {
            return radixNumber(QStringView(s).mid(2), 16);
        }
        if (s.size() >= 2 && s[1].toUpper() == u'O') {
            return radixNumber(QStringView(s).mid(2), 8);
        }
        return 0;
    }

    // Take the longest prefix of the form [sign] digits [. digits] [E|D [sign] digits].
    qsizetype i = 0;
    const auto digitsAt = [&s](qsizetype j) {
        // isDigit() also accepts the digits of other scripts; the limit of 128 keeps to ASCII.
        while (j < s.size() && s[j].isDigit() && s[j].unicode() < 128) {
            ++j;
        }
        return j;
    };
    QString number;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) {
        number.append(s[i]);
        ++i;
    }
    qsizetype end = digitsAt(i);
    bool anyDigit = end > i;
    number.append(s.mid(i, end - i));
    i = end;
    if (i < s.size() && s[i] == u'.') {
        end = digitsAt(i + 1);
        anyDigit = anyDigit || end > i + 1;
        number.append(s.mid(i, end - i));
        i = end;
    }
    if (!anyDigit) {
        return 0;
    }
    if (i < s.size() && (s[i].toUpper() == u'E' || s[i].toUpper() == u'D')) {
        qsizetype j = i + 1;
        QString exponent = QStringLiteral("e");
        if (j < s.size() && (s[j] == u'+' || s[j] == u'-')) {
            exponent.append(s[j]);
            ++j;
        }
        end = digitsAt(j);
        // Without digits the exponent is left out, so "5E+" gives 5.
        if (end > j) {
            number.append(exponent).append(s.mid(j, end - j));
        }
    }
    bool ok = false;
    const double value = number.toDouble(&ok);
    // An overflow such as "1E999" clears `ok` and so gives 0, not infinity.
    return ok ? value : 0;
}

std::optional<double> strictNumber(QStringView text, const QLocale& locale) {
    const QStringView trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    bool ok = false;
    const double value = locale.toDouble(trimmed, &ok);
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

double requireNumber(QStringView text, const QLocale& locale) {
    const std::optional<double> value = strictNumber(text, locale);
    if (!value) {
        throw errors::typeMismatch();
    }
    return *value;
}

} // namespace host
