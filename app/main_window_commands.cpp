// The main window's commands: Save As, Print, F12, the viewer, and the capture from arming to
// its outcome.
#include "app/app_settings.h"
#include "app/hide_show.h"
#include "app/main_window.h"
#include "capture/capture_math.h"
#include "capture/clipboard_viewer.h"
#include "capture/frozen_screen_window.h"
#include "help/help_commands.h"
#include "host/platform.h"
#include "host/runtime/guarded.h"
#include "host/runtime/log.h"
#include "host/runtime/numbers.h"
#include "host/ui/colors.h"
#include "host/ui/form_geometry.h"
#include "output/print_dialog.h"
#include "output/save_as_dialog.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QMenuBar>
#include <QTimer>

#include <algorithm>

namespace {

QString hideShowAdvice() {
    return QStringLiteral("Press OK, then \r\n") +
           QStringLiteral("press F8 to capture a screen section; \r\n") +
           QStringLiteral("press F9 to capture the whole screen;  \r\n") +
           QStringLiteral("press F12 to return to the Skrimo window.");
}

// F12 where the compositor places the windows and none may leave the screen.
QString minimiseAdvice() {
    return QStringLiteral("This desktop (Wayland) does not let Skrimo move its window off the ") +
           QStringLiteral("screen, so F12 minimises it instead.\r\n") + hideShowAdvice() +
           QStringLiteral("\r\nThese keys work while a Skrimo window has the keyboard; a ") +
           QStringLiteral("capture brings the window back too.");
}

// While the desktop asks its user whether programs may take screenshots.
QString screenQuestionLine() {
    return QStringLiteral("Your desktop asks whether programs may take screenshots: answer it, ") +
           QStringLiteral("and the capture goes on.");
}

// How a user who said no lets screenshots be taken after all.
QString screenRefusedAdvice() {
    return QStringLiteral("To allow screenshots later, run this in a terminal, then capture ") +
           QStringLiteral("again:\r\n") +
           QStringLiteral("gdbus call --session --dest org.freedesktop.impl.portal.") +
           QStringLiteral("PermissionStore --object-path /org/freedesktop/impl/portal/") +
           QStringLiteral("PermissionStore --method org.freedesktop.impl.portal.") +
           QStringLiteral("PermissionStore.SetPermission screenshot true screenshot \"\" ") +
           QStringLiteral("\"['yes']\"");
}

void bringForward(QWidget* window) {
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

void MainWindow::openSaveAs() {
    if (saveAsDialog_ == nullptr) {
        saveAsDialog_ = new output::SaveAsDialog(platform_, heldImage_, settings_.appFolder, this);
        connect(saveAsDialog_, &output::SaveAsDialog::saved, this, [this](const QString& path) {
            setWindowTitle(QStringLiteral("Saved to ") + path);
            setStatusText(QString());
            announceStatus(QStringLiteral("Saved to ") + path);
        });
    }
    bringForward(saveAsDialog_);
}

void MainWindow::openPrint() {
    if (printDialog_.isNull() || printDialog_->isHidden()) { // gone, or closing
        printDialog_ = new output::PrintDialog(platform_, heldImage_, this);
    }
    bringForward(printDialog_);
    setStatusText(QString());
}

void MainWindow::toggleParked() {
    if (!platform_.windowSystem().canPlaceWindows()) {
        toggleMinimised();
        return;
    }
    const HideShowStep step =
        hideShowStep(form_->left(), form_->width(), platform_.screen().desktopLeftTwips());
    form_->setLeft(step.newLeft);
    if (!step.showMessage) {
        returnFromF12();
        return;
    }
    platform_.messages().show(this, hideShowAdvice(), host::MessageIcon::Exclamation);
    // A window manager keeps a strip of a window that its program moves off the screen. The
    // window leaves the screen for real, minimised, where its keys can still reach it from
    // whichever window has the focus; else it stays the active window, keys and all.
    if (platform_.windowSystem().holdKeysWhileAway(
            {captureSectionAction_, captureWholeAction_, hideShowAction_})) {
        minimisedByF12_ = true;
        showMinimized();
    }
}

void MainWindow::toggleMinimised() {
    if (minimisedByF12_) {
        returnFromF12();
        return;
    }
    platform_.messages().show(this, minimiseAdvice(), host::MessageIcon::Exclamation);
    minimisedByF12_ = true;
    platform_.windowSystem().minimise(this);
}

void MainWindow::showRestored() {
    if (minimisedByF12_) {
        minimisedByF12_ = false;
        platform_.windowSystem().releaseHeldKeys();
        setWindowState(windowState() & ~Qt::WindowMinimized);
    }
    show();
}

void MainWindow::returnFromF12() {
    showRestored();
    raise();
    activateWindow();
}

capture::ClipboardViewer& MainWindow::viewer() {
    if (clipboardViewer_.isNull()) {
        clipboardViewer_ = new capture::ClipboardViewer(platform_);
        // The viewer has the focus after a capture: the main window's keys work there too.
        clipboardViewer_->addActions({captureSectionAction_, captureWholeAction_, hideShowAction_,
                                      saveAction_, printAction_, helpCommands_->helpKey()});
        auto* fileMenuKey = new QAction(clipboardViewer_);
        fileMenuKey->setObjectName(QStringLiteral("fileMenuKey"));
        fileMenuKey->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F));
        connect(fileMenuKey, &QAction::triggered, this, &MainWindow::openFileMenu);
        clipboardViewer_->addAction(fileMenuKey);
    }
    return *clipboardViewer_;
}

