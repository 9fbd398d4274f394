#include "app/app_state.h"
#include "app/mainform.h"
#include "capture/clipform.h"
#include "capture/pictureform.h"
#include "host/imaging/image_man.h"
#include "host/ui/form_geometry.h"
#include "tests/support/null_platform.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using testing_support::FixedScreen;

class CaptureTest : public testing::Test {
protected:
    void SetUp() override {
        mainform.load();
        mainform.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainform));
    }
    void TearDown() override {
        if (mainform.hasClipform()) {
            delete &mainform.clipform();
        }
    }

    // Arms a capture and lets Timer4 fire.
    void capture(int button) {
        mainform.OKButton_Click(button);
        mainform.Timer4_Timer();
    }

    QImage screenPart(const QRect& r) { return platform.fixedScreen.content.copy(r); }

    // Drives the frozen screen with pixel positions, as the mouse does.
    void press(QPoint p) { QTest::mousePress(&frozen(), Qt::LeftButton, {}, p); }
    void move(QPoint p) {
        QMouseEvent e(QEvent::MouseMove, p, frozen().mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                      {});
        QCoreApplication::sendEvent(&frozen(), &e);
    }
    void release(QPoint p) { QTest::mouseRelease(&frozen(), Qt::LeftButton, {}, p); }
    Pictureform& frozen() { return mainform.pictureform(); }

    testing_support::NullPlatform platform;
    AppState state;
    Mainform mainform{state, platform};
};

TEST_F(CaptureTest, ArmingMarksTheStatusAndLeavesTheScreen) {
    mainform.OKButton[1]->click();
    EXPECT_EQ(state.CaptureMode, 2);
    EXPECT_EQ(mainform.Timer4->interval(), 300);
    EXPECT_TRUE(mainform.Timer4->isActive());
    EXPECT_FALSE(mainform.isVisible());
    EXPECT_EQ(mainform.form().left(), -5040);
    EXPECT_TRUE(mainform.Statusbox->font().bold());
    EXPECT_DOUBLE_EQ(mainform.Statusbox->font().pointSizeF(), 9.6);
    EXPECT_EQ(mainform.Statusbox->palette().color(QPalette::WindowText), QColor(128, 0, 0));
    // The trigger fires once.
    QTRY_VERIFY(!mainform.Timer4->isActive());
    EXPECT_EQ(platform.countingBeeper.beeps, 0);
}

TEST_F(CaptureTest, WholeScreen) {
    platform.memoryClipboard.content = QImage(5, 5, QImage::Format_RGB32);
    capture(1);

    // The screen was read once, from its own pixel 0, 0, at its full size.
    ASSERT_EQ(platform.fixedScreen.grabs.size(), 1);
    EXPECT_EQ(platform.fixedScreen.grabs.front(), QRect(0, 0, 1024, 768));
    const QImage& clip = platform.memoryClipboard.content;
    EXPECT_EQ(clip, platform.fixedScreen.content);
    EXPECT_EQ(mainform.ImageMan1->heldImage(), clip);
    EXPECT_EQ(state.CaptureMode, 0);

    EXPECT_TRUE(mainform.isVisible());
    EXPECT_EQ(mainform.form().left(), 15);
    EXPECT_EQ(mainform.form().top(), 15);
    EXPECT_EQ(mainform.statusText(),
              QStringLiteral("Done! \r\nChoose File menu to save the image."));
    EXPECT_TRUE(frozen().isParked());
    EXPECT_FALSE(frozen().isVisible());

    Clipform& viewer = mainform.clipform();
    EXPECT_TRUE(viewer.isVisible());
    EXPECT_EQ(viewer.form().left(), 4695);
    EXPECT_EQ(viewer.form().top(), 0);
    EXPECT_EQ(viewer.form().width(), 15360 - 4680);
    EXPECT_EQ(viewer.form().height(), 15360 - 4680);
    EXPECT_EQ(viewer.picture(), clip);
    EXPECT_EQ(viewer.windowTitle(), QStringLiteral("Skrimo Clipboard Viewer"));
}

TEST_F(CaptureTest, CalibrationShiftsTheFrozenImage) {
    state.CalibX = 0;  // read one pixel further right
    state.CalibY = 42; // three pixels higher: the top rows come from above the screen
    // load() read the defaults; the test sets the values the settings file would give.
    capture(1);
    const QImage& clip = platform.memoryClipboard.content;
    ASSERT_EQ(clip.size(), QSize(1024, 768));
    EXPECT_EQ(clip.pixel(10, 10), FixedScreen::patternAt(11, 7));
    EXPECT_EQ(QColor(clip.pixel(10, 1)), QColor(Qt::black));
}

