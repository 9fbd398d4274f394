#include "app/command_line.h"
#include "app/output_capture.h"
#include "app/session.h"
#include "host/instance_bus.h"
#include "host/runtime/log.h"
#include "host/ui/late_icons.h"

#include <QApplication>

#include <future>
#include <optional>
#include <variant>

int main(int argc, char* argv[]) {
    qCDebug(lcTrace, "start: main entered");
    const std::variant<int, command_line::Request> commandLine = command_line::handle(argc, argv);
    if (const int* exitCode = std::get_if<int>(&commandLine)) {
        return *exitCode;
    }
    const command_line::Request& request = std::get<command_line::Request>(commandLine);
    if (!Session::prepareProcess()) {
        return 1;
    }
    qCDebug(lcTrace, "start: process prepared");
    QApplication app(argc, argv);
    // The desktop entry that stands for the program, named as its bus name is: a Wayland desktop
    // finds the entry's name, icon and actions by this name, the window's app id.
    QGuiApplication::setDesktopFileName(host::InstanceBus::kName);
    qCDebug(lcTrace, "start: toolkit ready");
    if (request.output) {
        OutputCapture capture(host::createPlatform(), *request.capture,
                              request.delaySeconds.value_or(0), *request.output);
        capture.start();
        return QApplication::exec();
    }
    // One panel a user and display: a panel already running takes the request instead. It is
    // asked while this run builds its own panel, which shows only when no other took it.
    std::future<std::optional<bool>> handedOver = host::InstanceBus::sendMeanwhile(
        command_line::panelWord(request), request.delaySeconds.value_or(-1));
    host::readMenuBarIconLate();
    Session session(Session::Hidden{});
    if (handedOver.get().value_or(false)) {
        return 0;
    }
    session.show();
    session.serve(request);
    return QApplication::exec();
}
