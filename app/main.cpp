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

    // Every pointer movement counts: a drag starts where its first movement lands, so a busy
    // moment must not merge that movement into later ones.
    QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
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
