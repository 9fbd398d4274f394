/*
 * Starts whole sessions on a null platform and checks when start-up warns about the display in
 * use. StartedSession builds the session, lets its queued events run and keeps what reached the
 * standard error, so the tests can compare that text with the recorded messages.
 */
#include "app/session.h"
#include "capture/capturer.h"
#include "tests/support/null_platform.h"

#include <QCoreApplication>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using startup::DisplayChoice;
using testing_support::NullPlatform;

// A session started on the null platform with the given display, its start-up events run.
struct StartedSession {
    NullPlatform* platform = nullptr;
    bool mainWindowShownUnderMessage = false;
    std::string standardError;
    std::unique_ptr<Session> session;

    explicit StartedSession(const DisplayChoice& display) {
        auto owned = std::make_unique<NullPlatform>();
        platform = owned.get();
        // The handler uses session, which is still null while the constructor of Session runs, so
        // a message may come only from an event queued for later. It also holds this, so the
        // object must stay where it is.
        platform->recordedMessages.whileShown = [this](const testing_support::ShownMessage&) {
            mainWindowShownUnderMessage = session->mainWindow().isVisible();
        };
        // Capturing starts before the session exists, so that output from its constructor is
        // included.
        testing::internal::CaptureStderr();
        session = std::make_unique<Session>(std::move(owned), display);
        // Queued after whatever start-up queued: once it ran, so did they.
        bool startupEventsRan = false;
        QTimer::singleShot(0, [&] { startupEventsRan = true; });
        const bool ran = QTest::qWaitFor([&] { return startupEventsRan; });
        standardError = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(ran);
    }
};

TEST(SessionStart, XWaylandOnAWaylandDesktopIsSaidOnceOverTheShownWindow) {
    // The cases differ only in the last string of the display: "xcb" alone leads to advice about
    // the variable, "wayland;xcb" to the package name.
    const struct {
        const char* name;
        DisplayChoice display;
        const char* wayOut;
    } cases[] = {
        {"asked for", {true, QStringLiteral("xcb"), QStringLiteral("xcb")}, "QT_QPA_PLATFORM=xcb"},
        {"fallen back",
         {true, QStringLiteral("xcb"), QStringLiteral("wayland;xcb")},
         "qt6-wayland"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartedSession started(c.display);
        // A reference to the live list, so the last check in the loop also sees messages added by
        // the capture.
        const auto& shown = started.platform->recordedMessages.shown;
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown[0].text.contains(QLatin1String(c.wayOut))) << shown[0].text.toStdString();
        EXPECT_EQ(shown[0].icon, host::MessageIcon::Exclamation);
        EXPECT_EQ(shown[0].title, host::kApplicationTitle);
        EXPECT_TRUE(started.mainWindowShownUnderMessage);
        // The same words on the standard error, once.
        const std::string said = shown[0].text.toStdString();
        const auto at = started.standardError.find(said);
        ASSERT_NE(at, std::string::npos) << started.standardError;
        // Searching again from one character further on finds any second copy.
        EXPECT_EQ(started.standardError.find(said, at + 1), std::string::npos);

        // The program goes on: the window stays, and a capture works.
        MainWindow& window = started.session->mainWindow();
        EXPECT_TRUE(window.isVisible());
        window.armCapture(capture::CaptureKind::WholeScreen);
        window.capturer().triggerNow();
        // The picture may arrive later, so the clipboard is polled until it holds one of the
        // screen's size.
        QTRY_COMPARE(started.platform->memoryClipboard.content.size(), QSize(1024, 768));
        EXPECT_EQ(shown.size(), 1);
    }
}

TEST(SessionStart, NoWordWhereTheProgramSeesTheWholeDesktop) {
    // The second entry differs from the "asked for" case above only in its flag, the first from
    // "fallen back" only in its platform name. Either change is enough to silence the message.
    const DisplayChoice displays[] = {
        {true, QStringLiteral("wayland"), QStringLiteral("wayland;xcb")},
        {false, QStringLiteral("xcb"), QStringLiteral("xcb")},
        {true, QStringLiteral("offscreen"), QStringLiteral("offscreen")},
    };
    for (const DisplayChoice& display : displays) {
        SCOPED_TRACE(display.platformName.toStdString());
        StartedSession started(display);
        EXPECT_TRUE(started.platform->recordedMessages.shown.isEmpty());
        EXPECT_EQ(started.standardError.find("X11"), std::string::npos) << started.standardError;
        EXPECT_TRUE(started.session->mainWindow().isVisible());
    }
}

} // namespace
