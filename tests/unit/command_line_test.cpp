/*
 * Runs the command line reader on tables of argument lists and checks which of two outcomes comes
 * back: an Exit with a code, a text and a choice of stream, or a Request for a run that goes on.
 * Each row holds the arguments after the program's name and the outcome expected of them, and both
 * tables go through the same helper. The last test leaves the reader aside and checks the words
 * that stand for a capture, from Request to word and from word back to capture.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

namespace {

using capture::CaptureKind;
using command_line::Exit;
using command_line::Request;

// The reader expects the program's name as the first element, as in argv, so it is put in front
// here and the tables can leave it out.
std::variant<Exit, Request> readArguments(const QStringList& arguments) {
    return command_line::read(QStringList{"skrimo"} + arguments);
}

// Help and version end with code 0 on standard output, and every mistake ends with code 2 on
// standard error. The accepted delays are whole numbers from 0 to 12, so 13, -1, 2.5 and an empty
// value are all refused. Short and long spellings count as the same option: "-w --whole-screen" is
// a repetition.
TEST(CommandLine, OptionsThatEndTheRunAndWhatTheyPrint) {
    const struct {
        QStringList arguments; // after the program's name
        int exitCode;
        const char* printed; // a part of what is printed
        bool toStandardError;
    } cases[] = {
        {{"--help"}, 0, "--version", false},
        {{"--help"}, 0, "--whole-screen", false},
        {{"--help"}, 0, "Wayland", false},
        {{"-h"}, 0, "Usage: skrimo", false},
        {{"--version"}, 0, "Skrimo v4.1", false},
        {{"-v"}, 0, "Skrimo v4.1", false},
        {{"--frobnicate"}, 2, "Unknown option 'frobnicate'", true},
        {{"-x"}, 2, "Usage: skrimo", true},
        {{"picture.png"}, 2, "Unexpected argument 'picture.png'", true},
        {{"--version", "extra"}, 2, "Usage: skrimo", true},
        {{"--help=yes"}, 2, "Usage: skrimo", true},
        {{"--help-all"}, 2, "Usage: skrimo", true},
        {{"--section", "--delay", "13"}, 2, "The delay '13' is not", true},
        {{"--section", "--delay", "-1"}, 2, "The delay '-1' is not", true},
        {{"--section", "--delay", "two"}, 2, "The delay 'two' is not", true},
        {{"--section", "--delay", "2.5"}, 2, "from 0 to 12", true},
        {{"--section", "--delay", ""}, 2, "The delay '' is not", true},
        {{"--whole-screen", "--delay"}, 2, "Missing value after '--delay'", true},
        {{"--delay", "4"}, 2, "'--delay' goes with '--section' or '--whole-screen'", true},
        {{"--output", "a.png"}, 2, "'--output' goes with '--section' or '--whole-screen'", true},
        {{"--output", "-"}, 2, "'--output' goes with", true},
        {{"--whole-screen", "--output"}, 2, "Missing value after '--output'", true},
        {{"--whole-screen", "--output", ""}, 2, "'--output' needs a file name", true},
        {{"--section", "--whole-screen"}, 2, "not both", true},
        {{"-s", "-w"}, 2, "not both", true},
        {{"--section", "--section"}, 2, "'--section' is given more than once", true},
        {{"-w", "--whole-screen"}, 2, "'--whole-screen' is given more than once", true},
        {{"-w", "-d", "1", "--delay", "2"}, 2, "'--delay' is given more than once", true},
        {{"-w", "-o", "a.png", "-o", "b.png"}, 2, "'--output' is given more than once", true},
        {{"--whole-screen", "shot.png"}, 2, "Unexpected argument 'shot.png'", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const std::variant<Exit, Request> outcome = readArguments(c.arguments);
        // This has to be an ASSERT: std::get below throws when the variant holds the other type,
        // which would hide the plain failure.
        ASSERT_TRUE(std::holds_alternative<Exit>(outcome));
        const Exit& exit = std::get<Exit>(outcome);
        EXPECT_EQ(exit.code, c.exitCode);
        EXPECT_TRUE(exit.text.contains(QString::fromLatin1(c.printed))) << exit.text.toStdString();
        EXPECT_EQ(exit.toStandardError, c.toStandardError);
        // The row names only one part of the message, so this adds the rule that every mistake
        // also shows the usage line.
        if (exit.code != 0) {
            EXPECT_TRUE(exit.text.contains(QStringLiteral("Usage: skrimo")));
        }
    }
}

// Options may come in any order, with the value after a space or an equals sign. No option at all
// is valid too and gives a Request with nothing set.
TEST(CommandLine, RequestsOfARunThatGoesOn) {
    const struct {
        QStringList arguments;
        std::optional<CaptureKind> capture;
        // A delay of 0 that was asked for differs from no delay given: "--delay 0" must yield 0,
        // not an empty optional.
        std::optional<int> delaySeconds;
        std::optional<QString> output;
    } cases[] = {
        {{}, std::nullopt, std::nullopt, std::nullopt},
        {{"--section"}, CaptureKind::Section, std::nullopt, std::nullopt},
        {{"-s"}, CaptureKind::Section, std::nullopt, std::nullopt},
        {{"--whole-screen"}, CaptureKind::WholeScreen, std::nullopt, std::nullopt},
        {{"-w"}, CaptureKind::WholeScreen, std::nullopt, std::nullopt},
        {{"--whole-screen", "--delay", "0"}, CaptureKind::WholeScreen, 0, std::nullopt},
        {{"--delay=12", "--section"}, CaptureKind::Section, 12, std::nullopt},
        {{"-w", "-d", "3"}, CaptureKind::WholeScreen, 3, std::nullopt},
        {{"--whole-screen", "--output", "shot.png"},
         CaptureKind::WholeScreen,
         std::nullopt,
         QStringLiteral("shot.png")},
        {{"--section", "-o", "-"}, CaptureKind::Section, std::nullopt, QStringLiteral("-")},
        {{"--output=/tmp/a b.gif", "-d", "2", "-s"},
         CaptureKind::Section,
         2,
         QStringLiteral("/tmp/a b.gif")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const std::variant<Exit, Request> outcome = readArguments(c.arguments);
        // The streamed text is evaluated only when the assertion fails, and then the variant does
        // hold an Exit, so std::get is valid there.
        ASSERT_TRUE(std::holds_alternative<Request>(outcome))
            << std::get<Exit>(outcome).text.toStdString();
        const Request& request = std::get<Request>(outcome);
        EXPECT_EQ(request.capture, c.capture);
        EXPECT_EQ(request.delaySeconds, c.delaySeconds);
        EXPECT_EQ(request.output, c.output);
    }
}

TEST(CommandLine, PanelWordsNameTheCaptureBothWays) {
    const struct {
        std::optional<CaptureKind> capture;
        const char* word;
    } cases[] = {
        {std::nullopt, "show"},
        {CaptureKind::Section, "section"},
        {CaptureKind::WholeScreen, "whole-screen"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(command_line::panelWord(Request{c.capture, std::nullopt, std::nullopt}),
                  QString::fromLatin1(c.word));
        EXPECT_EQ(command_line::captureOfPanelWord(QString::fromLatin1(c.word)), c.capture);
    }
    // The words are case-sensitive. An unknown word gives no capture, the same result as "show",
    // so a caller can't tell the two apart by it.
    EXPECT_EQ(command_line::captureOfPanelWord(QStringLiteral("Section")), std::nullopt);
}

} // namespace
