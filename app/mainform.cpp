/*
 * Builds the main window and brings it to its start-up state. The constructor makes the controls,
 * timers and actions, and load then fills the delay list, works out the program's paths and
 * prepares the frozen-screen window, so load must come after construction. Buttons and menu
 * entries for a capture meet in OKButton_Click, with 0 for a section and 1 for the whole screen. A
 * filter on the application hands key presses in this window to KeyDown first. The Save As and
 * Print windows are made on demand and share ImageMan1. Positions are given in twips and converted
 * through the platform's screen.
 */
#include "app/mainform.h"

#include "app/app_icon.h"
#include "app/app_state.h"
#include "app/file_locations.h"
#include "app/hide_show.h"
#include "app/startup.h"
#include "app/toolbar.h"
#include "capture/clipform.h"
#include "capture/pictureform.h"
#include "help/help_commands.h"
#include "host/colors.h"
#include "host/form_geometry.h"
#include "host/imaging/image_man.h"
#include "host/numbers.h"
#include "host/picture_box.h"
#include "host/platform.h"
#include "host/twips.h"
#include "output/printingform.h"
#include "output/saveasform.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>

namespace {

// A twip is 1/1440 inch: at 15 twips per pixel the window is 4680 / 15 = 312 pixels wide and 2760
// / 15 = 184 high. The control positions in buildControls are laid out for this size.
constexpr int kStartWidth = 4680;  // twips
constexpr int kStartHeight = 2760; // twips

// The keys named here are the shortcuts that buildMenus gives to mnuCaptureSection,
// mnuCaptureWhole and mnuHide. Change both places together.
QString hideShowAdvice() {
    return QStringLiteral("Press OK, then \r\n") +
           QStringLiteral("press F8 to capture a screen section; \r\n") +
           QStringLiteral("press F9 to capture the whole screen;  \r\n") +
           QStringLiteral("press F12 to return to the Skrimo window.");
}

} // namespace

// CustomizeWindowHint drops the default title bar buttons, so only the hints listed with it apply:
// a title and a close button, but no minimise or maximise button.
Mainform::Mainform(AppState& state, host::Platform& platform)
    : QMainWindow(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                               Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint)
    , state_(state)
    , platform_(platform) {
    setObjectName(QStringLiteral("Mainform"));
    // Closing must not delete the window: closeEvent only ends the event loop, and the object
    // lives on until its owner destroys it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowIcon(QIcon(QPixmap::fromImage(skrimoIconImage())));
    host::setColor(this, QPalette::Window, host::kLightGrey);
    setAutoFillBackground(true);
    form_ = new host::FormGeometry(this, platform_.screen(), host::FormGeometry::Sizing::Fixed);
    // Controls and menus come before the toolbar and the help commands, which receive this window
    // by reference and could otherwise meet null control pointers.
    buildControls();
    buildMenus();
    toolbar = new Toolbar(*this, state_, platform_);
    helpCommands = new help::HelpCommands(*this, state_, platform_);
    // The help actions are connected here and not in buildMenus, because their receiver,
    // helpCommands, does not exist until the line above.
    connect(mnuOnline, &QAction::triggered, helpCommands, &help::HelpCommands::mnuOnline_Click);
    connect(mnuTechInfo, &QAction::triggered, helpCommands, &help::HelpCommands::mnuTechInfo_Click);
    connect(mnuSupport, &QAction::triggered, helpCommands, &help::HelpCommands::mnuSupport_Click);
}

// The filter goes first, so that no event reaches eventFilter while the members are being
// destroyed. The application object must therefore still exist when this window is destroyed.
Mainform::~Mainform() {
    qApp->removeEventFilter(this);
}

