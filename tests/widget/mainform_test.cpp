/*
 * Puts Mainform through start-up, layout, menu, F12 and status text checks, reaching its controls
 * partly through its public members and partly by object name. Each test gets a fresh AppState,
 * platform and form; the form is loaded and shown first, and the results are then read from the
 * form, from the state and from what the platform has recorded. Places are compared in twips, 15
 * to the pixel. The icon test at the end needs none of this and runs without a form.
 */
#include "app/app_icon.h"
#include "app/app_state.h"
#include "app/mainform.h"
#include "host/imaging/image_man.h"
#include "host/ui/form_geometry.h"
#include "tests/support/null_platform.h"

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

// Platform and state are declared before the form because the form is constructed from them; in
// reverse order of declaration, the form is then destroyed before either.
class MainformTest : public testing::Test {
protected:
    // Loading comes before showing, and the tests begin only once the window is on the screen. If
    // it never gets there, the failed ASSERT makes GoogleTest skip the test body.
    void SetUp() override {
        mainform.load();
        mainform.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainform));
    }

    // A control's place in twips within the client area (15 twips per pixel).
    QRect twips(const char* name) const {
        const auto* w = mainform.findChild<QWidget*>(QString::fromLatin1(name));
        // The function returns a value, so ASSERT cannot be used. ADD_FAILURE records the missing
        // name, and the empty rectangle makes the caller's comparison fail too instead of ending
        // the program.
        if (w == nullptr) {
            ADD_FAILURE() << "no control " << name;
            return {};
        }
        const QRect g = w->geometry();
        return {g.x() * 15, g.y() * 15, g.width() * 15, g.height() * 15};
    }

    QList<QAction*> menuItems(const char* menu) const {
        return mainform.findChild<QMenu*>(QString::fromLatin1(menu))->actions();
    }

    testing_support::NullPlatform platform;
    AppState state;
    Mainform mainform{state, platform};
};

TEST_F(MainformTest, StartUpState) {
    EXPECT_EQ(mainform.windowTitle(), QStringLiteral("Skrimo v4.1"));
    EXPECT_EQ(mainform.form().left(), 0);
    EXPECT_EQ(mainform.form().top(), 0);
    EXPECT_EQ(mainform.form().width(), 4680);
    EXPECT_EQ(mainform.form().height(), 2760);
    // The same size in pixels with the frame: 4680 / 15 = 312 and 2760 / 15 = 184.
    EXPECT_EQ(mainform.frameGeometry().size(), QSize(312, 184));
    EXPECT_TRUE(mainform.windowFlags() & Qt::WindowStaysOnTopHint);

    EXPECT_EQ(mainform.Delay->currentText(), QStringLiteral("none"));
    EXPECT_FALSE(mainform.Delay->isEditable());
    QStringList items;
    // Collected into one list so that a missing, extra or misplaced entry shows up in a single
    // comparison.
    for (int i = 0; i < mainform.Delay->count(); ++i) {
        items << mainform.Delay->itemText(i);
    }
    EXPECT_EQ(items, (QStringList{"none", "2 seconds", "4 seconds", "6 seconds", "8 seconds",
                                  "10 seconds", "12 seconds"}));
    EXPECT_EQ(mainform.statusText(),
              QStringLiteral("Before you run this program, maximize the memory by closing all "
                             "un-needed applications.  As a precaution, allways save your data "
                             "first."));

    EXPECT_EQ(state.AppTitle, QStringLiteral("Skrimo v4.1"));
    EXPECT_EQ(state.AppDate, QStringLiteral(" (6-Mar-1997)"));
    EXPECT_TRUE(state.AppFolder.endsWith(u'/'));
    EXPECT_EQ(state.IniPath, state.AppFolder + QStringLiteral("widget_tests.ini"));
    // The help path is read from the platform's help file object, while the settings path above is
    // a field of the state. Both are built on the same folder and base name.
    EXPECT_EQ(platform.helpFile().path(), state.AppFolder + QStringLiteral("widget_tests.html"));
    EXPECT_EQ(state.TppX, 15);
    EXPECT_EQ(state.TppY, 15);
    EXPECT_EQ(state.CalibX, 1); // no settings file beside the test
    EXPECT_EQ(state.CalibY, 39);
    EXPECT_EQ(state.CaptureMode, 0);
    EXPECT_EQ(mainform.ImageMan1->ModeSetting(), 2);
    EXPECT_EQ(mainform.ImageMan1->OptionSetting(), 5);

    // Nothing may be running before the user acts. For Timer4 only this is checked; the other two
    // must also have their intervals, in milliseconds, set in advance.
    EXPECT_FALSE(mainform.Timer2->isActive());
    EXPECT_FALSE(mainform.Timer3->isActive());
    EXPECT_FALSE(mainform.Timer4->isActive());
    EXPECT_EQ(mainform.Timer2->interval(), 600);
    EXPECT_EQ(mainform.Timer3->interval(), 1200);
}