void MainWindow::openFileMenu() {
    // The menu bar opens its menu whichever window is the active one, and the open menu takes
    // the keys (on Wayland through the key press that asked for it). Nothing waits for the
    // window manager to make this window active: a busy one may not, and the focus goes back
    // to the viewer when the menu closes.
    showRestored();
    menuBar()->setActiveAction(fileMenu_->menuAction());
    fileMenu_->setActiveAction(saveAction_); // as Alt+F in this window does
}

void MainWindow::placeViewer() {
    capture::ClipboardViewer& shown = viewer();
    const host::Screen& screen = platform_.screen();
    capture::ViewerPlace place =
        capture::viewerPlacement(screen.widthTwips(), form_->left(), form_->width());
    if (screen.desktopRightTwips() > host::toInt32(screen.widthTwips())) {
        // A monitor stands right of the primary one: the viewer ends at the primary's edge
        // instead of reaching onto it.
        place.width = std::min(place.width, host::toInt32(screen.widthTwips()) - place.left);
    }
    shown.form().setWidth(place.width);
    shown.form().setHeight(place.height);
    shown.form().setTop(place.top);
    shown.form().setLeft(place.left);
    shown.show();
    shown.raise();
}

void MainWindow::showClipboardViewer() {
    placeViewer();
    viewer().activateWindow();
    setStatusText(QString());
}

bool MainWindow::screenMayBeRead(capture::CaptureKind kind, const QString& delayText) {
    host::Screen& screen = platform_.screen();
    switch (screen.permission()) {
    case host::Screen::Permission::Given:
        return true;
    case host::Screen::Permission::Refused:
        showScreenRefused(QStringLiteral("the desktop does not allow screenshots."));
        return false;
    case host::Screen::Permission::Unasked:
        break;
    }
    if (askingScreenPermission_) {
        return false; // the question is on the screen already
    }
    askingScreenPermission_ = true;
    setStatusText(screenQuestionLine());
    screen.askPermission([this, kind, delayText](const QString& failure) {
        askingScreenPermission_ = false;
        setStatusText(QString());
        if (failure.isEmpty()) {
            armCapture(kind, delayText);
        } else {
            showScreenRefused(failure);
        }
    });
    return false;
}

void MainWindow::showScreenRefused(const QString& reason) {
    platform_.messages().show(this,
                              QStringLiteral("The screen could not be read: ") + reason +
                                  QStringLiteral("\r\n") + screenRefusedAdvice(),
                              host::MessageIcon::Exclamation);
}

