#include "app/command_line.h"
#include "app/output_capture.h"
#include "app/session.h"
#include "host/instance_bus.h"
#include "host/runtime/log.h"

#include <QApplication>

#include <variant>

int main(int argc, char* argv[]) {
    const std::variant<int, command_line::Request> commandLine = command_line::handle(argc, argv);
    if (const int* exitCode = std::get_if<int>(&commandLine)) {
        return *exitCode;
    }
    const command_line::Request& request = std::get<command_line::Request>(commandLine);
    if (!Session::prepareProcess()) {
        return 1;
    }
    QApplication app(argc, argv);
    // The desktop entry that stands for the program: a Wayland desktop finds the entry's name,
    // icon and actions by this name, the window's app id.
    QGuiApplication::setDesktopFileName(QStringLiteral(SKRIMO_APP_ID));
    qCDebug(lcTrace, "start: toolkit ready");
    if (request.output) {
        OutputCapture capture(host::createPlatform(), *request.capture,
                              request.delaySeconds.value_or(0), *request.output);
        capture.start();
        return QApplication::exec();
    }
    // One panel a user and display: a panel already running takes the request instead.
    if (host::InstanceBus::send(command_line::panelWord(request), request.delaySeconds.value_or(-1))
            .value_or(false)) {
        return 0;
    }
    Session session;
    session.serve(request);
    return QApplication::exec();
}
