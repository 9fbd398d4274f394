/*
 * Finds out why the program runs on X11 on a Wayland desktop and tells the user how to change
 * that. The process's environment and Qt platform go into a DisplayChoice, which is narrowed to a
 * reason, and the reason to a text. An empty text means there is nothing to say, and
 * giveXWaylandAdvice relies on it to stay silent.
 */
#include "app/xwayland_advice.h"

#include "host/message_box.h"

#include <QGuiApplication>

#include <cstdio>

namespace startup {

namespace {

// The first platform that QT_QPA_PLATFORM names ("xcb" in "xcb:option;wayland").
QString firstRequested(const QString& requestedPlatforms) {
    // The list is cut before the options, which belong to one entry; an unset variable gives an
    // empty name that matches no platform.
    const QString first = requestedPlatforms.section(u';', 0, 0);
    return first.section(u':', 0, 0).trimmed();
}

} // namespace

DisplayChoice DisplayChoice::ofThisProcess() {
    // A WAYLAND_DISPLAY that is set but empty counts as no Wayland desktop.
    return {!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"), QGuiApplication::platformName(),
            qEnvironmentVariable("QT_QPA_PLATFORM")};
}

XWaylandReason xwaylandReason(const DisplayChoice& choice) {
    if (!choice.waylandDisplaySet || choice.platformName != QLatin1String("xcb")) {
        return XWaylandReason::None;
    }
    // With "wayland;xcb", or with nothing requested, the first name is not "xcb", so an X11 run
    // counts as Qt's fallback.
    return firstRequested(choice.requestedPlatforms) == QLatin1String("xcb")
               ? XWaylandReason::X11Requested
               : XWaylandReason::WaylandPluginMissing;
}

QString xwaylandAdvice(XWaylandReason reason) {
    const QString what =
        QStringLiteral("Skrimo runs on X11 (XWayland) on this Wayland desktop, so its captures "
                       "can only see X11 programs: the desktop and the windows of Wayland "
                       "programs come out black.\n\n");
    switch (reason) {
    case XWaylandReason::WaylandPluginMissing:
        return what + QStringLiteral("Qt's Wayland plugin is not installed or could not start. "
                                     "Install the package qt6-wayland, then start Skrimo "
                                     "again.");
    case XWaylandReason::X11Requested:
        return what + QStringLiteral("QT_QPA_PLATFORM=xcb asks for X11. Remove "
                                     "QT_QPA_PLATFORM=xcb from the environment, then start "
                                     "Skrimo again.");
    case XWaylandReason::None:
        break;
    }
    return {};
}

bool giveXWaylandAdvice(const DisplayChoice& choice, host::MessageBox& messages, QWidget* parent) {
    const QString advice = xwaylandAdvice(xwaylandReason(choice));
    if (advice.isEmpty()) {
        return false;
    }
    std::fprintf(stderr, "%s\n", qPrintable(advice));
    messages.show(parent, advice, host::MessageIcon::Exclamation);
    return true;
}

} // namespace startup
