/*
 * Checks the main window as a user first meets it: state, layout, menus, the F12 parking of the
 * window and the rules for its status text. The window, its settings and the test platform come
 * from MainWindowFixture; the tests find controls by object name and read the results from the
 * window, from the form's position in twips and from the messages and held keys the platform
 * records. Parking is a toggle, so its tests call it in pairs and check both halves. The program's
 * icon is tested on its own, without a window.
 */
#include "app/app_icon.h"
#include "app/main_window.h"
#include "app/toolbar.h"
#include "capture/capturer.h"
#include "host/ui/form_geometry.h"
#include "tests/support/main_window_fixture.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Adds two readers to the shared fixture. Both look a control up by its object name, so renaming a
// control in the window breaks the tests that use it.
class MainWindowTest : public testing_support::MainWindowFixture {
protected:
    // A control's place in twips within the client area (15 twips per pixel).
    QRect twips(const char* name) const {
        // The geometry is relative to the parent widget and in whole pixels, so the results are
        // multiples of 15: a button 24 pixels wide gives 360.
        const QRect g = control<QWidget>(name).geometry();
        return {g.x() * 15, g.y() * 15, g.width() * 15, g.height() * 15};
    }

    // Gives the entries in menu order, separators included, because the menu test compares by
    // position.
    QList<QAction*> menuItems(const char* menu) const { return control<QMenu>(menu).actions(); }
};

TEST_F(MainWindowTest, StartUpState) {
    EXPECT_EQ(mainWindow().windowTitle(), QStringLiteral("Skrimo v4.1"));
    EXPECT_EQ(mainWindow().form().left(), 0);
    EXPECT_EQ(mainWindow().form().top(), 0);
    // 4680 x 2760 twips at 15 to the pixel are the 312 x 184 pixels checked next; the form's size
    // therefore includes the window frame.
    EXPECT_EQ(mainWindow().form().width(), 4680);
    EXPECT_EQ(mainWindow().form().height(), 2760);
    EXPECT_EQ(mainWindow().frameGeometry().size(), QSize(312, 184));
    EXPECT_TRUE(mainWindow().windowFlags() & Qt::WindowStaysOnTopHint);

    const auto& delayList = control<QComboBox>("delayList");
    EXPECT_EQ(delayList.currentText(), QStringLiteral("none"));
    EXPECT_FALSE(delayList.isEditable());
    QStringList items;
    // The order counts as well as the wording: the position times two is the number of seconds, so
    // position 3 reads "6 seconds".
    for (int i = 0; i < delayList.count(); ++i) {
        items << delayList.itemText(i);
    }
    EXPECT_EQ(items, (QStringList{"none", "2 seconds", "4 seconds", "6 seconds", "8 seconds",
                                  "10 seconds", "12 seconds"}));
    // Compared character for character, double spaces included; any change of the wording in the
    // program has to be made here too.
    EXPECT_EQ(mainWindow().statusText(),
              QStringLiteral("Before you run this program, maximize the memory by closing all "
                             "un-needed applications.  As a precaution, allways save your data "
                             "first."));

    EXPECT_EQ(settings.appTitle, QStringLiteral("Skrimo v4.1"));
    EXPECT_EQ(settings.appDate, QStringLiteral(" (6-Mar-1997)"));
    // The trailing slash lets file names be appended to the folder directly, as the next two
    // checks do. The settings file and the help file share one base name and differ in the
    // extension.
    EXPECT_TRUE(settings.appFolder.endsWith(u'/'));
    EXPECT_EQ(settings.iniPath, settings.appFolder + QStringLiteral("widget_tests.ini"));
    EXPECT_EQ(settings.helpPath, settings.appFolder + QStringLiteral("widget_tests.html"));
    EXPECT_EQ(settings.capture.twipsPerPixelX, 15);
    EXPECT_EQ(settings.capture.twipsPerPixelY, 15);
    EXPECT_EQ(settings.capture.calibrationX, 1); // no settings file beside the test
    EXPECT_EQ(settings.capture.calibrationY, 39);
    EXPECT_FALSE(mainWindow().capturer().isArmed());

    const Toolbar& toolbar = mainWindow().toolbar();
    // No timer may run before the user has done something. The intervals, in milliseconds, are
    // nevertheless already set, so that starting a tooltip timer needs no value.
    EXPECT_FALSE(toolbar.tooltipShowTimer().isActive());
    EXPECT_FALSE(toolbar.tooltipHideTimer().isActive());
    EXPECT_FALSE(mainWindow().capturer().captureDelayTimer().isActive());
    EXPECT_EQ(toolbar.tooltipShowTimer().interval(), 600);
    EXPECT_EQ(toolbar.tooltipHideTimer().interval(), 1200);
}