void MainWindow::armCapture(capture::CaptureKind kind, const QString& delayText) {
    if (!screenMayBeRead(kind, delayText)) {
        return;
    }
    // A capture armed before the window was ever painted: its buffers are made now, before the
    // delay starts, so that neither the freeze nor the window manager's time to take this
    // window away is spent on them.
    prepareCapture();
    // Keys held while F12 keeps the window away go back now: the frozen screen takes its own,
    // and the capture's end brings the window back.
    platform_.windowSystem().releaseHeldKeys();
    capturer_->arm(kind, delayText.isEmpty() ? delayList_->currentText() : delayText);

    QFont font = statusLabel_->font();
    font.setBold(true);
    font.setPointSizeF(9.6);
    statusLabel_->setFont(font);
    host::setColor(statusLabel_, QPalette::WindowText, host::kDarkRed);

    form_->setLeft(platform_.screen().desktopLeftTwips() - form_->width() - 360);
    hide();
    // The window manager takes the frame away meanwhile: found gone during the delay, the
    // window is not asked after again when the screen freezes.
    QTimer::singleShot(0, this, [this] {
        if (isHidden() && capturer_->isArmed()) {
            platform_.windowSystem().waitUntilHidden(this);
        }
    });
}

bool MainWindow::captureUnderway() {
    return capturer_ != nullptr && (capturer_->isArmed() || capturer_->frozenScreen().isVisible());
}

bool MainWindow::previewKey(int qtKey) {
    if (qtKey == Qt::Key_Space) {
        platform_.messages().show(this, QStringLiteral("Please use another key."),
                                  host::MessageIcon::Question, QStringLiteral("Capture"));
        // Taken here: a focused button would otherwise be left pressed, or clicked after the
        // message.
        return true;
    }
    if (capturer_->isArmed()) {
        capturer_->restartDelay();
    }
    return false;
}

void MainWindow::leaveScreenForFreeze() {
    // Beyond every monitor, not only the primary one.
    const int desktopRight = platform_.screen().desktopRightTwips();
    viewerLeftBeforeFreeze_.reset();
    if (!clipboardViewer_.isNull()) {
        if (clipboardViewer_->isVisible()) {
            viewerLeftBeforeFreeze_ = clipboardViewer_->form().left();
        }
        // Out of sight while the screen is frozen, so no strip of it lands in the capture.
        host::guarded("parking the viewer", [&] {
            clipboardViewer_->form().setLeft(desktopRight);
            clipboardViewer_->hide();
        });
    }
    setStatusText(QString());
    form_->setLeft(desktopRight + 300);
    QCoreApplication::processEvents();
    hide();
    QCoreApplication::processEvents();
    // Hidden since the capture was armed, yet the window manager may not have taken the frame
    // away: the screen is read only once it is gone.
    platform_.windowSystem().waitUntilHidden(this);
}

void MainWindow::returnAfterCapture() {
    form_->setLeft(15);
    form_->setTop(15);
    showRestored();
    setStatusText(QStringLiteral("Done! \r\nChoose File menu to save the image."));
    QCoreApplication::processEvents();
    qCDebug(lcTrace, "main window back");
    placeViewer();
    raise();
    viewer().activateWindow();
    viewer().readClipboard();
    qCDebug(lcTrace, "viewer shown");
}

void MainWindow::returnAfterCancel() {
    form_->setLeft(2000);
    form_->setTop(2000);
    showRestored();
    if (viewerLeftBeforeFreeze_ && !clipboardViewer_.isNull()) {
        // The viewer open before the freeze comes back where it stood.
        clipboardViewer_->form().setLeft(*viewerLeftBeforeFreeze_);
        clipboardViewer_->show();
    }
    viewerLeftBeforeFreeze_.reset();
}

void MainWindow::returnAfterFailure(const QString& reason) {
    // Back where a cancel leaves it, with the viewer it had; nothing was captured.
    returnAfterCancel();
    raise();
    activateWindow();
    platform_.messages().show(this, QStringLiteral("The screen could not be read: ") + reason,
                              host::MessageIcon::Exclamation);
}
