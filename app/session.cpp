#include "app/session.h"

#include "app/startup.h"
#include "host/display.h"
#include "host/runtime/log.h"
#include "host/runtime/picture_memory.h"

#include <QApplication>
#include <QTimer>
#include <QWindow>

#include <cstdio>

bool Session::prepareProcess() {
    const QString problem = host::prepareDisplay();
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(problem));
        return false;
    }
    // Every pointer movement counts: a drag starts where its first movement lands, so a busy
    // moment must not merge that movement into later ones.
    QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
    // The menus belong in the main window. Asking the desktop for a global menu bar instead
    // means a D-Bus round of its own, which cost start-up more than the whole window.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    host::keepPictureMemory();
    return true;
}

Session::Session(Hidden hidden)
    : Session(hidden, host::createPlatform(), startup::DisplayChoice::ofThisProcess()) {}

Session::Session()
    : Session(Hidden{}) {
    show();
}

Session::Session(std::unique_ptr<host::Platform> platform, const startup::DisplayChoice& display)
    : Session(Hidden{}, std::move(platform), display) {
    show();
}

Session::Session(Hidden, std::unique_ptr<host::Platform> platform,
                 const startup::DisplayChoice& display)
    : platform_(std::move(platform))
    , display_(display)
    , settings_(startup::readSettings(QCoreApplication::applicationFilePath(),
                                      platform_->screen().twipsPerPixelX(),
                                      platform_->screen().twipsPerPixelY()))
    , mainWindow_(settings_, *platform_, heldImage_) {
    // The main window leaves the screen and hides during a capture; only Exit or closing the
    // main window ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    // Shortcuts work only in the window the toolkit calls active. On Wayland it does so one
    // round trip after the compositor hands over the keyboard; whoever types from outside (the
    // tests) reads this line to know when keys will reach the shortcuts.
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, &mainWindow_, [](QWindow* window) {
        if (window == nullptr) {
            qCDebug(lcSkrimo, "active window: none");
        } else if (window->type() == Qt::Popup) {
            // An open menu takes the keys, whichever window the compositor calls focused
            // (GNOME gives a menu the keyboard, sway and KWin leave it with the window).
            qCDebug(lcSkrimo, "active window: a menu");
        } else {
            // An untitled window shows the program's name, as the toolkit titles it.
            const QString title = window->title().isEmpty()
                                      ? QGuiApplication::applicationDisplayName()
                                      : window->title();
            qCDebug(lcSkrimo, "active window: \"%s\"", qUtf8Printable(title));
        }
    });
    qCDebug(lcTrace, "start: main window built");
    platform_->helpFile().setPath(settings_.helpPath);
    mainWindow_.load();
    qCDebug(lcTrace, "start: main window loaded");
}

void Session::show() {
    mainWindow_.show();
    qCDebug(lcTrace, "start: main window shown");
    // Once the event loop runs, over the shown main window. The user may want X11 on purpose:
    // the program goes on either way.
    QTimer::singleShot(0, &mainWindow_, [this] {
        startup::giveXWaylandAdvice(display_, platform_->messages(), &mainWindow_);
    });
}

void Session::serve(const command_line::Request& request) {
    bus_.claim(
        [this](const QString& word, int delaySeconds) { return takeRequest(word, delaySeconds); });
    if (request.capture) {
        takeRequest(command_line::panelWord(request), request.delaySeconds.value_or(-1));
    }
}

bool Session::takeRequest(const QString& word, int delaySeconds) {
    const std::optional<capture::CaptureKind> kind = command_line::captureOfPanelWord(word);
    if (!kind && word != QLatin1String("show")) {
        return false;
    }
    // From the event loop: the caller on the bus has its answer first, and a capture starts
    // as one from the keys does.
    QTimer::singleShot(0, &mainWindow_, [this, kind, delaySeconds] {
        if (!kind) {
            mainWindow_.returnFromF12();
        } else if (!mainWindow_.captureUnderway()) { // the one under way goes on
            mainWindow_.armCapture(*kind,
                                   delaySeconds < 0 ? QString() : startup::delayText(delaySeconds));
        }
    });
    return true;
}
