#include "app/main_window.h"
#include "app/toolbar.h"
#include "tests/support/main_window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <array>
#include <functional>

namespace {

constexpr double kTpp = 15; // twips per pixel of the test screen

// Polls the event loop until the condition holds or the time is up.
bool waitFor(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs) {
            return false;
        }
        QTest::qWait(5);
    }
    return true;
}

class ToolbarTest : public testing_support::MainWindowFixture {
protected:
    QLabel* button(int i) const { return toolbar().button(i); }
    QLabel* tip() const { return toolbar().tooltipLabel(); }
    Toolbar& toolbar() const { return mainWindow().toolbar(); }
    const QTimer& showTimer() const { return toolbar().tooltipShowTimer(); }
    const QTimer& hideTimer() const { return toolbar().tooltipHideTimer(); }

    // Moves the pointer as the window system reports it, to a point within the given control.
    void moveOver(QWidget* w, QPoint pos = {5, 5}) const {
        QTest::mouseMove(mainWindow().windowHandle(), w->mapTo(&mainWindow(), pos));
    }
    // Right of the buttons, above the separator: nothing but the window's background.
    void moveOverBackground() const { moveOver(mainWindow().centralWidget(), {200, 10}); }

    double textTwips(const QString& text) const {
        return QFontMetrics(mainWindow().font()).horizontalAdvance(text) * kTpp;
    }
    double tipLeftTwips() const { return tip()->x() * kTpp; }
    double tipWidthTwips() const { return tip()->width() * kTpp; }

    // The tooltip's width is a whole number of pixels: within half a pixel of the twips asked.
    void expectTip(double left, const QString& text, double padding) const {
        EXPECT_EQ(tipLeftTwips(), left);
        EXPECT_EQ(tip()->text(), text);
        EXPECT_NEAR(tipWidthTwips(), textTwips(text) + padding, kTpp / 2);
        EXPECT_EQ(tip()->y() * kTpp, 390);
        EXPECT_EQ(tip()->height() * kTpp, 240);
    }

    QImage faceOf(int index) const { return toolbar().button(index)->pixmap().toImage(); }
};

TEST_F(ToolbarTest, FirstMovementFindsTheLabelInPlaceAndOnlyStartsTheTimers) {
    moveOver(button(0));
    EXPECT_TRUE(showTimer().isActive());
    EXPECT_TRUE(hideTimer().isActive());
    EXPECT_FALSE(tip()->isVisible());
    // Still the design-time label: left 0, 1815 twips wide, no text.
    EXPECT_EQ(tipLeftTwips(), 0);
    EXPECT_EQ(tipWidthTwips(), 1815);
    EXPECT_EQ(tip()->text(), QString());

    // A running show delay keeps its count when the pointer moves on.
    QTest::qWait(200);
    moveOver(button(0), {8, 8});
    EXPECT_LT(showTimer().remainingTime(), 500);

    toolbar().showTooltip();
    EXPECT_TRUE(tip()->isVisible());
    expectTip(0, QStringLiteral("Save as File"), 72);
}

TEST_F(ToolbarTest, TooltipFollowsThePointerAndHides) {
    moveOver(button(0));
    toolbar().showTooltip();
    ASSERT_TRUE(tip()->isVisible());

    // Shown: moves to the next button at once, measured with the wider margin.
    moveOver(button(1));
    EXPECT_TRUE(tip()->isVisible());
    expectTip(360, QStringLiteral("View Clipboard"), 144);
    // Further ticks find it visible and change nothing.
    toolbar().showTooltip();
    expectTip(360, QStringLiteral("View Clipboard"), 144);

    // The hide timer's tick hides it and stops the show timer; the hide timer keeps running.
    toolbar().hideTooltip();
    EXPECT_FALSE(tip()->isVisible());
    EXPECT_FALSE(showTimer().isActive());
    EXPECT_TRUE(hideTimer().isActive());

    // Hidden: a movement to another button prepares it there; the show tick narrows it.
    moveOver(button(2));
    EXPECT_FALSE(tip()->isVisible());
    EXPECT_TRUE(showTimer().isActive());
    expectTip(720, QStringLiteral("Print Image"), 144);
    toolbar().showTooltip();
    EXPECT_TRUE(tip()->isVisible());
    expectTip(720, QStringLiteral("Print Image"), 72);

    moveOver(button(3));
    expectTip(1080, QStringLiteral("Help"), 144);
}

