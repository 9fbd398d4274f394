/*
 * Builds the control panel window and answers its window-system events. The constructor makes the
 * menu actions first, then the controls that share them, then the capturer and the help commands;
 * load() afterwards sizes the window and fills the delay list and the status line. A capture
 * button, its menu item and its key all end in armCapture, and the capturer's signals then take
 * the window off the screen and bring it back. An application-wide event filter sees key presses
 * before the focused control does. The first paint queues the capture's preparation, and
 * changeEvent uses minimisedByF12_ to tell F12's minimising from the user's.
 */
#include "app/main_window.h"

#include "app/app_icon.h"
#include "app/app_settings.h"
#include "app/startup.h"
#include "app/toolbar.h"
#include "capture/clipboard_viewer.h"
#include "help/help_commands.h"
#include "host/platform.h"
#include "host/runtime/log.h"
#include "host/ui/colors.h"
#include "host/ui/form_geometry.h"
#include "host/ui/screen_reader.h"
#include "host/ui/twips.h"
#include "output/print_dialog.h"
#include "output/save_as_dialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>

namespace {

// Must hold both capture buttons: the second one ends at 2340 + 2235 = 4575 twips, which leaves
// 105 for the window's side frames.
constexpr int kStartWidth = 4680;  // twips
constexpr int kStartHeight = 2760; // twips

} // namespace