TEST_F(CaptureTest, DelayedCaptureBeepsOnceAfterItsInterval) {
    mainform.Delay->setCurrentIndex(1); // "2 seconds"
    QElapsedTimer clock;
    clock.start();
    QTest::keyClick(mainform.windowHandle(), Qt::Key_F9);
    EXPECT_EQ(mainform.Timer4->interval(), 2300);
    QTRY_VERIFY_WITH_TIMEOUT(!platform.memoryClipboard.content.isNull(), 5000);
    EXPECT_GE(clock.elapsed(), 2300);
    EXPECT_EQ(platform.countingBeeper.beeps, 1);
}

TEST_F(CaptureTest, SpaceBarIsRefused) {
    mainform.OKButton[0]->setFocus();
    QTest::keyClick(mainform.OKButton[0], Qt::Key_Space);
    ASSERT_EQ(platform.recordedMessages.shown.size(), 1);
    EXPECT_EQ(platform.recordedMessages.shown[0].text, QStringLiteral("Please use another key."));
    EXPECT_EQ(platform.recordedMessages.shown[0].title, QStringLiteral("Capture"));
    EXPECT_EQ(platform.recordedMessages.shown[0].icon, host::MessageIcon::Question);
    EXPECT_EQ(state.CaptureMode, 0); // the focused button was not pressed by it
    // Other keys do nothing while no capture is armed.
    QTest::keyClick(mainform.Delay, Qt::Key_A);
    EXPECT_FALSE(mainform.Timer4->isActive());
}

TEST_F(CaptureTest, DragShowsTheReadoutAndReleaseCopiesTheInterior) {
    capture(0);
    ASSERT_TRUE(frozen().isVisible());
    EXPECT_TRUE(frozen().Yellowbox->isVisible());
    EXPECT_EQ(frozen().geometry(), QRect(0, 0, 1024, 768));
    EXPECT_TRUE(platform.memoryClipboard.content.isNull()); // untouched until the release
    EXPECT_FALSE(mainform.isVisible());

    press({100, 80});
    EXPECT_FALSE(frozen().Yellowbox->isVisible());
    EXPECT_TRUE(frozen().Dimbox->isVisible());
    move({100, 80});
    move({200, 180});
    EXPECT_EQ(frozen().Dimbox->text(), QStringLiteral("98x98"));
    EXPECT_TRUE(frozen().rubberVisible());
    EXPECT_EQ(frozen().rubberTwips(), QRect(1500, 1200, 1500, 1499));
    release({200, 180});

    EXPECT_EQ(platform.memoryClipboard.content, screenPart(QRect(101, 81, 98, 98)));
    EXPECT_EQ(mainform.ImageMan1->heldImage(), platform.memoryClipboard.content);
    EXPECT_FALSE(frozen().isVisible());
    EXPECT_EQ(mainform.form().left(), 15);
    EXPECT_EQ(mainform.form().top(), 15);
    EXPECT_EQ(mainform.statusText(),
              QStringLiteral("Done! \r\nChoose File menu to save the image."));
    EXPECT_TRUE(mainform.clipform().isVisible());
}

TEST_F(CaptureTest, ArrowKeysTuneTheUpperLeftCorner) {
    capture(0);
    press({100, 80});
    move({100, 80});
    move({200, 180});
    const QPoint dimboxBefore = frozen().Dimbox->pos();
    QTest::keyClick(&frozen(), Qt::Key_Left);
    EXPECT_EQ(frozen().Dimbox->text(), QStringLiteral("99x98"));
    EXPECT_EQ(frozen().Dimbox->pos(), dimboxBefore - QPoint(1, 0));
    move({200, 180}); // the next movement keeps the tuned number
    EXPECT_EQ(frozen().Dimbox->text(), QStringLiteral("99x98"));
    release({200, 180});
    EXPECT_EQ(platform.memoryClipboard.content, screenPart(QRect(100, 81, 99, 98)));
}

TEST_F(CaptureTest, AnyOtherKeyCancels) {
    const QImage before(7, 7, QImage::Format_RGB32);
    platform.memoryClipboard.content = before;
    capture(0);
    press({100, 80});
    move({100, 80});
    move({200, 180});
    QTest::keyClick(&frozen(), Qt::Key_Escape);
    EXPECT_FALSE(frozen().isVisible());
    EXPECT_TRUE(mainform.isVisible());
    EXPECT_EQ(mainform.form().left(), 2000);
    EXPECT_EQ(mainform.form().top(), 2000);
    EXPECT_EQ(mainform.statusText(), QString());
    EXPECT_EQ(platform.memoryClipboard.content, before);
    EXPECT_TRUE(mainform.ImageMan1->heldImage().isNull());
    // The button still held when the key came is released later: nothing happens.
    release({200, 180});
    EXPECT_EQ(platform.memoryClipboard.content, before);
    EXPECT_EQ(mainform.form().left(), 2000);
    EXPECT_EQ(platform.countingBeeper.beeps, 0);
}

