/*
 * Turns the program's arguments into either a request to carry out or a text to print and an exit
 * code. handle() decodes argv and passes it to read(), which parses and checks without printing
 * anything itself; handle() then prints the text of an ending run or returns the request. A
 * request that leaves read() is consistent: a delay or an output comes only with a capture.
 * panelWord() and captureOfPanelWord() are the two directions of the word by which a request's
 * capture is named to a running panel.
 */
#include "app/command_line.h"

#include "app/startup.h"

#include <QCommandLineParser>

#include <cstdio>

namespace command_line {

namespace {

// Misuse of the command line, as the shells and the usual tools report it.
constexpr int kUsageError = 2;

QString usage() {
    return QStringLiteral(
        "Usage: skrimo [OPTION]...\n"
        "Captures the screen, or a section of it, to the clipboard, a picture file or a "
        "printer.\n"
        "\n"
        "  -s, --section          capture a section: drag over it on the frozen screen (F8)\n"
        "  -w, --whole-screen     capture the whole screen (F9)\n"
        "  -d, --delay SECONDS    wait 0 to 12 seconds before the capture\n"
        "  -o, --output FILE      write the capture to FILE, in the format its extension\n"
        "                         names (bmp, gif, jpg, pcx, dcx, png, tif), and exit; - writes\n"
        "                         PNG to the standard output. The clipboard and the panel are\n"
        "                         left as they were.\n"
        "  -h, --help             show this help and exit\n"
        "  -v, --version          show the version and exit\n"
        "\n"
        "Without --output, a capture option hands the capture to the Skrimo panel already\n"
        "running on this display, or starts one that captures. A plain skrimo brings a running\n"
        "panel forward instead of opening another.\n"
        "\n"
        "Skrimo runs on X11, on the display that DISPLAY names, and on Wayland desktops, on\n"
        "the compositor that WAYLAND_DISPLAY names. On Wayland the desktop may ask once whether\n"
        "Skrimo may take screenshots. QT_QPA_PLATFORM=xcb makes it use XWayland instead.\n");
}

// The problem comes first and the full usage after it, both for the standard error, so that
// standard output stays free for a picture.
Exit usageError(const QString& problem) {
    return Exit{kUsageError, QStringLiteral("skrimo: ") + problem + u'\n' + usage(), true};
}

} // namespace

// The order of the checks decides the answer. A command line that cannot be parsed is refused even
// with --help in it, while --help and --version win over the later checks: "-h -s -s" prints the
// help and ends with 0, although -s is repeated.
std::variant<Exit, Request> read(const QStringList& arguments) {
    QCommandLineParser parser;
    // Our own options, not Qt's help option, which brings more that this program lacks.
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    const QCommandLineOption section(QStringList{QStringLiteral("s"), QStringLiteral("section")});
    const QCommandLineOption whole(
        QStringList{QStringLiteral("w"), QStringLiteral("whole-screen")});
    const QCommandLineOption delay(QStringList{QStringLiteral("d"), QStringLiteral("delay")},
                                   QString(), QStringLiteral("SECONDS"));
    const QCommandLineOption output(QStringList{QStringLiteral("o"), QStringLiteral("output")},
                                    QString(), QStringLiteral("FILE"));
    parser.addOptions({help, version, section, whole, delay, output});
    // parse() only reports failure, where Qt's process() would print a message and end the program
    // itself. It also needs no application object, which does not exist yet at this point.
    const bool understood = parser.parse(arguments);
    if (!understood || !parser.positionalArguments().isEmpty()) {
        // Only the first stray argument is named. For an unknown option or a missing value the
        // parser has its own text.
        return usageError(understood ? QStringLiteral("Unexpected argument '%1'.")
                                           .arg(parser.positionalArguments().constFirst())
                                     : parser.errorText());
    }
    if (parser.isSet(help)) {
        return Exit{0, usage(), false};
    }
    if (parser.isSet(version)) {
        return Exit{0,
                    startup::kAppTitle + u'\n' +
                        QStringLiteral("Free software under the GNU General Public License, "
                                       "version 3 or later.\n"),
                    false};
    }
    // Said twice, an option leaves in doubt which of its values was meant.
    const QStringList given = parser.optionNames();
    // The parser lists an option under the name that was typed, once for each time it was given.
    // The counts of the short and the long name are therefore added: "-d 3 --delay 5" gives one
    // "d" and one "delay", so 2, and is refused.
    for (const QCommandLineOption* once : {&section, &whole, &delay, &output}) {
        qsizetype times = 0;
        for (const QString& name : once->names()) {
            times += given.count(name);
        }
        if (times > 1) {
            return usageError(QStringLiteral("The option '--%1' is given more than once.")
                                  .arg(once->names().last()));
        }
    }
    Request request;
    if (parser.isSet(section) && parser.isSet(whole)) {
        return usageError(
            QStringLiteral("Choose one of '--section' and '--whole-screen', not both."));
    }
    if (parser.isSet(section)) {
        request.capture = capture::CaptureKind::Section;
    } else if (parser.isSet(whole)) {
        request.capture = capture::CaptureKind::WholeScreen;
    }
    if (parser.isSet(delay)) {
        bool isNumber = false;
        const QString text = parser.value(delay);
        // A text that is no number also gives 0, which is a valid delay, so only the flag tells
        // "abc" from "0". "13" is a number but lies above the longest delay, and "2.5" is not a
        // whole number; both are refused.
        const int seconds = text.toInt(&isNumber);
        if (!isNumber || seconds < 0 || seconds > kLongestDelay) {
            return usageError(QStringLiteral("The delay '%1' is not a whole number of seconds "
                                             "from 0 to %2.")
                                  .arg(text)
                                  .arg(kLongestDelay));
        }
        request.delaySeconds = seconds;
    }
    if (parser.isSet(output)) {
        // An empty argument, as from an unset shell variable in quotes, counts as a value for the
        // parser, so it has to be caught here.
        if (parser.value(output).isEmpty()) {
            return usageError(QStringLiteral("The option '--output' needs a file name."));
        }
        request.output = parser.value(output);
    }
    // This tests whether a delay was given, not its value, so "--delay 0" without a capture is
    // refused too. main() relies on this check: it reads the capture of a request with an output
    // without testing it. When both options are there, the message names the output.
    if (!request.capture && (request.delaySeconds || request.output)) {
        return usageError(
            QStringLiteral("'--%1' goes with '--section' or '--whole-screen'.")
                .arg(request.output ? QStringLiteral("output") : QStringLiteral("delay")));
    }
    return request;
}

QString panelWord(const Request& request) {
    if (!request.capture) {
        return QStringLiteral("show");
    }
    return *request.capture == capture::CaptureKind::Section ? QStringLiteral("section")
                                                             : QStringLiteral("whole-screen");
}

// "show" and an unknown word give the same empty result, so a caller that must tell them apart has
// to compare the word itself.
std::optional<capture::CaptureKind> captureOfPanelWord(const QString& word) {
    if (word == QLatin1String("section")) {
        return capture::CaptureKind::Section;
    }
    if (word == QLatin1String("whole-screen")) {
        return capture::CaptureKind::WholeScreen;
    }
    return std::nullopt;
}

// The program's name in argv[0] stays in the list, because the parser skips the first entry;
// without it, the first real argument would be lost.
std::variant<int, Request> handle(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    std::variant<Exit, Request> outcome = read(arguments);
    if (Request* request = std::get_if<Request>(&outcome)) {
        return *request;
    }
    const Exit& exit = std::get<Exit>(outcome);
    std::fputs(exit.text.toLocal8Bit().constData(), exit.toStandardError ? stderr : stdout);
    return exit.code;
}

} // namespace command_line
