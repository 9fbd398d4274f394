#include "app/command_line.h"

#include <gtest/gtest.h>

namespace {

TEST(CommandLine, OptionsAndWhatTheyPrint) {
    const struct {
        QStringList arguments; // after the program's name
        std::optional<int> exitCode;
        const char* printed; // a part of what is printed
        bool toStandardError;
    } cases[] = {
        {{}, std::nullopt, "", false},
        {{"--help"}, 0, "--version", false},
        {{"-h"}, 0, "Usage: skrimo", false},
        {{"--version"}, 0, "Skrimo v4.1", false},
        {{"-v"}, 0, "Skrimo v4.1", false},
        {{"--frobnicate"}, 2, "Unknown option 'frobnicate'", true},
        {{"-x"}, 2, "Usage: skrimo", true},
        {{"picture.png"}, 2, "Unexpected argument 'picture.png'", true},
        {{"--version", "extra"}, 2, "Usage: skrimo", true},
        {{"--help=yes"}, 2, "Usage: skrimo", true},
        {{"--help-all"}, 2, "Usage: skrimo", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const std::optional<command_line::Exit> exit =
            command_line::exitFor(QStringList{"skrimo"} + c.arguments);
        ASSERT_EQ(exit.has_value(), c.exitCode.has_value());
        if (exit) {
            EXPECT_EQ(exit->code, *c.exitCode);
            EXPECT_TRUE(exit->text.contains(QString::fromLatin1(c.printed)))
                << exit->text.toStdString();
            EXPECT_EQ(exit->toStandardError, c.toStandardError);
        }
    }
}

} // namespace
