// The capture routine: freezes the screen into the frozen-screen window and, for the whole
// screen, delivers the capture at once. Every step is guarded on its own: a failing step is
// skipped and the next one runs.
#include "app/app_state.h"
#include "app/mainform.h"
#include "capture/capture_math.h"
#include "capture/clipform.h"
#include "capture/pictureform.h"
#include "host/form_geometry.h"
#include "host/imaging/image_man.h"
#include "host/numbers.h"
#include "host/picture_box.h"
#include "host/platform.h"

#include <QApplication>
#include <QLabel>

#include <exception>

namespace {

constexpr std::int16_t kWholeScreen = 2;

// The main window's drawing surface lies this far from its outer corner, in pixels: the frame
// that the default calibration values describe.
const QPoint kSurfaceOrigin(1, 39);

template <typename Step> void guarded(Step&& step) {
    try {
        step();
    } catch (const std::exception&) {
        // skipped; the routine goes on
    }
}

} // namespace

void Mainform::StartCapture(std::int16_t kind) {
    const host::Screen& screen = platform_.screen();
    const int screenWidth = host::toInt32(screen.widthTwips());

    guarded([&] {
        // Out of sight while the screen is frozen, so no strip of it lands in the capture.
        clipform().form().setLeft(screenWidth);
        clipform().hide();
    });
    state_.SelRect = {};
    state_.SelHeight = 0;
    state_.SelWidth = 0;
    setStatusText(QString());

    state_.CaptureMode = 0;
    form_->setLeft(screenWidth + 300);
    QCoreApplication::processEvents();
    hide();
    QCoreApplication::processEvents();
    Picture1->clear();
    guarded([&] { ImageMan1->setImageFile(QString()); });
    QCoreApplication::processEvents();
    // The window manager takes frames away on its own time: the screen is read only once
    // every window of ours is gone from it.
    platform_.windowSystem().waitUntilHidden(this);
    if (hasClipform()) {
        platform_.windowSystem().waitUntilHidden(&clipform());
    }
    otherWindows_.hide({this, &clipform(), &pictureform()}, platform_.windowSystem());

    Pictureform& frozen = pictureform();
    guarded([&] {
        const QPoint source = capture::freezeSourcePoint(form_->left(), form_->top(), state_.TppX,
                                                         state_.TppY, state_.CalibX, state_.CalibY);
        const QPoint surface = form_->positionPixels() + kSurfaceOrigin;
        // The whole screen is frozen, whatever its size.
        platform_.screen().grab(QRect(surface + source, platform_.screen().sizePixels()),
                                frozen.frozenImage());
    });
    frozen.showFrozen();

    if (kind == kWholeScreen) {
        QCoreApplication::processEvents();
        guarded([&] { platform_.clipboard().clear(); });
        guarded([&] {
            Picture1->setWidth(screen.widthTwips());
            Picture1->setHeight(screen.heightTwips());
            ImageMan1->setWidth(screen.widthTwips());
            ImageMan1->setHeight(screen.heightTwips());
        });
        QCoreApplication::processEvents();
        guarded([&] {
            // The screen exactly, from its pixel 0, 0, at its full size.
            Picture1->copyFrom(frozen.frozenImage(), QRect(QPoint(0, 0), screen.sizePixels()));
        });
        guarded([&] { platform_.clipboard().setImage(Picture1->image()); });
        guarded([&] {
            ImageMan1->PasteClipboard();
            ImageMan1->Refresh();
        });
        frozen.park();
        returnAfterCapture();
    }

    state_.CaptureMode = 0;
    unsetCursor();
}

void Mainform::returnAfterCapture() {
    form_->setLeft(15);
    form_->setTop(15);
    show();
    otherWindows_.restore();
    setStatusText(QStringLiteral("Done! \r\nChoose File menu to save the image."));
    QCoreApplication::processEvents();
    placeViewer();
    raise();
    clipform().activateWindow();
    clipform().Activate();
}

void Mainform::returnAfterCancel() {
    form_->setLeft(2000);
    form_->setTop(2000);
    show();
    otherWindows_.restore();
}
