#pragma once

#include <QString>

#include <stdexcept>

namespace host {

// A failure of a host operation: a number and a text, as the handlers that report errors show
// them. The numbers are listed in error_numbers.h.
class Error : public std::runtime_error {
public:
    Error(int number, const QString& text)
        : std::runtime_error(text.toStdString())
        , number_(number)
        , text_(text) {}

    int number() const { return number_; }
    QString text() const { return text_; }

    // An error from the operating system's errno, with its standard text.
    static Error fromErrno(int err);

private:
    int number_;
    QString text_;
};

} // namespace host
