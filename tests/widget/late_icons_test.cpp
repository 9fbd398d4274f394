#include "host/ui/late_icons.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QStyle>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

QImage pictureOf(const QIcon& icon, int size) {
    return icon.pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32);
}

// The application's style as the test found it, restored afterwards: the late icons' style
// stays for the rest of a run.
class LateIconsTest : public testing::Test {
protected:
    void TearDown() override { QApplication::setStyle(styleName_); }

private:
    QString styleName_ = QApplication::style()->name();
};

TEST_F(LateIconsTest, TheMenuBarsButtonForHiddenMenusShowsTheStylesOwnIcon) {
    const QStyle::StandardPixmap ownIcons[] = {QStyle::SP_ToolBarHorizontalExtensionButton,
                                               QStyle::SP_MessageBoxWarning,
                                               QStyle::SP_DialogOkButton};
    std::vector<QImage> before;
    for (QStyle::StandardPixmap which : ownIcons) {
        before.push_back(pictureOf(QApplication::style()->standardIcon(which), 16));
    }
    const QImage largerBefore = pictureOf(QApplication::style()->standardIcon(ownIcons[0]), 32);
    const QPalette palette = QApplication::palette();
    const QFont font = QApplication::font();

    host::readMenuBarIconLate();
    host::readMenuBarIconLate(); // once is enough; a second call changes nothing

    // Everything the style gives is as before.
    for (std::size_t i = 0; i < std::size(ownIcons); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pictureOf(QApplication::style()->standardIcon(ownIcons[i]), 16), before[i]);
    }
    EXPECT_EQ(QApplication::palette(), palette);
    EXPECT_EQ(QApplication::font(), font);

    // Menus wider than their window: the button for the hidden ones shows with the icon.
    QMainWindow window;
    for (const char* title : {"&File", "&Capture", "&View", "&Help", "&Settings", "&Window"}) {
        window.menuBar()->addMenu(QString::fromLatin1(title));
    }
    window.resize(80, 60);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* hidden = window.menuBar()->findChild<QToolButton*>();
    ASSERT_NE(hidden, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return hidden->isVisible(); }));
    EXPECT_FALSE(hidden->icon().isNull());
    EXPECT_EQ(pictureOf(hidden->icon(), 16), before[0]);
    EXPECT_EQ(pictureOf(hidden->icon(), 32), largerBefore);
}

} // namespace