TEST_F(ToolbarTest, MovementsOverTheBackgroundOrTheLabelHideIt) {
    struct Case {
        const char* where;
        std::function<void()> move;
        bool hides;
    };
    const Case cases[] = {
        {"background", [&] { moveOverBackground(); }, true},
        {"tooltip", [&] { moveOver(tip()); }, true},
        {"another control", [&] { moveOver(&control<QLabel>("delayLabel")); }, false},
    };
    for (const Case& c : cases) {
        moveOver(button(1));
        toolbar().showTooltip();
        ASSERT_TRUE(tip()->isVisible()) << c.where;
        c.move();
        EXPECT_EQ(tip()->isVisible(), !c.hides) << c.where;
        EXPECT_EQ(showTimer().isActive(), !c.hides) << c.where;
    }
}

TEST_F(ToolbarTest, RealTimersShowAfterTheDelayAndHideAfterTheLastMovement) {
    // The clocks start before the movement: the delay starts while the movement is handled,
    // so a busy machine only makes the time measured longer, never shorter.
    QElapsedTimer sinceFirstMove;
    sinceFirstMove.start();
    moveOver(button(0));
    ASSERT_TRUE(waitFor([&] { return tip()->isVisible(); }, 5000));
    // Timers may fire a little early; the label never shows at once.
    EXPECT_GE(sinceFirstMove.elapsed(), 550);
    expectTip(0, QStringLiteral("Save as File"), 72);

    // Another movement within the button starts the hide delay afresh.
    QElapsedTimer sinceLastMove;
    sinceLastMove.start();
    moveOver(button(0), {9, 9});
    EXPECT_TRUE(tip()->isVisible());
    ASSERT_TRUE(waitFor([&] { return !tip()->isVisible(); }, 5000));
    EXPECT_GE(sinceLastMove.elapsed(), 1100);
    // Resting on the button: it does not come back until the pointer moves again.
    QTest::qWait(900);
    EXPECT_FALSE(tip()->isVisible());
}

TEST_F(ToolbarTest, FacesAreStoredBesideTheButtons) {
    for (int b : {0, 1, 2, 3, 5}) {
        ASSERT_NE(toolbar().button(b), nullptr) << b;
        ASSERT_NE(toolbar().button(b + 20), nullptr) << b;
        ASSERT_NE(toolbar().button(b + 40), nullptr) << b;
        EXPECT_EQ(faceOf(b), faceOf(b + 20)) << "start-up face of " << b;
        EXPECT_NE(faceOf(b + 20), faceOf(b + 40)) << b;
        EXPECT_EQ(toolbar().button(b)->isVisible(), b != 5) << b;
        EXPECT_FALSE(toolbar().button(b + 20)->isVisible()) << b;
        EXPECT_FALSE(toolbar().button(b + 40)->isVisible()) << b;
    }
    EXPECT_EQ(toolbar().button(4), nullptr);
    EXPECT_EQ(toolbar().button(24), nullptr);
}

// Each button's command, observed from outside.
class ToolbarCommandTest : public ToolbarTest {
protected:
    void SetUp() override {
        ToolbarTest::SetUp();
        for (QAction* action : {&saveAction(), &viewClipboardAction(), &printAction()}) {
            QObject::connect(action, &QAction::triggered, &mainWindow(),
                             [this] { statusWhenRun.append(mainWindow().statusText()); });
        }
    }

    // How often button i's command has run.
    int runs(int i) const {
        switch (i) {
        case 0:
            return countTriggers(&saveAction());
        case 1:
            return countTriggers(&viewClipboardAction());
        case 2:
            return countTriggers(&printAction());
        default:
            return static_cast<int>(platform.recordedKeys.sent.count(Qt::Key_F1));
        }
    }
    int countTriggers(QAction* action) const { return triggers.value(action); }
    QAction& saveAction() const { return control<QAction>("saveAction"); }
    QAction& viewClipboardAction() const { return control<QAction>("viewClipboardAction"); }
    QAction& printAction() const { return control<QAction>("printAction"); }

