// The Print window as the platform's font draws it: every caption fits its control, and the
// offset boxes are fields.
#include "host/imaging/held_image.h"
#include "output/print_dialog.h"
#include "tests/support/null_platform.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <array>

namespace {

// The caption as drawn: without the mnemonic's "&".
QString drawnText(QString caption) {
    // Works on the function's own copy, so the widget keeps its mnemonic: "O&K" is measured as
    // "OK".
    return caption.remove(QLatin1Char('&'));
}

class PrintWindowLooks : public testing::Test {
protected:
    void SetUp() override {
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    }

    // Members are built in order, and the dialog takes platform and held in its constructor, so
    // both must stand above it; it is also destroyed before them.
    testing_support::NullPlatform platform;
    host::HeldImage held;
    output::PrintDialog dialog{platform, held, nullptr};
};

TEST_F(PrintWindowLooks, EveryCaptionFitsItsControlAndEveryControlItsFrame) {
    QStringList seen;
    for (QWidget* control : dialog.findChildren<QWidget*>()) {
        QString text;
        int room = 0;
        if (auto* label = qobject_cast<QLabel*>(control)) {
            text = label->text();
            room = label->contentsRect().width();
        } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            text = button->text();
            // A button's caption needs the style's margins around it as well.
            room = button->width() - (button->sizeHint().width() -
                                      button->fontMetrics().horizontalAdvance(drawnText(text)));
        } else if (auto* group = qobject_cast<QGroupBox*>(control)) {
            text = group->title();
            room = group->width();
        }
        // Widgets of other kinds leave text empty and drop out here, as do controls hidden within
        // the dialog.
        if (text.isEmpty() || !control->isVisibleTo(&dialog)) {
            continue;
        }
        seen.append(drawnText(text));
        SCOPED_TRACE(control->objectName().toStdString() + ": " + text.toStdString());
        EXPECT_LE(control->fontMetrics().horizontalAdvance(drawnText(text)), room);
        EXPECT_TRUE(control->parentWidget()->rect().contains(control->geometry()))
            << "it sticks out of its frame";
    }
    // Sorting makes the result independent of the order of the children. Comparing the whole list
    // also catches a caption that the loop skipped, which would otherwise pass unnoticed.
    seen.sort();
    EXPECT_EQ(seen, QStringList({"Cancel", "Centered", "Copies", "Left (inches)", "OK",
                                 "Offset Options", "Printer Setup", "Scaling", "Top (inches)"}));
}

TEST_F(PrintWindowLooks, OffsetBoxesAreSunkenFieldsThatShowTheirFocus) {
    auto* box = dialog.findChild<QLineEdit*>(QStringLiteral("leftOffsetBox"));
    ASSERT_NE(box, nullptr);
    // Each call draws the box anew and samples the top left corner, the bottom right corner, then
    // points two pixels inside the left and top edges.
    const auto edges = [box] {
        const QImage drawn = box->grab().toImage();
        const int r = drawn.width() - 1, b = drawn.height() - 1;
        return std::array<QColor, 4>{drawn.pixelColor(0, 0), drawn.pixelColor(r, b),
                                     drawn.pixelColor(2, b / 2), drawn.pixelColor(r / 2, 2)};
    };
    const auto unfocused = edges();
    // Dark above and left, light below and right, inside the window's own grey.
    EXPECT_LT(unfocused[0].lightness(), 140);
    EXPECT_GT(unfocused[1].lightness(), 230);
    EXPECT_EQ(box->palette().color(QPalette::Base), QColor(192, 192, 192));

    // The unfocused pixels must be taken before this. A widget has the keyboard focus only in an
    // active window, hence the wait before the second drawing.
    dialog.activateWindow();
    box->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    const auto focused = edges();
    EXPECT_NE(focused[2], unfocused[2]) << "no visible focus";
    EXPECT_NE(focused[3], unfocused[3]) << "no visible focus";
}

} // namespace
