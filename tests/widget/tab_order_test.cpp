// Tab in each window goes through every control a user can see, in the order they read them,
// and from the last back to the first.
#include "app/main_window.h"
#include "output/print_dialog.h"
#include "output/save_as_dialog.h"
#include "tests/support/main_window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// The control a user meets where the focus is: the widget itself, or the one it hands its
// focus on to (an editable combo's field hands it to the combo).
QWidget* controlAt(QWidget* focus) {
    while (focus != nullptr && focus->focusProxy() != nullptr) {
        focus = focus->focusProxy();
    }
    return focus;
}

// Every control of the window that Tab may stop at: shown, enabled, taking the focus by Tab.
QSet<QWidget*> tabStops(QWidget* window) {
    QSet<QWidget*> stops;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->isVisibleTo(window) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
            w->window() == window) {
            stops.insert(controlAt(w));
        }
    }
    return stops;
}

using TabOrderTest = testing_support::MainWindowFixture;

TEST_F(TabOrderTest, TabReachesEveryVisibleControlInOrder) {
    // Save As and Print act on the held picture.
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    heldImage.paste(picture);
    // Opens a dialog from its menu item.
    const auto dialog = [this](const char* action, const std::function<QWidget*()>& opened) {
        return [this, action, opened] {
            control<QAction>(action).trigger();
            return opened();
        };
    };
    struct Case {
        const char* window;
        std::function<QWidget*()> open;
        std::vector<const char*> order; // from where the focus starts
    };
    const Case cases[] = {
        // The capture controls, where the focus starts, then the toolbar (its picture buttons).
        {"main window",
         [this] { return &mainWindow(); },
         {"captureSectionButton", "captureWholeButton", "delayList", "toolbarButton0",
          "toolbarButton1", "toolbarButton2", "toolbarButton3"}},
        // Down the name, its files and the type; down the folders and drives; then the column
        // of buttons and the 16-colour box beside them.
        {"Save As",
         dialog("saveAction", [this] { return mainWindow().saveAsDialog(); }),
         {"fileNameBox", "fileList", "fileTypeList", "folderList", "driveList", "okButton",
          "cancelButton", "sixteenColorsCheckBox"}},
        // The offset options left to right, scaling and copies, then the buttons top down.
        {"Print",
         dialog("printAction", [this] { return mainWindow().printDialog(); }),
         {"centredCheckBox", "leftOffsetBox", "topOffsetBox", "scalingList", "copiesList",
          "okButton", "printerSetupButton", "cancelButton"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        QWidget* window = c.open();
        ASSERT_NE(window, nullptr);
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        // Every control that Tab may stop at is in the order, and nothing else.
        std::vector<std::string> expected(c.order.begin(), c.order.end());
        std::vector<std::string> stops;
        for (QWidget* w : tabStops(window)) {
            stops.push_back(w->objectName().toStdString());
        }
        std::sort(expected.begin(), expected.end());
        std::sort(stops.begin(), stops.end());
        EXPECT_EQ(stops, expected);

        // Round once from where the focus starts, and back to there.
        for (std::size_t i = 0; i <= c.order.size(); ++i) {
            if (i > 0) {
                ASSERT_NE(QApplication::focusWidget(), nullptr);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            }
            const char* wanted = c.order[i % c.order.size()];
            QWidget* at = controlAt(QApplication::focusWidget());
            ASSERT_NE(at, nullptr) << "after " << i << " Tab";
            EXPECT_EQ(at->objectName().toStdString(), wanted) << "after " << i << " Tab";
        }
        if (window != &mainWindow()) {
            window->close();
        }
    }
}

} // namespace