TEST_F(MainWindowTest, LayoutInTwips) {
    struct Place {
        const char* name;
        QRect rect;
    };
    // Places in twips as left, top, width, height. The toolbar buttons touch: each begins 360
    // twips after the one before, which is its width. The delay list lines up with the button for
    // the whole screen, both at 2340 and 2235 wide.
    const Place places[] = {
        {"toolbarButton0", {0, 15, 360, 330}},
        {"toolbarButton1", {360, 15, 360, 330}},
        {"toolbarButton2", {720, 15, 360, 330}},
        {"toolbarButton3", {1080, 15, 360, 330}},
        {"tooltipLabel", {0, 390, 1815, 240}},
        {"captureSectionButton", {60, 630, 2235, 405}},
        {"captureWholeButton", {2340, 630, 2235, 405}},
        {"delayLabel", {600, 1170, 1695, 255}},
        {"delayList", {2340, 1140, 2235, 315}},
        {"statusLabel", {60, 1500, 4515, 1095}},
    };
    for (const Place& p : places) {
        EXPECT_EQ(twips(p.name), p.rect) << p.name;
    }
    // The separator lies 15 twips below button 0 and reaches the screen's right edge.
    EXPECT_EQ(twips("toolbarLine"), QRect(0, 360, 1024 * 15, 15));

    const auto& sectionButton = control<QPushButton>("captureSectionButton");
    const auto& delayLabel = control<QLabel>("delayLabel");
    // The ampersand makes the next letter the Alt key of the button, so it is part of the expected
    // text.
    EXPECT_EQ(sectionButton.text(), QStringLiteral("Capture Screen &Section"));
    EXPECT_EQ(control<QPushButton>("captureWholeButton").text(),
              QStringLiteral("Capture &Whole Screen"));
    EXPECT_EQ(delayLabel.text(), QStringLiteral("Delayed Action:"));
    // Alignment is a set of flags; testing the one bit leaves the vertical alignment free.
    EXPECT_TRUE(delayLabel.alignment() & Qt::AlignRight);
    EXPECT_TRUE(sectionButton.font().bold());
    EXPECT_FALSE(control<QLabel>("tooltipLabel").isVisible());
    EXPECT_EQ(mainWindow().palette().color(QPalette::Window), QColor(192, 192, 192));
}

TEST_F(MainWindowTest, MenusWithCaptionsAndShortcuts) {
    QStringList titles;
    for (QAction* a : mainWindow().menuBar()->actions()) {
        titles << a->text();
    }
    EXPECT_EQ(titles, (QStringList{"&File", "&Capture", "&View", "&Help"}));

    struct Item {
        QString caption;
        QKeySequence shortcut;
    };
    // Turns a menu into comparable values. A separator has no caption to compare, so "-" stands
    // for it.
    const auto items = [&](const char* menu) {
        QList<Item> out;
        for (QAction* a : menuItems(menu)) {
            out.append({a->isSeparator() ? QStringLiteral("-") : a->text(), a->shortcut()});
        }
        return out;
    };
    // The ASSERT leaves only this lambda, so a menu of the wrong length is reported and the menus
    // after it are still checked. It also keeps the loop from indexing past the shorter list.
    const auto expectItems = [&](const char* menu, const QList<Item>& expected) {
        const QList<Item> actual = items(menu);
        ASSERT_EQ(actual.size(), expected.size()) << menu;
        for (qsizetype i = 0; i < actual.size(); ++i) {
            EXPECT_EQ(actual[i].caption, expected[i].caption) << menu;
            EXPECT_EQ(actual[i].shortcut, expected[i].shortcut) << menu;
        }
    };
    expectItems("fileMenu", {{"&Save As", QKeySequence(Qt::CTRL | Qt::Key_S)},
                             {"&Print", QKeySequence(Qt::CTRL | Qt::Key_P)},
                             {"-", {}},
                             {"&Exit", {}}});
    // Two items: the hide/show command is not listed.
    expectItems("captureMenu", {{"&Capture Screen Section", QKeySequence(Qt::Key_F8)},
                                {"Capture &Whole Screen", QKeySequence(Qt::Key_F9)}});
    // An empty key sequence demands that the entry has no shortcut.
    expectItems("viewMenu", {{"&View Clipboard", {}}});
    // "Online Help" has no shortcut of its own, although F1 opens the help file, as HelpTest
    // shows.
    expectItems("helpMenu", {{"Online &Help", {}}, {"&TechInfo", {}}, {"&Technical &Support", {}}});
    // A QAction's shortcut works only while the action belongs to a widget, so an action left out
    // of the menus has to be attached elsewhere for F12 to work.
    const auto& hideShow = control<QAction>("hideShowAction");
    EXPECT_EQ(hideShow.text(), QStringLiteral("&Hide/Show Skrimo window"));
    EXPECT_EQ(hideShow.shortcut(), QKeySequence(Qt::Key_F12));
}

