// The frozen screen on a real X server, driven in this process: the moment the program notes
// that the window system has put it on the screen (its trace line), before Qt has shown the
// window, and again once the freeze has shown it, before the program has handled a single
// event more, another program reading the screen sees the whole of it, the instructions over
// the frozen picture, exactly as they stand once every paint is done. The X server is a private
// Xvfb with a window manager; ctest runs the test at scale factors 1 and 2.
#include "app/main_window.h"
#include "app/session.h"
#include "capture/capturer.h"
#include "capture/frozen_screen_window.h"
#include "host/ui/colors.h"
#include "tests/e2e/support/x_session.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QTimer>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// The screen's pixels in an area, 32 bits each, read on a connection of its own.
std::vector<std::uint32_t> screenPixels(const QRect& area) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_get_image_reply_t* image = xcb_get_image_reply(
        c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, std::int16_t(area.x()),
                      std::int16_t(area.y()), std::uint16_t(area.width()),
                      std::uint16_t(area.height()), ~0u),
        nullptr);
    std::vector<std::uint32_t> pixels;
    if (image != nullptr) {
        const auto* data = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(image));
        pixels.assign(data, data + xcb_get_image_data_length(image) / 4);
        std::free(image);
    }
    xcb_disconnect(c);
    return pixels;
}

// The screen where the instructions stand, read as the program notes that the window system
// has put the frozen screen on the screen.
QRect watchedArea;
std::vector<std::uint32_t> seenAtTheNote;

void readAtTheNote(QtMsgType /*type*/, const QMessageLogContext& /*context*/, const QString& text) {
    if (text.startsWith(QLatin1String("frozen screen on the screen"))) {
        seenAtTheNote = screenPixels(watchedArea);
    }
}

void idle(int ms) {
    QElapsedTimer wait;
    wait.start();
    while (wait.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

TEST(FrozenScreenFirstFrame, TheInstructionsShowWithThePicture) {
    Session session;
    MainWindow& mainWindow = session.mainWindow();
    idle(200);
    capture::Capturer& capturer = mainWindow.capturer();
    // The first freeze of the process, and one after it.
    for (int freeze = 1; freeze <= 2; ++freeze) {
        mainWindow.armCapture(capture::CaptureKind::Section);
        capturer.findChild<QTimer*>(QStringLiteral("captureDelayTimer"))->stop();
        idle(300);
        capture::FrozenScreenWindow& frozen = capturer.frozenScreen();
        const auto* label = frozen.findChild<QLabel*>(QStringLiteral("instructionsLabel"));
        // The window stands at the desktop's corner, the root window's.
        const double ratio = label->devicePixelRatioF();
        const QRect area(QPoint(qRound(label->x() * ratio), qRound(label->y() * ratio)),
                         QSize(qRound(label->width() * ratio), qRound(label->height() * ratio)));

        watchedArea = area;
        seenAtTheNote.clear();
        capturer.triggerNow();
        const std::vector<std::uint32_t> firstFrame = screenPixels(area);
        idle(300);
        const std::vector<std::uint32_t> settled = screenPixels(area);

        ASSERT_EQ(settled.size(), std::size_t(area.width()) * std::size_t(area.height()));
        // Settled, the area holds the instructions: their yellow box, the text in it.
        const std::uint32_t yellow = host::kLightYellow.rgb() & 0xffffff;
        const auto yellowPixels = std::count_if(settled.begin(), settled.end(),
                                                [&](auto p) { return (p & 0xffffff) == yellow; });
        EXPECT_GT(yellowPixels, std::ptrdiff_t(settled.size() / 2)) << "freeze " << freeze;
        EXPECT_LT(yellowPixels, std::ptrdiff_t(settled.size())) << "freeze " << freeze;
        EXPECT_TRUE(seenAtTheNote == settled)
            << "freeze " << freeze << ": the screen at the note differs from the settled one";
        EXPECT_TRUE(firstFrame == settled)
            << "freeze " << freeze << ": the first frame differs from the settled one";

        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(&frozen, &escape);
        idle(100);
        ASSERT_TRUE(frozen.isParked());
    }
}

} // namespace

int main(int argc, char* argv[]) {
    testing::InitGoogleTest(&argc, argv);
    e2e::XSession desktop;
    qputenv("DISPLAY", QByteArray::fromStdString(desktop.display()));
    if (!Session::prepareProcess()) {
        return 1;
    }
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("skrimo.trace.debug=true"));
    qInstallMessageHandler(readAtTheNote);
    return RUN_ALL_TESTS();
}
