#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The program's command line, read before anything needs a display: --help and --version
// print and end the run, and any other argument is refused with the usage.
namespace command_line {

// What a command line that ends the run prints, and how the run ends.
struct Exit {
    int code = 0;
    QString text;
    bool toStandardError = false;
};

// Nothing when the program is to start (no arguments besides the program's name).
std::optional<Exit> exitFor(const QStringList& arguments);

// Reads argv, prints what exitFor gives and returns its exit code; nothing when the program is
// to start.
std::optional<int> handle(int argc, char* argv[]);

} // namespace command_line
