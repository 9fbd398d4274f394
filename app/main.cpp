#include "app/command_line.h"
#include "app/session.h"
#include "host/runtime/log.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    if (const std::optional<int> exitCode = command_line::handle(argc, argv)) {
        return *exitCode;
    }
    if (!Session::prepareProcess()) {
        return 1;
    }
    QApplication app(argc, argv);
    qCDebug(lcTrace, "start: toolkit ready");
    Session session;
    return QApplication::exec();
}