// The settings, the platform and the held image are kept as references, so they must outlive the
// window. Widgets and actions made here have the window as their parent or ancestor and go with
// it.
MainWindow::MainWindow(const AppSettings& settings, host::Platform& platform,
                       host::HeldImage& heldImage)
    : QMainWindow(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                               Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint)
    , settings_(settings)
    , platform_(platform)
    , heldImage_(heldImage) {
    setObjectName(QStringLiteral("mainWindow"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowIcon(QIcon(QPixmap::fromImage(skrimoIconImage())));
    host::setColor(this, QPalette::Window, host::kLightGrey);
    setAutoFillBackground(true);
    // Made before the capturer, which is handed a reference to it, and before armCapture can be
    // reached, which moves the window through it.
    form_ = new host::FormGeometry(this, platform_.screen(), host::FormGeometry::Sizing::Fixed);
    qCDebug(lcTrace, "start: main window made");
    // Must come before buildControls: the toolbar is given saveAction_, viewClipboardAction_ and
    // printAction_, which would still be null the other way round.
    buildMenus();
    qCDebug(lcTrace, "start: menus built");
    buildControls();
    qCDebug(lcTrace, "start: controls built");

    capturer_ = new capture::Capturer(settings_.capture, platform_, heldImage_, *form_, this);
    // Emitted on this thread, the signal runs leaveScreenForFreeze to its end before the capturer
    // goes on, so the window has been hidden by then. A queued connection would lose that order.
    connect(capturer_, &capture::Capturer::leavingScreen, this, &MainWindow::leaveScreenForFreeze);
    connect(capturer_, &capture::Capturer::captured, this, &MainWindow::returnAfterCapture);
    connect(capturer_, &capture::Capturer::cancelled, this, &MainWindow::returnAfterCancel);
    connect(capturer_, &capture::Capturer::failed, this, &MainWindow::returnAfterFailure);

    qCDebug(lcTrace, "start: capturer made");
    // Needs the window's help actions, so it follows buildMenus. The viewer later borrows this
    // object's help key as well.
    helpCommands_ = new help::HelpCommands(*this, settings_.appTitle, settings_.appDate, platform_);
    connect(onlineHelpAction_, &QAction::triggered, helpCommands_, &help::HelpCommands::openHelp);
    connect(techInfoAction_, &QAction::triggered, helpCommands_, &help::HelpCommands::showTechInfo);
    connect(supportAction_, &QAction::triggered, helpCommands_, &help::HelpCommands::showSupport);
    // Key preview: the window sees every key before the control that has the focus.
    qApp->installEventFilter(this);
}

MainWindow::~MainWindow() {
    // Removed first, so that deleting the viewer and then the child widgets sends no more events
    // through this window's eventFilter.
    qApp->removeEventFilter(this);
    // The QPointer reads null once the viewer has been destroyed, and deleting null does nothing.
    delete clipboardViewer_; // a top-level window: no parent takes it along
}

void MainWindow::buildControls() {
    const host::Screen& screen = platform_.screen();
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("clientArea"));
    setCentralWidget(client);

    const QFont boldFont = host::uiFont(8.25, true);
    // The three arrays run in step with captureButtons_: index 0 is the section, index 1 the whole
    // screen. A change of order has to be made in all of them, or a button arms the other capture.
    const std::array<QString, 2> captions{QStringLiteral("Capture Screen &Section"),
                                          QStringLiteral("Capture &Whole Screen")};
    const std::array<const char*, 2> names{"captureSectionButton", "captureWholeButton"};
    const std::array<capture::CaptureKind, 2> kinds{capture::CaptureKind::Section,
                                                    capture::CaptureKind::WholeScreen};
    for (std::size_t i = 0; i < captureButtons_.size(); ++i) {
        captureButtons_[i] = new QPushButton(captions[i], client);
        captureButtons_[i]->setObjectName(QString::fromLatin1(names[i]));
        captureButtons_[i]->setFont(boldFont);
        // The first button covers 60 to 2295 twips and the second 2340 to 4575, so 45 twips stay
        // free between them.
        host::placeTwips(captureButtons_[i], i == 0 ? 60 : 2340, 630, 2235, 405, screen);
        // The kind is copied into the lambda, because the arrays and the loop index are gone when
        // the click comes.
        connect(captureButtons_[i], &QPushButton::clicked, this,
                [this, kind = kinds[i]] { armCapture(kind); });
    }

    delayLabel_ = new QLabel(QStringLiteral("Delayed Action:"), client);
    delayLabel_->setObjectName(QStringLiteral("delayLabel"));
    delayLabel_->setFont(boldFont);
    delayLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    host::placeTwips(delayLabel_, 600, 1170, 1695, 255, screen);

    delayList_ = new QComboBox(client);
    delayList_->setObjectName(QStringLiteral("delayList"));
    delayLabel_->setBuddy(delayList_); // a screen reader's name for the combo
    delayList_->setEditable(false);
    delayList_->setFont(boldFont);
    host::placeTwips(delayList_, 2340, 1140, 2235, 315, screen);

    statusLabel_ = new QLabel(client);
    statusLabel_->setObjectName(QStringLiteral("statusLabel"));
    host::makeStatusLine(statusLabel_);
    statusLabel_->setWordWrap(true);
    statusLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    host::setColor(statusLabel_, QPalette::WindowText, Qt::black);
    host::placeTwips(statusLabel_, 60, 1500, 4515, 1095, screen);

    // Made last, so that Tab goes through the capture controls first, where the focus starts,
    // then the toolbar (Qt 6.4's setTabOrder does not move a widget to after a combo box).
    toolbar_ = new Toolbar(*client, {saveAction_, viewClipboardAction_, printAction_}, platform_);
    // Cleared at both ends of a toolbar command: an earlier capture's text goes when it starts,
    // and whatever was written meanwhile goes when it finishes.
    connect(toolbar_, &Toolbar::commandStarting, this, [this] { setStatusText(QString()); });
    connect(toolbar_, &Toolbar::commandFinished, this, [this] { setStatusText(QString()); });
}

QAction* MainWindow::addMenuItem(QMenu* menu, const char* name, const QString& caption,
                                 const QKeySequence& shortcut) {
    // Owned by the window and not by the menu, so an action without a menu lives as long as the
    // others, and the viewer can carry the same actions. With a null menu the caller must add the
    // action to a widget itself, or its shortcut never fires.
    auto* action = new QAction(caption, this);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(shortcut);
    if (menu != nullptr) {
        menu->addAction(action);
    }
    return action;
}

void MainWindow::buildMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    // Kept because Alt+F in the viewer opens this menu through openFileMenu.
    fileMenu_ = file;
    file->setObjectName(QStringLiteral("fileMenu"));
    saveAction_ = addMenuItem(file, "saveAction", QStringLiteral("&Save As"),
                              QKeySequence(Qt::CTRL | Qt::Key_S));
    printAction_ = addMenuItem(file, "printAction", QStringLiteral("&Print"),
                               QKeySequence(Qt::CTRL | Qt::Key_P));
    file->addSeparator()->setObjectName(QStringLiteral("fileMenuSeparator"));
    exitAction_ = addMenuItem(file, "exitAction", QStringLiteral("&Exit"));

    QMenu* capture = menuBar()->addMenu(QStringLiteral("&Capture"));
    capture->setObjectName(QStringLiteral("captureMenu"));
    captureSectionAction_ =
        addMenuItem(capture, "captureSectionAction", QStringLiteral("&Capture Screen Section"),
                    QKeySequence(Qt::Key_F8));
    captureWholeAction_ =
        addMenuItem(capture, "captureWholeAction", QStringLiteral("Capture &Whole Screen"),
                    QKeySequence(Qt::Key_F9));
    // Not listed in the menu; its shortcut works because the window itself holds it.
    hideShowAction_ =
        addMenuItem(nullptr, "hideShowAction", QStringLiteral("&Hide/Show Skrimo window"),
                    QKeySequence(Qt::Key_F12));
    addAction(hideShowAction_);

    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    view->setObjectName(QStringLiteral("viewMenu"));
    viewClipboardAction_ =
        addMenuItem(view, "viewClipboardAction", QStringLiteral("&View Clipboard"));

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("helpMenu"));
    onlineHelpAction_ = addMenuItem(help, "onlineHelpAction", QStringLiteral("Online &Help"));
    techInfoAction_ = addMenuItem(help, "techInfoAction", QStringLiteral("&TechInfo"));
    supportAction_ = addMenuItem(help, "supportAction", QStringLiteral("&Technical &Support"));

    connect(saveAction_, &QAction::triggered, this, &MainWindow::openSaveAs);
    connect(printAction_, &QAction::triggered, this, &MainWindow::openPrint);
    connect(exitAction_, &QAction::triggered, this, [] { QCoreApplication::quit(); });
    connect(hideShowAction_, &QAction::triggered, this, &MainWindow::toggleParked);
    connect(viewClipboardAction_, &QAction::triggered, this, &MainWindow::showClipboardViewer);
    // No delay text is passed, so armCapture reads the delay list's current entry at the moment of
    // the command, not now.
    connect(captureSectionAction_, &QAction::triggered, this,
            [this] { armCapture(capture::CaptureKind::Section); });
    connect(captureWholeAction_, &QAction::triggered, this,
            [this] { armCapture(capture::CaptureKind::WholeScreen); });
}