void Mainform::buildControls() {
    const host::Screen& screen = platform_.screen();
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("clientArea"));
    setCentralWidget(client);

    for (int i = 0; i < 4; ++i) {
        Thebutton[i] = new QLabel(client);
        Thebutton[i]->setObjectName(QStringLiteral("Thebutton%1").arg(i));
        // Left edges fall at 0, 360, 720 and 1080, one button width apart, so the four buttons
        // touch. Rounding to pixels can open gaps or overlaps, which layOutToolbar later removes.
        host::placeTwips(Thebutton[i], 360 * i, 15, 360, 330, screen);
    }

    Line1 = new QFrame(client);
    Line1->setObjectName(QStringLiteral("Line1"));
    Line1->setFrameShape(QFrame::HLine);
    Line1->setFrameShadow(QFrame::Plain);
    Line1->setLineWidth(1);
    // A provisional place: layOutToolbar sets the line's final position and its width in pixels.
    host::placeTwips(Line1, 0, 360, 9300, 15, screen);

    Yellowbox = new QLabel(client);
    Yellowbox->setObjectName(QStringLiteral("Yellowbox"));
    Yellowbox->setAlignment(Qt::AlignCenter);
    Yellowbox->setFrameShape(QFrame::Box);
    Yellowbox->setAutoFillBackground(true);
    host::setColor(Yellowbox, QPalette::Window, host::kLightYellow);
    // The box fills the band between the line and the capture buttons: 390 + 240 = 630, where the
    // buttons begin. It takes no room in a layout, so showing or hiding it moves nothing else.
    host::placeTwips(Yellowbox, 0, 390, 1815, 240, screen);
    Yellowbox->hide();

    const QFont boldFont = host::uiFont(8.25, true);
    const std::array<QString, 2> captions{QStringLiteral("Capture Screen &Section"),
                                          QStringLiteral("Capture &Whole Screen")};
    for (int i = 0; i < 2; ++i) {
        OKButton[i] = new QPushButton(captions[i], client);
        OKButton[i]->setObjectName(QStringLiteral("OKButton%1").arg(i));
        OKButton[i]->setFont(boldFont);
        // The first button spans 60 to 2295 and the second 2340 to 4575, a gap of 45 twips. The
        // delay list and the status text end at 4575 too, which keeps one right margin.
        host::placeTwips(OKButton[i], i == 0 ? 60 : 2340, 630, 2235, 405, screen);
    }

    Label1 = new QLabel(QStringLiteral("Delayed Action:"), client);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(boldFont);
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    host::placeTwips(Label1, 600, 1170, 1695, 255, screen);

    Delay = new QComboBox(client);
    Delay->setObjectName(QStringLiteral("Delay"));
    // The user can only pick an entry, not type one, so the current text is one of the items that
    // load adds, or empty before load has run.
    Delay->setEditable(false);
    Delay->setFont(boldFont);
    host::placeTwips(Delay, 2340, 1140, 2235, 315, screen);

    Statusbox = new QLabel(client);
    Statusbox->setObjectName(QStringLiteral("Statusbox"));
    Statusbox->setWordWrap(true);
    Statusbox->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    host::setColor(Statusbox, QPalette::WindowText, Qt::black);
    host::placeTwips(Statusbox, 60, 1500, 4515, 1095, screen);

    // Below the visible area of the window.
    ImageMan1 = new host::ImageMan(platform_.clipboard(), platform_.screen(), client);
    ImageMan1->setObjectName(QStringLiteral("ImageMan1"));
    host::placeTwips(ImageMan1, 180, 4050, 2595, 2100, screen);

    Picture1 = new host::PictureBox(screen, client);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    host::placeTwips(Picture1, 120, 5760, 2595, 1545, screen);

    Picture2 = new QLabel(client);
    Picture2->setObjectName(QStringLiteral("Picture2"));
    host::placeTwips(Picture2, 5700, 4380, 1455, 1545, screen);
    Picture2->hide();
    Picture3 = new QLabel(client);
    Picture3->setObjectName(QStringLiteral("Picture3"));
    Picture3->setPixmap(QPixmap::fromImage(skrimoIconImage()));
    host::placeTwips(Picture3, 2760, 6720, 435, 525, screen);
    Utility = new QLineEdit(client);
    Utility->setObjectName(QStringLiteral("Utility"));
    host::placeTwips(Utility, 4560, 2940, 435, 285, screen);

    // The timers get their intervals here but none is started. Of the three, only Timer4 has its
    // timeout connected in this function.
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(600);
    Timer3 = new QTimer(this);
    Timer3->setObjectName(QStringLiteral("Timer3"));
    Timer3->setInterval(1200);
    Timer4 = new QTimer(this);
    Timer4->setObjectName(QStringLiteral("Timer4"));
    Timer4->setInterval(3600);
    // The capture must never come before the delay the user chose.
    Timer4->setTimerType(Qt::PreciseTimer);

    // Both buttons share one handler. The index is captured by value, since i is gone by the time
    // a click arrives.
    for (int i = 0; i < 2; ++i) {
        connect(OKButton[i], &QPushButton::clicked, this, [this, i] { OKButton_Click(i); });
    }
    connect(Timer4, &QTimer::timeout, this, &Mainform::Timer4_Timer);
    // Key preview: the window sees every key before the control that has the focus.
    qApp->installEventFilter(this);
}