TEST_F(MainformTest, LayoutInTwips) {
    struct Place {
        const char* name;
        QRect rect;
    };
    // Left, top, width and height in twips. The last four controls lie outside the 4680 x 2760
    // window: ImageMan1, for example, begins at 4050, which is 1290 twips below its lower edge.
    // They still have a geometry, so their places can be checked although nobody sees them.
    const Place places[] = {
        {"Thebutton0", {0, 15, 360, 330}},      {"Thebutton1", {360, 15, 360, 330}},
        {"Thebutton2", {720, 15, 360, 330}},    {"Thebutton3", {1080, 15, 360, 330}},
        {"Yellowbox", {0, 390, 1815, 240}},     {"OKButton0", {60, 630, 2235, 405}},
        {"OKButton1", {2340, 630, 2235, 405}},  {"Label1", {600, 1170, 1695, 255}},
        {"Delay", {2340, 1140, 2235, 315}},     {"Statusbox", {60, 1500, 4515, 1095}},
        {"ImageMan1", {180, 4050, 2595, 2100}}, {"Picture2", {5700, 4380, 1455, 1545}},
        {"Picture3", {2760, 6720, 435, 525}},   {"Utility", {4560, 2940, 435, 285}},
    };
    for (const Place& p : places) {
        EXPECT_EQ(twips(p.name), p.rect) << p.name;
    }
    // The separator lies 15 twips below button 0 and reaches the screen's right edge.
    EXPECT_EQ(twips("Line1"), QRect(0, 360, 1024 * 15, 15));

    // Index 0 is the button for a section and index 1 the one for the whole screen; the ampersands
    // mark their Alt keys and belong to the text.
    EXPECT_EQ(mainform.OKButton[0]->text(), QStringLiteral("Capture Screen &Section"));
    EXPECT_EQ(mainform.OKButton[1]->text(), QStringLiteral("Capture &Whole Screen"));
    EXPECT_EQ(mainform.Label1->text(), QStringLiteral("Delayed Action:"));
    // Tests the one flag, since the alignment also carries a vertical part.
    EXPECT_TRUE(mainform.Label1->alignment() & Qt::AlignRight);
    EXPECT_TRUE(mainform.OKButton[0]->font().bold());
    // Has a place in the layout from the start but must not be seen yet.
    EXPECT_FALSE(mainform.Yellowbox->isVisible());
    EXPECT_EQ(mainform.palette().color(QPalette::Window), QColor(192, 192, 192));
    // The controls below 2760 twips are out of sight.
    EXPECT_FALSE(mainform.ImageMan1->visibleRegion().boundingRect().isValid());
}

TEST_F(MainformTest, MenusWithCaptionsAndShortcuts) {
    QStringList titles;
    for (QAction* a : mainform.menuBar()->actions()) {
        titles << a->text();
    }
    EXPECT_EQ(titles, (QStringList{"&File", "&Capture", "&View", "&Help"}));

    // One expected or actual menu entry, reduced to what the user sees of it.
    struct Item {
        QString caption;
        QKeySequence shortcut;
    };
    // Reads the entries in menu order; a separator is given the caption "-" so that its position
    // is compared as well.
    const auto items = [&](const char* menu) {
        QList<Item> out;
        for (QAction* a : menuItems(menu)) {
            out.append({a->isSeparator() ? QStringLiteral("-") : a->text(), a->shortcut()});
        }
        return out;
    };
    // Compares the lengths first, as the loop indexes both lists. A wrong length ends only this
    // lambda, and the remaining menus are still examined.
    const auto expectItems = [&](const char* menu, const QList<Item>& expected) {
        const QList<Item> actual = items(menu);
        ASSERT_EQ(actual.size(), expected.size()) << menu;
        for (qsizetype i = 0; i < actual.size(); ++i) {
            EXPECT_EQ(actual[i].caption, expected[i].caption) << menu;
            EXPECT_EQ(actual[i].shortcut, expected[i].shortcut) << menu;
        }
    };
    expectItems("mnuFile", {{"&Save As", QKeySequence(Qt::CTRL | Qt::Key_S)},
                            {"&Print", QKeySequence(Qt::CTRL | Qt::Key_P)},
                            {"-", {}},
                            {"&Exit", {}}});
    // Two items: the hide/show command is not listed.
    expectItems("mnuCapture", {{"&Capture Screen Section", QKeySequence(Qt::Key_F8)},
                               {"Capture &Whole Screen", QKeySequence(Qt::Key_F9)}});
    // The empty braces are an empty key sequence: an entry that gained a shortcut would fail.
    expectItems("mnuView", {{"&View Clipboard", {}}});
    expectItems("mnuHelp", {{"Online &Help", {}}, {"&TechInfo", {}}, {"&Technical &Support", {}}});
    // Read from its member because it is in none of the menus examined above, yet it must carry
    // F12.
    EXPECT_EQ(mainform.mnuHide->text(), QStringLiteral("&Hide/Show Skrimo window"));
    EXPECT_EQ(mainform.mnuHide->shortcut(), QKeySequence(Qt::Key_F12));
}

