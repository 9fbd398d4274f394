#include "app/main_window.h"
#include "capture/capturer.h"
#include "capture/clipboard_viewer.h"
#include "capture/frozen_screen_window.h"
#include "host/ui/form_geometry.h"
#include "output/save_as_dialog.h"
#include "tests/support/main_window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using capture::CaptureKind;
using testing_support::child;
using testing_support::FixedScreen;

class CaptureTest : public testing_support::MainWindowFixture {
protected:
    // Arms a capture and lets the capture delay timer fire.
    void capture(CaptureKind kind) {
        mainWindow().armCapture(kind);
        capturer().triggerNow();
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

    capture::Capturer& capturer() { return mainWindow().capturer(); }
    const QTimer& delayTimer() { return capturer().captureDelayTimer(); }
    capture::FrozenScreenWindow& frozen() { return capturer().frozenScreen(); }
    QLabel& readout() { return child<QLabel>(frozen(), "readoutLabel"); }
    QLabel& instructions() { return child<QLabel>(frozen(), "instructionsLabel"); }
    QLabel& status() { return control<QLabel>("statusLabel"); }
    capture::ClipboardViewer& viewer() {
        capture::ClipboardViewer* shown = mainWindow().clipboardViewer();
        if (shown == nullptr) {
            throw std::runtime_error("no clipboard viewer");
        }
        return *shown;
    }
};

TEST_F(CaptureTest, ArmingMarksTheStatusAndLeavesTheScreen) {
    control<QPushButton>("captureWholeButton").click();
    EXPECT_TRUE(capturer().isArmed());
    EXPECT_EQ(delayTimer().interval(), 300);
    EXPECT_TRUE(delayTimer().isActive());
    EXPECT_FALSE(mainWindow().isVisible());
    EXPECT_EQ(mainWindow().form().left(), -5040);
    EXPECT_TRUE(status().font().bold());
    EXPECT_DOUBLE_EQ(status().font().pointSizeF(), 9.6);
    EXPECT_EQ(status().palette().color(QPalette::WindowText), QColor(128, 0, 0));
    // The trigger fires once, and what it captures is the whole screen.
    QTRY_VERIFY(!delayTimer().isActive());
    EXPECT_FALSE(capturer().isArmed());
    EXPECT_EQ(platform.memoryClipboard.content.size(), QSize(1024, 768));
    EXPECT_EQ(platform.countingBeeper.beeps, 0);
}

TEST_F(CaptureTest, WholeScreen) {
    platform.memoryClipboard.content = QImage(5, 5, QImage::Format_RGB32);
    capture(CaptureKind::WholeScreen);

    // The screen was read once, from its own pixel 0, 0, at its full size.
    ASSERT_EQ(platform.fixedScreen.grabs.size(), 1);
    EXPECT_EQ(platform.fixedScreen.grabs.front(), QRect(0, 0, 1024, 768));
    const QImage& clip = platform.memoryClipboard.content;
    EXPECT_EQ(clip, platform.fixedScreen.content);
    EXPECT_EQ(heldImage.image(), clip);
    EXPECT_FALSE(capturer().isArmed());

    EXPECT_TRUE(mainWindow().isVisible());
    EXPECT_EQ(mainWindow().form().left(), 15);
    EXPECT_EQ(mainWindow().form().top(), 15);
    EXPECT_EQ(mainWindow().statusText(),
              QStringLiteral("Done! \r\nChoose File menu to save the image."));
    EXPECT_TRUE(frozen().isParked());
    EXPECT_FALSE(frozen().isVisible());

    EXPECT_TRUE(viewer().isVisible());
    EXPECT_EQ(viewer().form().left(), 4695);
    EXPECT_EQ(viewer().form().top(), 0);
    EXPECT_EQ(viewer().form().width(), 15360 - 4680);
    EXPECT_EQ(viewer().form().height(), 15360 - 4680);
    EXPECT_EQ(viewer().picture(), clip);
    EXPECT_EQ(viewer().windowTitle(), QStringLiteral("Skrimo Clipboard Viewer"));
}

// The values a settings file gives.
class CalibratedCaptureTest : public CaptureTest {
protected:
    void SetUp() override {
        settings.capture.calibrationX = 0;  // read one pixel further right
        settings.capture.calibrationY = 42; // three pixels higher: the top rows come from above
        CaptureTest::SetUp();
    }
};

TEST_F(CalibratedCaptureTest, CalibrationShiftsTheFrozenImage) {
    capture(CaptureKind::WholeScreen);
    const QImage& clip = platform.memoryClipboard.content;
    ASSERT_EQ(clip.size(), QSize(1024, 768));
    EXPECT_EQ(clip.pixel(10, 10), FixedScreen::patternAt(11, 7));
    EXPECT_EQ(QColor(clip.pixel(10, 1)), QColor(Qt::black));
}

TEST_F(CaptureTest, DelayedCaptureBeepsOnceAfterItsInterval) {
    control<QComboBox>("delayList").setCurrentIndex(1); // "2 seconds"
    QElapsedTimer clock;
    clock.start();
    QTest::keyClick(mainWindow().windowHandle(), Qt::Key_F9);
    EXPECT_EQ(delayTimer().interval(), 2300);
    QTRY_VERIFY_WITH_TIMEOUT(!platform.memoryClipboard.content.isNull(), 5000);
    EXPECT_GE(clock.elapsed(), 2300);
    EXPECT_EQ(platform.countingBeeper.beeps, 1);
}

// The capture is no longer armed once it has fired: a key that reaches the main window while
// the windows leave the screen does not start the delay again, so no second beep follows.
TEST_F(CaptureTest, KeysWhileTheWindowsLeaveDoNotArmAgain) {
    auto& delayList = control<QComboBox>("delayList");
    delayList.setCurrentIndex(1); // "2 seconds"
    QObject::connect(&capturer(), &capture::Capturer::leavingScreen, &mainWindow(),
                     [&] { QTest::keyClick(&delayList, Qt::Key_A); });
    mainWindow().armCapture(CaptureKind::WholeScreen);
    capturer().triggerNow();
    EXPECT_FALSE(capturer().isArmed());
    EXPECT_FALSE(delayTimer().isActive());
    EXPECT_EQ(platform.countingBeeper.beeps, 1);
}

TEST_F(CaptureTest, SpaceBarIsRefused) {
    auto& sectionButton = control<QPushButton>("captureSectionButton");
    sectionButton.setFocus();
    QTest::keyClick(&sectionButton, Qt::Key_Space);
    ASSERT_EQ(platform.recordedMessages.shown.size(), 1);
    EXPECT_EQ(platform.recordedMessages.shown[0].text, QStringLiteral("Please use another key."));
    EXPECT_EQ(platform.recordedMessages.shown[0].title, QStringLiteral("Capture"));
    EXPECT_EQ(platform.recordedMessages.shown[0].icon, host::MessageIcon::Question);
    EXPECT_FALSE(capturer().isArmed()); // the focused button was not pressed by it
    // Other keys do nothing while no capture is armed.
    QTest::keyClick(&control<QComboBox>("delayList"), Qt::Key_A);
    EXPECT_FALSE(delayTimer().isActive());
}

TEST_F(CaptureTest, DragShowsTheReadoutAndReleaseCopiesTheInterior) {
    capture(CaptureKind::Section);
    ASSERT_TRUE(frozen().isVisible());
    EXPECT_TRUE(instructions().isVisible());
    EXPECT_EQ(frozen().geometry(), QRect(0, 0, 1024, 768));
    EXPECT_TRUE(platform.memoryClipboard.content.isNull()); // untouched until the release
    EXPECT_FALSE(mainWindow().isVisible());

    press({100, 80});
    EXPECT_FALSE(instructions().isVisible());
    EXPECT_TRUE(readout().isVisible());
    move({100, 80});
    move({200, 180});
    EXPECT_EQ(readout().text(), QStringLiteral("98x98"));
    EXPECT_TRUE(frozen().rubberBandVisible());
    EXPECT_EQ(frozen().rubberBandTwips(), QRect(1500, 1200, 1500, 1499));
    release({200, 180});

    EXPECT_EQ(platform.memoryClipboard.content, screenPart(QRect(101, 81, 98, 98)));
    EXPECT_EQ(heldImage.image(), platform.memoryClipboard.content);
    EXPECT_FALSE(frozen().isVisible());
    EXPECT_EQ(mainWindow().form().left(), 15);
    EXPECT_EQ(mainWindow().form().top(), 15);
    EXPECT_EQ(mainWindow().statusText(),
              QStringLiteral("Done! \r\nChoose File menu to save the image."));
    EXPECT_TRUE(viewer().isVisible());
}

// Arrows move the pointer, Enter presses, arrows drag, Space releases: the section, outline
// and read-out of the mouse drag between the same corners.
TEST_F(CaptureTest, TheKeyboardAloneMarksTheMouseDragsSection) {
    capture(CaptureKind::Section);
    QCursor::setPos(frozen().mapToGlobal(QPoint(99, 80)));
    QTest::keyClick(&frozen(), Qt::Key_Right);
    EXPECT_FALSE(instructions().isVisible());
    EXPECT_TRUE(frozen().isVisible());
    QTest::keyClick(&frozen(), Qt::Key_Return);
    EXPECT_TRUE(readout().isVisible());
    for (int i = 0; i < 10; ++i) {
        QTest::keyClick(&frozen(), Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(&frozen(), Qt::Key_Down, Qt::ShiftModifier);
    }
    EXPECT_EQ(readout().text(), QStringLiteral("98x98"));
    EXPECT_TRUE(frozen().rubberBandVisible());
    EXPECT_EQ(frozen().rubberBandTwips(), QRect(1500, 1200, 1500, 1499));
    QTest::keyClick(&frozen(), Qt::Key_Space);
    EXPECT_EQ(platform.memoryClipboard.content, screenPart(QRect(101, 81, 98, 98)));
    EXPECT_FALSE(frozen().isVisible());
}

TEST_F(CaptureTest, TheViewersPictureHasTheFocusAndANameAndEscClosesIt) {
    capture(CaptureKind::WholeScreen);
    QWidget* picture = viewer().focusWidget();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->objectName(), QStringLiteral("pictureView"));
    EXPECT_TRUE(picture->isVisible());
    EXPECT_EQ(picture->accessibleName(), QStringLiteral("Captured picture, 1024 by 768 pixels"));
    QTest::keyClick(picture, Qt::Key_Escape); // the picture passes it on to its window
    QTRY_VERIFY(mainWindow().clipboardViewer() == nullptr);
}

TEST_F(CaptureTest, ArrowKeysTuneTheUpperLeftCorner) {
    capture(CaptureKind::Section);
    press({100, 80});
    move({100, 80});
    move({200, 180});
    const QPoint readoutBefore = readout().pos();
    QTest::keyClick(&frozen(), Qt::Key_Left);
    EXPECT_EQ(readout().text(), QStringLiteral("99x98"));
    EXPECT_EQ(readout().pos(), readoutBefore - QPoint(1, 0));
    move({200, 180}); // the next movement keeps the tuned number
    EXPECT_EQ(readout().text(), QStringLiteral("99x98"));
    release({200, 180});
    EXPECT_EQ(platform.memoryClipboard.content, screenPart(QRect(100, 81, 99, 98)));
}

TEST_F(CaptureTest, ArrowKeysStopOnePictureWidthFromTheOrigin) {
    capture(CaptureKind::Section);
    press({100, 80});
    move({100, 80});
    move({200, 180});
    const QPoint readoutBefore = readout().pos();
    // The frozen picture is 1024 pixels wide: the corner goes 1023 pixels left of the origin,
    // and no further.
    for (int i = 0; i < 1030; ++i) {
        QTest::keyClick(&frozen(), Qt::Key_Left);
    }
    EXPECT_EQ(readout().text(), QStringLiteral("1121x98"));
    EXPECT_EQ(readout().pos(), readoutBefore - QPoint(1023, 0));
    // Back to the right at once: no pile of presses to undo.
    QTest::keyClick(&frozen(), Qt::Key_Right);
    EXPECT_EQ(readout().text(), QStringLiteral("1120x98"));
    QTest::keyClick(&frozen(), Qt::Key_Left);
    move({210, 180});
    EXPECT_EQ(readout().text(), QStringLiteral("1131x98"));
    release({210, 180});
    // The copy starts 922 pixels left of the screen: black there, the screen after.
    const QImage& clip = platform.memoryClipboard.content;
    ASSERT_EQ(clip.size(), QSize(1131, 98));
    EXPECT_EQ(QColor(clip.pixel(921, 50)), QColor(Qt::black));
    EXPECT_EQ(clip.copy(922, 0, 209, 98), screenPart(QRect(0, 81, 209, 98)));
}

TEST_F(CaptureTest, AnyOtherKeyCancels) {
    const QImage before(7, 7, QImage::Format_RGB32);
    platform.memoryClipboard.content = before;
    capture(CaptureKind::Section);
    press({100, 80});
    move({100, 80});
    move({200, 180});
    QTest::keyClick(&frozen(), Qt::Key_Escape);
    EXPECT_FALSE(frozen().isVisible());
    EXPECT_TRUE(mainWindow().isVisible());
    EXPECT_EQ(mainWindow().form().left(), 2000);
    EXPECT_EQ(mainWindow().form().top(), 2000);
    EXPECT_EQ(mainWindow().statusText(), QString());
    EXPECT_EQ(platform.memoryClipboard.content, before);
    EXPECT_TRUE(heldImage.image().isNull());
    // The button still held when the key came is released later: nothing happens.
    release({200, 180});
    EXPECT_EQ(platform.memoryClipboard.content, before);
    EXPECT_EQ(mainWindow().form().left(), 2000);
    EXPECT_EQ(platform.countingBeeper.beeps, 0);
}

TEST_F(CaptureTest, ACancelGivesBackTheHeldImageAndTheViewer) {
    capture(CaptureKind::WholeScreen);
    const QImage held = heldImage.image();
    ASSERT_EQ(held.size(), QSize(1024, 768));
    const int viewerLeft = viewer().form().left();

    capture(CaptureKind::Section);
    EXPECT_TRUE(heldImage.image().isNull()); // the freeze empties it
    EXPECT_FALSE(viewer().isVisible());
    QTest::keyClick(&frozen(), Qt::Key_Escape);
    EXPECT_EQ(heldImage.image(), held);
    EXPECT_TRUE(viewer().isVisible());
    EXPECT_EQ(viewer().form().left(), viewerLeft);

    // A viewer that was closed before the freeze stays closed.
    viewer().close();
    QTRY_VERIFY(mainWindow().clipboardViewer() == nullptr);
    capture(CaptureKind::Section);
    QTest::keyClick(&frozen(), Qt::Key_Escape);
    EXPECT_TRUE(mainWindow().clipboardViewer() == nullptr || !viewer().isVisible());
    EXPECT_EQ(heldImage.image(), held);
}

TEST_F(CaptureTest, ReleasesWithNothingInsideLetTheUserDragAgain) {
    capture(CaptureKind::Section);
    // A press and release with no movement.
    press({300, 300});
    release({300, 300});
    EXPECT_TRUE(frozen().isVisible());
    EXPECT_FALSE(frozen().rubberBandVisible());
    EXPECT_FALSE(readout().isVisible());
    // Released left of and above the drag origin.
    press({300, 300});
    move({300, 300});
    move({250, 250});
    release({250, 250});
    EXPECT_TRUE(frozen().isVisible());
    EXPECT_FALSE(instructions().isVisible());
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
    capture(CaptureKind::Section);
    ASSERT_TRUE(instructions().isVisible());
    const QPoint onInstructions(20, 30);
    QTest::mousePress(&instructions(), Qt::LeftButton, {}, onInstructions);
    EXPECT_FALSE(instructions().isVisible());
    EXPECT_TRUE(readout().isVisible());
    move({20, 30});
    move({120, 130});
    QTest::mouseRelease(&instructions(), Qt::LeftButton, {}, QPoint(120, 130));
    EXPECT_EQ(platform.memoryClipboard.content, screenPart(QRect(21, 31, 98, 98)));
}

TEST_F(CaptureTest, RightButtonMovesChangeNothing) {
    capture(CaptureKind::Section);
    QTest::mousePress(&frozen(), Qt::RightButton, {}, QPoint(50, 60));
    EXPECT_TRUE(frozen().rubberBandVisible());
    EXPECT_EQ(frozen().rubberBandTwips(), QRect(750, 900, 0, 0));
    QMouseEvent e(QEvent::MouseMove, QPointF(90, 90), QPointF(90, 90), Qt::NoButton,
                  Qt::RightButton, {});
    QCoreApplication::sendEvent(&frozen(), &e);
    EXPECT_EQ(readout().text(), QString());
    EXPECT_FALSE(frozen().selection().dragging);
}

TEST_F(CaptureTest, ViewerShowsTheClipboardOrNothing) {
    auto& viewClipboard = control<QAction>("viewClipboardAction");
    viewClipboard.trigger();
    EXPECT_TRUE(viewer().isVisible());
    EXPECT_EQ(viewer().form().left(), 4680);
    EXPECT_EQ(mainWindow().statusText(), QString());
    viewer().readClipboard();
    EXPECT_TRUE(viewer().picture().isNull()); // an empty clipboard: a blank viewer

    QImage other(40, 30, QImage::Format_RGB32);
    other.fill(Qt::blue);
    platform.memoryClipboard.content = other;
    viewer().readClipboard();
    EXPECT_EQ(viewer().picture(), other);

    // Closed by the user, it is created anew by its next use.
    viewer().close();
    QTRY_VERIFY(mainWindow().clipboardViewer() == nullptr);
    viewClipboard.trigger();
    EXPECT_TRUE(viewer().isVisible());
}

// The viewer is square in twips, as wide as the screen beside the main window; where that is
// taller than the screen, the window itself stops at the screen's height.
TEST_F(CaptureTest, TheViewerWindowIsNoLargerThanTheScreen) {
    struct Case {
        QSize screen;
        int twips;    // its Width and Height
        QSize window; // its pixels
    };
    const Case cases[] = {
        {{1024, 768}, 15360 - 4680, {712, 712}},    // square, on the screen
        {{1920, 1080}, 28800 - 4680, {1608, 1080}}, // would reach below the screen's bottom
        {{3840, 2160}, 57600 - 4680, {3528, 2160}},
    };
    for (const Case& c : cases) {
        platform.fixedScreen.size = c.screen;
        control<QAction>("viewClipboardAction").trigger();
        EXPECT_EQ(viewer().form().width(), c.twips) << c.screen.width();
        EXPECT_EQ(viewer().form().height(), c.twips) << c.screen.width();
        EXPECT_EQ(viewer().frameGeometry().size(), c.window) << c.screen.width();
    }
}

TEST_F(CaptureTest, OtherWindowsLeaveTheScreenWhileItIsFrozen) {
    control<QAction>("saveAction").trigger();
    control<QAction>("printAction").trigger();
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

    capture(CaptureKind::WholeScreen);
    EXPECT_TRUE(atGrab.isEmpty()) << atGrab.join(u',').toStdString();
    EXPECT_EQ(shownTitles(),
              (QStringList{"Print", "Save As", "Skrimo Clipboard Viewer", "Skrimo v4.1"}));

    // A section capture: away while the frozen screen is up, back after a cancel, the viewer
    // that was open included.
    capture(CaptureKind::Section);
    EXPECT_EQ(shownTitles(), QStringList{QString()}); // the frozen screen alone
    QTest::keyClick(&frozen(), Qt::Key_Escape);
    EXPECT_EQ(shownTitles(),
              (QStringList{"Print", "Save As", "Skrimo Clipboard Viewer", "Skrimo v4.1"}));
}

// F8 while F12 keeps the window minimised, its keys held: the keys go back when the capture is
// armed (the frozen screen takes its own), and the capture's end brings the window back.
TEST_F(CaptureTest, ACaptureBringsBackTheWindowThatF12KeepsAway) {
    platform.plainWindowSystem.grantsKeyHold = true;
    mainWindow().toggleParked();
    ASSERT_TRUE(mainWindow().isMinimized());
    ASSERT_FALSE(platform.plainWindowSystem.heldKeys.isEmpty());

    capture(CaptureKind::Section);
    EXPECT_TRUE(platform.plainWindowSystem.heldKeys.isEmpty());
    QTest::keyClick(&frozen(), Qt::Key_Escape);
    EXPECT_TRUE(mainWindow().isVisible());
    EXPECT_FALSE(mainWindow().isMinimized());
    EXPECT_EQ(mainWindow().form().left(), 2000);
}

// The window manager takes frames away on its own time: the screen is read only after the
// freeze waited for every window of the program that was on it, the main window included,
// which left when the capture was armed.
TEST_F(CaptureTest, TheScreenIsReadOnlyOnceEveryWindowIsOffIt) {
    control<QAction>("saveAction").trigger();
    control<QAction>("viewClipboardAction").trigger();
    const QWidget* saveAs = mainWindow().saveAsDialog();
    const QWidget* shownViewer = &viewer();
    QList<const QWidget*> waitedAtGrab;
    platform.fixedScreen.whileGrabbing = [&] {
        waitedAtGrab = platform.plainWindowSystem.waitedFor;
    };

    capture(CaptureKind::WholeScreen);
    ASSERT_EQ(platform.fixedScreen.grabs.size(), 1);
    EXPECT_TRUE(waitedAtGrab.contains(&mainWindow()));
    EXPECT_TRUE(waitedAtGrab.contains(saveAs));
    EXPECT_TRUE(waitedAtGrab.contains(shownViewer));
    EXPECT_FALSE(waitedAtGrab.contains(&frozen()));
}

// Where hidden windows linger on the screen (a compositor fades them out, and shows them in its
// pictures meanwhile), every window of the program leaves when the capture is armed, so that the
// time before the trigger is the compositor's; a cancel brings them back as ever.
TEST_F(CaptureTest, LingeringWindowsLeaveWhenTheCaptureIsArmed) {
    platform.plainWindowSystem.lingers = true;
    capture(CaptureKind::WholeScreen); // the viewer shows the capture
    control<QAction>("saveAction").trigger();
    const QWidget* saveAs = mainWindow().saveAsDialog();
    ASSERT_TRUE(viewer().isVisible());
    ASSERT_TRUE(saveAs->isVisible());
    platform.plainWindowSystem.waitedFor.clear();

    mainWindow().armCapture(CaptureKind::Section);
    EXPECT_FALSE(mainWindow().isVisible());
    EXPECT_FALSE(viewer().isVisible());
    EXPECT_FALSE(saveAs->isVisible());
    const QList<const QWidget*> waited = platform.plainWindowSystem.waitedFor;
    EXPECT_TRUE(waited.contains(&mainWindow()));
    EXPECT_TRUE(waited.contains(&viewer()));
    EXPECT_TRUE(waited.contains(saveAs));

    capturer().triggerNow();
    ASSERT_TRUE(frozen().isVisible());
    EXPECT_EQ(platform.plainWindowSystem.waitedFor, waited); // nothing left to wait for
    QTest::keyClick(&frozen(), Qt::Key_Escape);
    EXPECT_TRUE(mainWindow().isVisible());
    EXPECT_TRUE(viewer().isVisible());
    EXPECT_TRUE(saveAs->isVisible());
}

TEST_F(CaptureTest, WideScreensFreezeWhole) {
    platform.fixedScreen.size = QSize(3840, 2160);
    capture(CaptureKind::Section);
    press({2999, 1799});
    move({3000, 1800});
    move({3400, 2000});
    EXPECT_EQ(readout().text(), QStringLiteral("398x198"));
    release({3400, 2000});
    EXPECT_EQ(platform.memoryClipboard.content, screenPart(QRect(3001, 1801, 398, 198)));
}

} // namespace