TEST_F(MainWindowTest, F12MovesTheWindowOffTheLeftEdgeAndBack) {
    mainWindow().activateWindow();
    QTest::keyClick(mainWindow().windowHandle(), Qt::Key_F12);
    // The window is 4680 twips wide, so its right edge comes to -5040 + 4680 = -360, which is 24
    // pixels beyond the screen's left edge.
    EXPECT_EQ(mainWindow().form().left(), -5040);
    EXPECT_EQ(mainWindow().form().top(), 0);
    // The list must hold a message before its first entry is read.
    ASSERT_EQ(platform.recordedMessages.shown.size(), 1);
    const testing_support::ShownMessage& m = platform.recordedMessages.shown.front();
    EXPECT_EQ(m.text, QStringLiteral("Press OK, then \r\npress F8 to capture a screen section; \r\n"
                                     "press F9 to capture the whole screen;  \r\n"
                                     "press F12 to return to the Skrimo window."));
    EXPECT_EQ(m.title, QStringLiteral("Skrimo  Win95"));
    EXPECT_EQ(m.icon, host::MessageIcon::Exclamation);
    // No key can be held for it elsewhere: it stays the active window, keys and all.
    EXPECT_TRUE(mainWindow().isVisible());
    EXPECT_FALSE(mainWindow().isMinimized());

    QTest::keyClick(mainWindow().windowHandle(), Qt::Key_F12);
    EXPECT_EQ(mainWindow().form().left(), 0);
    EXPECT_EQ(mainWindow().form().top(), 0);
    EXPECT_EQ(platform.recordedMessages.shown.size(), 1); // no message on the way back
}

// Where the window system holds F8, F9 and F12 for the program whichever window has the focus,
// the parked window is minimised too, until F12 brings it back and gives the keys back.
TEST_F(MainWindowTest, F12MinimisesTheParkedWindowWhoseKeysAreHeld) {
    // Has to be set before the window is parked, as it decides whether the window may be
    // minimised.
    platform.plainWindowSystem.grantsKeyHold = true;
    // Called directly instead of by a key press, so the test also works in the second half, when
    // the window is minimised.
    mainWindow().toggleParked();
    EXPECT_EQ(mainWindow().form().left(), -5040);
    EXPECT_TRUE(mainWindow().isMinimized());
    QStringList held;
    for (const QAction* action : platform.plainWindowSystem.heldKeys) {
        held << action->shortcut().toString();
    }
    // These are the keys the parking message tells the user to press, in the same order.
    EXPECT_EQ(held, (QStringList{"F8", "F9", "F12"}));

    mainWindow().toggleParked();
    EXPECT_EQ(mainWindow().form().left(), 0);
    EXPECT_FALSE(mainWindow().isMinimized());
    EXPECT_TRUE(mainWindow().isVisible());
    EXPECT_TRUE(platform.plainWindowSystem.heldKeys.isEmpty());
    EXPECT_EQ(platform.recordedMessages.shown.size(), 1); // no message on the way back
}

// Coming back does not restore the old left edge: 2000 becomes 0, while the top keeps its 2000. As
// 2000 is not a multiple of 15, the check also shows that the form does not round to whole pixels,
// which would give 1995.
TEST_F(MainWindowTest, F12KeepsTheTopOfAWindowElsewhere) {
    mainWindow().form().setLeft(2000);
    mainWindow().form().setTop(2000);
    mainWindow().toggleParked();
    EXPECT_EQ(mainWindow().form().left(), -5040);
    EXPECT_EQ(mainWindow().form().top(), 2000);
    mainWindow().toggleParked();
    EXPECT_EQ(mainWindow().form().left(), 0);
    EXPECT_EQ(mainWindow().form().top(), 2000);
}

// Save leaves the status text alone, whereas Print empties it. An empty and a null QString compare
// equal, so either passes the last check.
TEST_F(MainWindowTest, StatusTextRules) {
    mainWindow().setStatusText(QStringLiteral("Done! \r\nChoose File menu to save the image."));
    control<QAction>("saveAction").trigger();
    EXPECT_EQ(mainWindow().statusText(),
              QStringLiteral("Done! \r\nChoose File menu to save the image."));
    control<QAction>("printAction").trigger();
    EXPECT_EQ(mainWindow().statusText(), QString());
}

TEST(AppIcon, TwoOverlappingSquares) {
    const QImage icon = skrimoIconImage();
    // The size must be right before single pixels are read, or a coordinate could lie outside the
    // image.
    ASSERT_EQ(icon.size(), QSize(32, 32));
    // Transparent points are checked through their alpha value because QColor drops the alpha of a
    // pixel value; the coloured points can be compared as plain colours.
    EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0); // transparent around
    EXPECT_EQ(qAlpha(icon.pixel(31, 0)), 0);
    EXPECT_EQ(QColor(icon.pixel(2, 2)), QColor(0, 0, 255));       // blue border
    EXPECT_EQ(QColor(icon.pixel(5, 5)), QColor(0, 255, 255));     // cyan square
    EXPECT_EQ(QColor(icon.pixel(15, 15)), QColor(192, 192, 192)); // overlap
    EXPECT_EQ(QColor(icon.pixel(29, 29)), QColor(255, 0, 0));     // red outline
    EXPECT_EQ(qAlpha(icon.pixel(25, 25)), 0);                     // empty red square
}

} // namespace