TEST_F(CaptureTest, ReleasesWithNothingInsideLetTheUserDragAgain) {
    capture(0);
    // A press and release with no movement.
    press({300, 300});
    release({300, 300});
    EXPECT_TRUE(frozen().isVisible());
    EXPECT_FALSE(frozen().rubberVisible());
    EXPECT_FALSE(frozen().Dimbox->isVisible());
    // Released left of and above the drag origin.
    press({300, 300});
    move({300, 300});
    move({250, 250});
    release({250, 250});
    EXPECT_TRUE(frozen().isVisible());
    EXPECT_FALSE(frozen().Yellowbox->isVisible());
    EXPECT_TRUE(platform.memoryClipboard.content.isNull());
    EXPECT_EQ(platform.countingBeeper.beeps, 0);
    // A proper drag still works afterwards.
    press({10, 10});
    move({10, 10});
    move({20, 30});
    release({20, 30});
    EXPECT_EQ(platform.memoryClipboard.content.size(), QSize(8, 18));
}

TEST_F(CaptureTest, PressOnTheInstructionsStartsADrag) {
    capture(0);
    ASSERT_TRUE(frozen().Yellowbox->isVisible());
    const QPoint onInstructions(20, 30);
    QTest::mousePress(frozen().Yellowbox, Qt::LeftButton, {}, onInstructions);
    EXPECT_FALSE(frozen().Yellowbox->isVisible());
    EXPECT_TRUE(frozen().Dimbox->isVisible());
    move({20, 30});
    move({120, 130});
    QTest::mouseRelease(frozen().Yellowbox, Qt::LeftButton, {}, QPoint(120, 130));
    EXPECT_EQ(platform.memoryClipboard.content, screenPart(QRect(21, 31, 98, 98)));
}

TEST_F(CaptureTest, RightButtonMovesChangeNothing) {
    capture(0);
    QTest::mousePress(&frozen(), Qt::RightButton, {}, QPoint(50, 60));
    EXPECT_TRUE(frozen().rubberVisible());
    EXPECT_EQ(frozen().rubberTwips(), QRect(750, 900, 0, 0));
    QMouseEvent e(QEvent::MouseMove, QPointF(90, 90), QPointF(90, 90), Qt::NoButton,
                  Qt::RightButton, {});
    QCoreApplication::sendEvent(&frozen(), &e);
    EXPECT_EQ(frozen().Dimbox->text(), QString());
    EXPECT_EQ(state.Dragging, 0);
}

TEST_F(CaptureTest, ViewerShowsTheClipboardOrNothing) {
    mainform.mnuClipboard->trigger();
    Clipform& viewer = mainform.clipform();
    EXPECT_TRUE(viewer.isVisible());
    EXPECT_EQ(viewer.form().left(), 4680);
    EXPECT_EQ(mainform.statusText(), QString());
    viewer.Activate();
    EXPECT_TRUE(viewer.picture().isNull()); // an empty clipboard: a blank viewer

    QImage other(40, 30, QImage::Format_RGB32);
    other.fill(Qt::blue);
    platform.memoryClipboard.content = other;
    viewer.Activate();
    EXPECT_EQ(viewer.picture(), other);

    // Closed by the user, it is created anew by its next use.
    viewer.close();
    QTRY_VERIFY(!mainform.hasClipform());
    mainform.mnuClipboard->trigger();
    EXPECT_TRUE(mainform.clipform().isVisible());
}

TEST_F(CaptureTest, OtherWindowsLeaveTheScreenWhileItIsFrozen) {
    mainform.mnuSave->trigger();
    mainform.mnuPrint->trigger();
    const auto shownTitles = [] {
        QStringList titles;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->isVisible()) {
                titles << w->windowTitle();
            }
        }
        titles.sort();
        return titles;
    };
    QStringList atGrab;
    platform.fixedScreen.whileGrabbing = [&] {
        atGrab = shownTitles();
    };

    capture(1);
    EXPECT_TRUE(atGrab.isEmpty()) << atGrab.join(u',').toStdString();
    EXPECT_EQ(shownTitles(),
              (QStringList{"Print", "Save As", "Skrimo Clipboard Viewer", "Skrimo v4.1"}));

    // A section capture: away while the frozen screen is up, back after a cancel.
    capture(0);
    EXPECT_EQ(shownTitles(), QStringList{QString()}); // the frozen screen alone
    QTest::keyClick(&frozen(), Qt::Key_Escape);
    EXPECT_EQ(shownTitles(), (QStringList{"Print", "Save As", "Skrimo v4.1"}));
}

TEST_F(CaptureTest, WideScreensFreezeWhole) {
    platform.fixedScreen.size = QSize(3840, 2160);
    capture(0);
    press({2999, 1799});
    move({3000, 1800});
    move({3400, 2000});
    EXPECT_EQ(frozen().Dimbox->text(), QStringLiteral("398x198"));
    release({3400, 2000});
    EXPECT_EQ(platform.memoryClipboard.content, screenPart(QRect(3001, 1801, 398, 198)));
}

} // namespace