void Mainform::buildMenus() {
    // Makes an action owned by the window and adds it to the menu, if one is given. With a null
    // menu the action belongs to no widget yet, and its shortcut stays dead until the caller adds
    // it to one.
    const auto item = [this](QMenu* menu, const char* name, const QString& caption,
                             const QKeySequence& shortcut = {}) {
        auto* action = new QAction(caption, this);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(shortcut);
        if (menu != nullptr) {
            menu->addAction(action);
        }
        return action;
    };

    QMenu* mnuFile = menuBar()->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuSave =
        item(mnuFile, "mnuSave", QStringLiteral("&Save As"), QKeySequence(Qt::CTRL | Qt::Key_S));
    mnuPrint =
        item(mnuFile, "mnuPrint", QStringLiteral("&Print"), QKeySequence(Qt::CTRL | Qt::Key_P));
    mnuFile->addSeparator()->setObjectName(QStringLiteral("dash1"));
    mnuExit = item(mnuFile, "mnuExit", QStringLiteral("&Exit"));

    QMenu* mnuCapture = menuBar()->addMenu(QStringLiteral("&Capture"));
    mnuCapture->setObjectName(QStringLiteral("mnuCapture"));
    mnuCaptureSection = item(mnuCapture, "mnuCaptureSection",
                             QStringLiteral("&Capture Screen Section"), QKeySequence(Qt::Key_F8));
    mnuCaptureWhole = item(mnuCapture, "mnuCaptureWhole", QStringLiteral("Capture &Whole Screen"),
                           QKeySequence(Qt::Key_F9));
    // Not listed in the menu; its shortcut works because the window itself holds it.
    mnuHide = item(nullptr, "mnuHide", QStringLiteral("&Hide/Show Skrimo window"),
                   QKeySequence(Qt::Key_F12));
    addAction(mnuHide);

    QMenu* mnuView = menuBar()->addMenu(QStringLiteral("&View"));
    mnuView->setObjectName(QStringLiteral("mnuView"));
    mnuClipboard = item(mnuView, "mnuClipboard", QStringLiteral("&View Clipboard"));

    QMenu* mnuHelp = menuBar()->addMenu(QStringLiteral("&Help"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    mnuOnline = item(mnuHelp, "mnuOnline", QStringLiteral("Online &Help"));
    mnuTechInfo = item(mnuHelp, "mnuTechInfo", QStringLiteral("&TechInfo"));
    mnuSupport = item(mnuHelp, "mnuSupport", QStringLiteral("&Technical &Support"));

    connect(mnuSave, &QAction::triggered, this, &Mainform::mnuSave_Click);
    connect(mnuPrint, &QAction::triggered, this, &Mainform::mnuPrint_Click);
    connect(mnuExit, &QAction::triggered, this, &Mainform::mnuExit_Click);
    connect(mnuHide, &QAction::triggered, this, &Mainform::mnuHide_Click);
    connect(mnuClipboard, &QAction::triggered, this, &Mainform::mnuClipboard_Click);
    // The same indexes as the buttons, 0 for a section and 1 for the whole screen, so F8 and F9
    // take the same path as a click.
    connect(mnuCaptureSection, &QAction::triggered, this, [this] { OKButton_Click(0); });
    connect(mnuCaptureWhole, &QAction::triggered, this, [this] { OKButton_Click(1); });
}

// The order matters: the program folder is found before the help and settings paths built from it,
// and the settings path before the calibration values read through it. A second call would add the
// delay items again and replace the frozen-screen window.
void Mainform::load() {
    form_->setLeft(0);
    form_->setTop(0);
    form_->setHeight(kStartHeight);
    form_->setWidth(kStartWidth);

    state_.AppTitle = startup::kAppTitle;
    state_.AppDate = startup::kAppDate;
    QCoreApplication::processEvents();

    Delay->addItems(startup::delayItems());
    Delay->setCurrentIndex(0);

    // Staying on top is the window's WindowStaysOnTopHint; it already stands at 0, 0.

    const QFileInfo executable(QCoreApplication::applicationFilePath());
    // applicationFilePath gives the running executable, so the paths do not depend on the current
    // directory. Its file name also goes into the choice of help and settings file.
    state_.AppFolder = startup::appFolderOf(executable.absolutePath());
    platform_.helpFile().setPath(startup::helpFilePath(state_.AppFolder, executable.fileName()));
    state_.IniPath = startup::settingsFilePath(
        state_.AppFolder, executable.fileName(),
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));

    // At 96 dots per inch, for example, a pixel is 1440 / 96 = 15 twips. The values are read once
    // here, and this file does not refresh them if the screen changes.
    state_.TppX = host::toInt16(platform_.screen().twipsPerPixelX());
    state_.TppY = host::toInt16(platform_.screen().twipsPerPixelY());

    pictureform_ = std::make_unique<Pictureform>(state_, platform_, *this);
    pictureform_->form().setWidth(host::toInt32(platform_.screen().widthTwips()));
    pictureform_->form().setHeight(host::toInt32(platform_.screen().heightTwips()));
    // Sized to the whole screen first, then parked, so the window is full size before its native
    // window is made.
    pictureform_->park();
    // Its native window, fonts and image memory are made now, so the first capture is as
    // quick as later ones.
    pictureform_->winId();
    pictureform_->ensurePolished();
    host::prepareImage(pictureform_->frozenImage(), platform_.screen().sizePixels());
    pictureform_->frozenImage().fill(Qt::black);

    setStatusText(startup::startupAdvice());
    layOutToolbar();

    ImageMan1->setModeSetting(2);
    ImageMan1->setOptionSetting(5);

    state_.CalibX =
        startup::readCalibration(state_.IniPath, QStringLiteral("Calibx"), QStringLiteral("1"));
    state_.CalibY =
        startup::readCalibration(state_.IniPath, QStringLiteral("Caliby"), QStringLiteral("39"));

    QCoreApplication::processEvents();
    setWindowTitle(state_.AppTitle);
}

// Closes up the toolbar in whole pixels. Each button starts where the one before it ends, so the
// loop must run from left to right, with button 0 as the fixed anchor.
void Mainform::layOutToolbar() {
    for (int i = 1; i < 4; ++i) {
        const QRect previous = Thebutton[i - 1]->geometry();
        // x plus width is the first free pixel; QRect::right() would be one less and make the
        // buttons overlap.
        Thebutton[i]->move(previous.x() + previous.width(), Thebutton[0]->y());
    }
    const QRect first = Thebutton[0]->geometry();
    // Only the y and the width of this rectangle are used: 15 twips as a gap in pixels, and the
    // screen width, which lets the line reach across the window at any width.
    const QRect line =
        host::pixelsFromTwips(0, 15, platform_.screen().widthTwips(), 15, platform_.screen());
    Line1->setGeometry(0, first.y() + first.height() + line.y(), line.width(), 1);
}

QString Mainform::statusText() const {
    return Statusbox->text();
}

void Mainform::setStatusText(const QString& text) {
    Statusbox->setText(text);
}

// The Save As window is made and loaded once, then kept and shown again, so what it holds survives
// between uses. As a child of this window it is deleted with it.
void Mainform::mnuSave_Click() {
    if (saveasform_ == nullptr) {
        saveasform_ = new Saveasform(state_, platform_, {*ImageMan1, *this, *Statusbox}, this);
        saveasform_->load();
    }
    saveasform_->show();
    saveasform_->raise();
    saveasform_->activateWindow();
}

// Unlike Save As, a Print window that has been hidden is not reused: a new one takes its place.
// The QPointer turns null by itself when the window is deleted, so the test never touches a dead
// object.
void Mainform::mnuPrint_Click() {
    if (printingform_.isNull() || printingform_->isHidden()) { // gone, or closing
        printingform_ = new Printingform(platform_, *ImageMan1, this);
    }
    printingform_->show();
    printingform_->raise();
    printingform_->activateWindow();
    setStatusText(QString());
}

void Mainform::mnuExit_Click() {
    QCoreApplication::quit();
}

// The window is moved before the message appears, so the advice is read with the window already in
// its new place. When the step asks for no message, the move is all that happens.
void Mainform::mnuHide_Click() {
    const HideShowStep step = hideShowStep(form_->left(), form_->width());
    form_->setLeft(step.newLeft);
    if (step.showMessage) {
        platform_.messages().show(this, hideShowAdvice(), host::MessageIcon::Exclamation);
    }
}

// Quits explicitly, because other windows of the program may still be open and would keep the
// event loop running.
void Mainform::closeEvent(QCloseEvent* event) {
    event->accept();
    QCoreApplication::quit();
}

// Being installed on the application, this sees the events of every object in its thread. The
// widget test must come before the cast, since key events also pass through QWindow objects.
// Dialogs are windows of their own, so their keys go by untouched. True from KeyDown stops the key
// before the focused control sees it.
bool Mainform::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this) {
        return KeyDown(static_cast<QKeyEvent*>(event)->key());
    }
    return QMainWindow::eventFilter(watched, event);
}

// ActivationChange comes on losing activation as well, hence the isActiveWindow test. A window
// activated while minimised is restored by clearing that one flag, which leaves states such as
// maximised as they were.
void Mainform::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow() &&
        (windowState() & Qt::WindowMinimized)) {
        setWindowState(windowState() & ~Qt::WindowMinimized);
    }
    QMainWindow::changeEvent(event);
}
