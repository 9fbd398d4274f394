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
        "Usage: skrimo [OPTION]\n"
        "Captures the screen, or a section of it, to the clipboard, a picture file or a "
        "printer.\n"
        "\n"
        "  -h, --help     show this help and exit\n"
        "  -v, --version  show the version and exit\n"
        "\n"
        "Without an option Skrimo starts on the X11 display that DISPLAY names.\n");
}

} // namespace

std::optional<Exit> exitFor(const QStringList& arguments) {
    QCommandLineParser parser;
    // Our own two options, not Qt's help option, which brings more that this program lacks.
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    parser.addOptions({help, version});
    const bool understood = parser.parse(arguments);
    if (!understood || !parser.positionalArguments().isEmpty()) {
        const QString problem = understood ? QStringLiteral("Unexpected argument '%1'.")
                                                 .arg(parser.positionalArguments().constFirst())
                                           : parser.errorText();
        return Exit{kUsageError, QStringLiteral("skrimo: ") + problem + u'\n' + usage(), true};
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
    return std::nullopt;
}

std::optional<int> handle(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    const std::optional<Exit> exit = exitFor(arguments);
    if (!exit) {
        return std::nullopt;
    }
    std::fputs(exit->text.toLocal8Bit().constData(), exit->toStandardError ? stderr : stdout);
    return exit->code;
}

} // namespace command_line
