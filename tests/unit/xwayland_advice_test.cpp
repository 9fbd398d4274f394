#include "app/xwayland_advice.h"

#include <gtest/gtest.h>

namespace {

using startup::DisplayChoice;
using startup::XWaylandReason;

struct Case {
    bool waylandDisplaySet;
    const char* platformName;
    const char* requestedPlatforms; // QT_QPA_PLATFORM as Qt read it
    XWaylandReason expected;
};

TEST(XWaylandAdvice, OnlyX11OnAWaylandDesktopIsAdvised) {
    const Case cases[] = {
        // No Wayland desktop: X11 is the desktop itself, whatever was asked for.
        {false, "xcb", "xcb", XWaylandReason::None},
        {false, "xcb", "", XWaylandReason::None},
        {false, "offscreen", "offscreen", XWaylandReason::None},
        // A Wayland desktop, and the program on it natively or off the screen.
        {true, "wayland", "wayland;xcb", XWaylandReason::None},
        {true, "wayland", "wayland", XWaylandReason::None},
        {true, "wayland", "", XWaylandReason::None},
        {true, "offscreen", "offscreen", XWaylandReason::None},
        // A Wayland desktop, and X11 because it was asked for first.
        {true, "xcb", "xcb", XWaylandReason::X11Requested},
        {true, "xcb", " xcb ", XWaylandReason::X11Requested},
        {true, "xcb", "xcb:nodisplay", XWaylandReason::X11Requested},
        {true, "xcb", "xcb;wayland", XWaylandReason::X11Requested},
        // A Wayland desktop, Wayland allowed first or by default, and X11 all the same.
        {true, "xcb", "wayland;xcb", XWaylandReason::WaylandPluginMissing},
        {true, "xcb", "wayland-egl;xcb", XWaylandReason::WaylandPluginMissing},
        {true, "xcb", "", XWaylandReason::WaylandPluginMissing},
    };
    for (const Case& c : cases) {
        const DisplayChoice choice{c.waylandDisplaySet, QString::fromLatin1(c.platformName),
                                   QString::fromLatin1(c.requestedPlatforms)};
        EXPECT_EQ(startup::xwaylandReason(choice), c.expected)
            << "WAYLAND_DISPLAY " << (c.waylandDisplaySet ? "set" : "unset") << ", platform "
            << c.platformName << ", QT_QPA_PLATFORM \"" << c.requestedPlatforms << "\"";
    }
}

TEST(XWaylandAdvice, SaysWhatCapturesMissAndTheOneWayOut) {
    EXPECT_TRUE(startup::xwaylandAdvice(XWaylandReason::None).isEmpty());

    const QString missing = startup::xwaylandAdvice(XWaylandReason::WaylandPluginMissing);
    const QString requested = startup::xwaylandAdvice(XWaylandReason::X11Requested);
    for (const QString& advice : {missing, requested}) {
        EXPECT_TRUE(advice.contains(QStringLiteral("can only see X11 programs")))
            << advice.toStdString();
    }
    EXPECT_TRUE(missing.contains(QStringLiteral("Install the package qt6-wayland")));
    EXPECT_FALSE(missing.contains(QStringLiteral("QT_QPA_PLATFORM")));
    EXPECT_TRUE(requested.contains(QStringLiteral("Remove QT_QPA_PLATFORM=xcb")));
    EXPECT_FALSE(requested.contains(QStringLiteral("qt6-wayland")));
}

} // namespace