// One key does both halves, so the state before the press decides the result: the first press
// parks the window and shows the message, the second brings the window back silently.
TEST_F(MainformTest, F12MovesTheWindowOffTheLeftEdgeAndBack) {
    mainform.activateWindow();
    QTest::keyClick(mainform.windowHandle(), Qt::Key_F12);
    // With a width of 4680 twips the right edge lies at -360, so no part of the window is left on
    // the screen.
    EXPECT_EQ(mainform.form().left(), -5040);
    EXPECT_EQ(mainform.form().top(), 0);
    ASSERT_EQ(platform.recordedMessages.shown.size(), 1);
    const testing_support::ShownMessage& m = platform.recordedMessages.shown.front();
    EXPECT_EQ(m.text, QStringLiteral("Press OK, then \r\npress F8 to capture a screen section; \r\n"
                                     "press F9 to capture the whole screen;  \r\n"
                                     "press F12 to return to the Skrimo window."));
    EXPECT_EQ(m.title, QStringLiteral("Skrimo  Win95"));
    EXPECT_EQ(m.icon, host::MessageIcon::Exclamation);
    // Parked, not hidden: the window still has to receive the F12 that brings it back.
    EXPECT_TRUE(mainform.isVisible());

    QTest::keyClick(mainform.windowHandle(), Qt::Key_F12);
    EXPECT_EQ(mainform.form().left(), 0);
    EXPECT_EQ(mainform.form().top(), 0);
    EXPECT_EQ(platform.recordedMessages.shown.size(), 1); // no message on the way back
}

// Only the top survives the round trip. The left edge returns to 0 and not to the 2000 it had
// before, so a window parked from elsewhere comes back at the screen's left edge.
TEST_F(MainformTest, F12KeepsTheTopOfAWindowElsewhere) {
    mainform.form().setLeft(2000);
    mainform.form().setTop(2000);
    mainform.mnuHide_Click();
    EXPECT_EQ(mainform.form().left(), -5040);
    EXPECT_EQ(mainform.form().top(), 2000);
    mainform.mnuHide_Click();
    EXPECT_EQ(mainform.form().left(), 0);
    EXPECT_EQ(mainform.form().top(), 2000);
}

// Triggering Save must keep the message from the last capture, while Print clears it. The actions
// are triggered as the menu would do it, so their connections are tested too.
TEST_F(MainformTest, StatusTextRules) {
    mainform.setStatusText(QStringLiteral("Done! \r\nChoose File menu to save the image."));
    mainform.mnuSave->trigger();
    EXPECT_EQ(mainform.statusText(),
              QStringLiteral("Done! \r\nChoose File menu to save the image."));
    mainform.mnuPrint->trigger();
    EXPECT_EQ(mainform.statusText(), QString());
}

TEST(AppIcon, TwoOverlappingSquares) {
    const QImage icon = skrimoIconImage();
    // Comes before the pixel checks, which read up to coordinate 31.
    ASSERT_EQ(icon.size(), QSize(32, 32));
    EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0); // transparent around
    EXPECT_EQ(qAlpha(icon.pixel(31, 0)), 0);
    EXPECT_EQ(QColor(icon.pixel(2, 2)), QColor(0, 0, 255));       // blue border
    EXPECT_EQ(QColor(icon.pixel(5, 5)), QColor(0, 255, 255));     // cyan square
    EXPECT_EQ(QColor(icon.pixel(15, 15)), QColor(192, 192, 192)); // overlap
    EXPECT_EQ(QColor(icon.pixel(29, 29)), QColor(255, 0, 0));     // red outline
    // Inside the red outline the second square is not filled, so this point is transparent, while
    // the point where it crosses the cyan square is grey.
    EXPECT_EQ(qAlpha(icon.pixel(25, 25)), 0);                     // empty red square
}

} // namespace
