#pragma once

#include <QString>

#include <cstring>

namespace testing_support {

// The C library's text for an error number, in the language of the locale the tests run in:
// the program shows it as the platform's standard text of that error.
inline QString systemErrorText(int number) {
    return QString::fromLocal8Bit(std::strerror(number));
}

} // namespace testing_support
