#pragma once

#include "capture/capturer.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

// The program's command line, read before anything needs a display: --help and --version
// print and end the run, a capture option says what the run (or the running panel) captures,
// and anything else is refused with the usage.
namespace command_line {

// What a command line that ends the run prints, and how the run ends.
struct Exit {
    int code = 0;
    QString text;
    bool toStandardError = false;
};

// What the run is asked to do: a plain start when no capture is named.
struct Request {
    std::optional<capture::CaptureKind> capture;
    // Seconds before the capture; none: the panel's own delay list decides.
    std::optional<int> delaySeconds;
    // The picture's file ("-": PNG on the standard output); none: the capture goes to the
    // clipboard and the panel.
    std::optional<QString> output;
};

// The request as a running panel takes it over the bus: "section", "whole-screen" (the
// options' names), or "show" for a plain start.
QString panelWord(const Request& request);
// The capture that a panel word names; none for "show" or a word unknown.
std::optional<capture::CaptureKind> captureOfPanelWord(const QString& word);

// The longest delay the panel offers.
constexpr int kLongestDelay = 12;

// The printed exit, or the request of a run that goes on.
std::variant<Exit, Request> read(const QStringList& arguments);

// Reads argv and prints what an Exit says; returns either that Exit's code, or the request.
std::variant<int, Request> handle(int argc, char* argv[]);

} // namespace command_line