// Expects the constructor to have finished. A second call would append the delay entries again,
// since addItems does not clear the list.
void MainWindow::load() {
    form_->setLeft(0);
    form_->setTop(0);
    form_->setHeight(kStartHeight);
    form_->setWidth(kStartWidth);
    QCoreApplication::processEvents();

    delayList_->addItems(startup::delayItems());
    // The first entry stays the delay of every capture armed without a delay text until the user
    // picks another.
    delayList_->setCurrentIndex(0);
    // Staying on top is the window's WindowStaysOnTopHint; it already stands at 0, 0.

    setStatusText(startup::startupAdvice());
    toolbar_->layOut();

    QCoreApplication::processEvents();
    setWindowTitle(settings_.appTitle);
}

QString MainWindow::statusText() const {
    return statusLabel_->text();
}

void MainWindow::setStatusText(const QString& text) {
    host::announce(statusLabel_, text);
}

void MainWindow::announceStatus(const QString& spoken) {
    host::announce(statusLabel_, statusLabel_->text(), spoken);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    // Ends the run explicitly: the viewer is a top-level window of its own, and while it is open
    // Qt would not count this as the last window closed.
    QCoreApplication::quit();
}

// Installed on the application, so events of all its objects pass here. The window() test lets
// keys typed in the viewer, a dialog or an open menu through, as each of those is its own window.
// The isWidgetType test must precede the cast, because key events also go to QWindow objects. A
// key that a control ignores comes by again for its parent widget, so previewKey may run more than
// once for one press.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this) {
        return previewKey(static_cast<QKeyEvent*>(event)->key());
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::paintEvent(QPaintEvent* event) {
    QMainWindow::paintEvent(event);
    if (!capturePrepareQueued_) {
        // The capture's buffers are made once the window is on the screen: the user sees it
        // sooner, and the first capture is still as quick as later ones.
        capturePrepareQueued_ = true;
        qCDebug(lcTrace, "start: main window painted");
        // A zero timer fires only when control is back in the event loop, so the preparation does
        // not hold up this paint.
        QTimer::singleShot(0, this, &MainWindow::prepareCapture);
    }
}

// Reached from the timer after the first paint and from armCapture, whichever comes first. The
// flag is set before the call, so a second entry while prepare() runs does nothing.
void MainWindow::prepareCapture() {
    if (!capturePrepared_) {
        capturePrepared_ = true;
        capturer_->prepare();
    }
}

void MainWindow::changeEvent(QEvent* event) {
    // Where the program places its windows (X11), the window manager reports a restore
    // itself, and F12 minimised the window with its keys held: an activation then is the
    // focus coming back from the closed advice a moment late.
    const bool awayByF12 = minimisedByF12_ && platform_.windowSystem().canPlaceWindows();
    // Where the compositor places the windows, awayByF12 is false even after F12, so becoming
    // active is what restores the window there. Only the minimised bit is cleared; other state
    // bits stay.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() &&
        (windowState() & Qt::WindowMinimized) && !awayByF12) {
        setWindowState(windowState() & ~Qt::WindowMinimized);
    }
    // Only a change reported by the window system counts: showRestored clears the minimised state
    // itself, and reacting to that would toggle the window again. The old and new states are
    // compared so that only the step from minimised to not minimised gets through, and a window
    // hidden for a capture is left alone.
    if (event->type() == QEvent::WindowStateChange && event->spontaneous() && awayByF12 &&
        isVisible() &&
        (static_cast<QWindowStateChangeEvent*>(event)->oldState() & Qt::WindowMinimized) &&
        !(windowState() & Qt::WindowMinimized)) {
        // Restored by the user (from the taskbar): the same way back as F12's.
        toggleParked();
    }
    QMainWindow::changeEvent(event);
}
