#include "app/app_state.h"
#include "app/mainform.h"
#include "host/display.h"
#include "host/platform.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char* argv[]) {
    const QString problem = host::prepareDisplay();
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(problem));
        return 1;
    }

    QApplication app(argc, argv);
    // The main window leaves the screen and hides during a capture; only Exit or closing the
    // main window ends the program.
    QApplication::setQuitOnLastWindowClosed(false);

    std::unique_ptr<host::Platform> platform = host::createPlatform();
    AppState state;
    Mainform mainform(state, *platform);
    mainform.load();
    mainform.show();
    return QApplication::exec();
}