    void press(int i) { QTest::mousePress(button(i), Qt::LeftButton, {}, {5, 5}); }
    void release(int i, QPoint at) { QTest::mouseRelease(button(i), Qt::LeftButton, {}, at); }

    QHash<QAction*, int> triggers;
    QStringList statusWhenRun;
};

TEST_F(ToolbarCommandTest, PressSinksReleaseOutsideRunsNothingClickRestores) {
    for (QAction* action : {&saveAction(), &viewClipboardAction(), &printAction()}) {
        QObject::connect(action, &QAction::triggered, &mainWindow(),
                         [this, action] { ++triggers[action]; });
    }
    for (int i = 0; i < 4; ++i) {
        press(i);
        EXPECT_EQ(faceOf(i), faceOf(i + 40)) << i;
        release(i, {-30, 60}); // the pointer left the button before the release
        QCoreApplication::processEvents();
        EXPECT_EQ(faceOf(i), faceOf(i + 40)) << i;
        EXPECT_EQ(runs(i), 0) << i;

        mainWindow().setStatusText(QStringLiteral("Done! \r\nChoose File menu to save the image."));
        press(i);
        release(i, {10, 10});
        QCoreApplication::processEvents();
        EXPECT_EQ(faceOf(i), faceOf(i + 20)) << i;
        EXPECT_EQ(runs(i), 1) << i;
        EXPECT_EQ(mainWindow().statusText(), QString()) << i;
    }
    // The status text was already cleared when each command ran, Save As included.
    EXPECT_EQ(statusWhenRun, (QStringList{QString(), QString(), QString()}));
    EXPECT_EQ(platform.recordedKeys.sent, (QList<Qt::Key>{Qt::Key_F1}));
}

// How many pixels two pictures of the same size differ in.
int differingPixels(const QImage& a, const QImage& b) {
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            count += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
        }
    }
    return count;
}

// A picture button with the focus (Tab reaches them: tab_order_test) shows a frame drawn over
// it, its stored face unchanged, and Enter runs it.
TEST_F(ToolbarCommandTest, AFocusedButtonShowsAFrameAndEnterRunsIt) {
    QApplication::setActiveWindow(&mainWindow());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&mainWindow()));
    // The frame is drawn over the button, not into its face.
    const auto shown = [this](int b) {
        return mainWindow().centralWidget()->grab(button(b)->geometry()).toImage();
    };
    button(3)->clearFocus();
    std::array<QImage, 4> unfocused;
    for (int b = 0; b < 4; ++b) {
        unfocused[static_cast<std::size_t>(b)] = shown(b);
    }
    for (int b = 0; b < 4; ++b) {
        button(b)->setFocus(Qt::TabFocusReason);
        // The frame's rectangle is 17 x 15 pixels: most of its 60 pixels show.
        EXPECT_GT(differingPixels(shown(b), unfocused[static_cast<std::size_t>(b)]), 40)
            << "no frame on " << b;
        EXPECT_EQ(faceOf(b), faceOf(b + 20)) << b;
    }
    // Help's button: its command is F1, recorded; the others open windows.
    QTest::keyClick(button(3), Qt::Key_Return);
    EXPECT_EQ(runs(3), 1);
    button(3)->clearFocus();
    EXPECT_EQ(shown(3), unfocused[3]) << "the frame stayed";
}

TEST_F(ToolbarCommandTest, PressOnOneButtonReleaseOnAnotherIsNoClick) {
    press(1);
    release(1, button(2)->pos() - button(1)->pos() + QPoint(5, 5));
    QCoreApplication::processEvents();
    EXPECT_EQ(faceOf(1), faceOf(41));
    EXPECT_EQ(faceOf(2), faceOf(22));
    EXPECT_TRUE(statusWhenRun.isEmpty());
}

} // namespace
