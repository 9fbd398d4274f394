#include "capture/frozen_screen_window.h"

#include "capture/capture_math.h"
#include "host/platform.h"
#include "host/runtime/log.h"
#include "host/runtime/numbers.h"
#include "host/ui/colors.h"
#include "host/ui/form_geometry.h"
#include "host/ui/screen_reader.h"
#include "host/ui/twips.h"

#include <QApplication>
#include <QBackingStore>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace capture {

namespace {

constexpr int kParkedLeft = 20000; // twips
// How far each arm of the keyboard's crosshair reaches from its centre, device pixels.
constexpr int kCrosshairArm = 10;

// The device pixel ratio windows get on the primary monitor, where this window stands.
double primaryRatio(const host::Screen& screen) {
    for (const host::Monitor& m : screen.monitors()) {
        if (m.primary) {
            return m.devicePixelRatio;
        }
    }
    return 1;
}

QString instructions() {
    return QStringLiteral("Press the left mouse button and mark the area by dragging ") +
           QStringLiteral("the mouse from the upper left corner to the lower right corner.  ") +
           QStringLiteral("Then, release the mouse button.  To fine tune the alignment of the "
                          "upper-left corner") +
           QStringLiteral(" press an arrow key.  To cancel, press Esc.");
}

} // namespace

FrozenScreenWindow::FrozenScreenWindow(const CaptureSettings& settings, host::Platform& platform)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::X11BypassWindowManagerHint)
    , settings_(settings)
    , platform_(platform)
    , rubberBand_(platform.screen()) {
    setObjectName(QStringLiteral("frozenScreenWindow"));
    host::setAccessibleRole(this, QAccessible::Window);
    setAccessibleName(QStringLiteral("Frozen screen"));
    setAccessibleDescription(instructions());
    setCursor(Qt::CrossCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The window and its labels look the same whether it has the keyboard or not: the same
    // colours active or not (event() spares the repaint that Qt makes when the window becomes
    // active, a second copy of the whole desktop each time it is shown).
    QPalette sameWhenActive = palette();
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
        const auto r = static_cast<QPalette::ColorRole>(role);
        sameWhenActive.setColor(QPalette::Inactive, r, sameWhenActive.color(QPalette::Active, r));
    }
    setPalette(sameWhenActive);
    form_ = new host::FormGeometry(this, platform_.screen(), host::FormGeometry::Sizing::Fixed);
    buildLabels();
}

void FrozenScreenWindow::buildLabels() {
    const host::Screen& screen = platform_.screen();
    readoutLabel_ = new QLabel(this);
    readoutLabel_->setObjectName(QStringLiteral("readoutLabel"));
    // Named by the size it shows, so that each new size is read out; what it is, in its
    // description.
    host::makeStatusLine(readoutLabel_);
    readoutLabel_->setAccessibleDescription(QStringLiteral("Selection size"));
    readoutLabel_->setAlignment(Qt::AlignCenter);
    readoutLabel_->setAutoFillBackground(true);
    readoutLabel_->setFont(host::uiFont(8.25, false));
    host::setColor(readoutLabel_, QPalette::Window, Qt::black);
    host::setColor(readoutLabel_, QPalette::WindowText, Qt::white);
    readoutLabel_->setMouseTracking(true);
    readoutLabel_->installEventFilter(this);
    host::placeTwips(readoutLabel_, 0, 0, 1635, 255, screen);
    readoutLabel_->hide();

    instructionsLabel_ = new QLabel(instructions(), this);
    instructionsLabel_->setObjectName(QStringLiteral("instructionsLabel"));
    instructionsLabel_->setWordWrap(true);
    instructionsLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    instructionsLabel_->setFrameShape(QFrame::Box);
    instructionsLabel_->setAutoFillBackground(true);
    instructionsLabel_->setFont(host::uiFont(8.25, false));
    host::setColor(instructionsLabel_, QPalette::Window, host::kLightYellow);
    instructionsLabel_->setMouseTracking(true);
    instructionsLabel_->installEventFilter(this);
    host::placeTwips(instructionsLabel_, 0, 0, 3195, 1335, screen);
    // The platform's font may be wider than the one the box was drawn for: the box grows
    // downwards until the whole text, the way to cancel included, can be read.
    instructionsLabel_->resize(instructionsLabel_->width(), qMax(instructionsLabel_->height(),
                                                                 instructionsLabel_->heightForWidth(
                                                                     instructionsLabel_->width())));
    instructionsLabel_->hide();
    instructionsLabel_->raise();
}

void FrozenScreenWindow::cover(const QRect& desktop) {
    fullScreenOn_ = nullptr;
    imageOffset_ = QPoint(0, 0);
    imageOrigin_ = desktop.topLeft();
    const host::Screen& screen = platform_.screen();
    const double ratio = primaryRatio(screen);
    const double tppX = screen.twipsPerPixelX();
    const double tppY = screen.twipsPerPixelY();
    // The window system keeps a monitor's corner in device pixels and scales sizes only; a
    // size that the ratio does not divide is rounded up, the rest lies beyond the desktop.
    const QPoint corner = desktop.topLeft() - screen.originPixels();
    shownPlace_ = QPoint(host::toInt32(corner.x() * tppX), host::toInt32(corner.y() * tppY));
    form_->setWidth(host::toInt32(std::ceil(desktop.width() / ratio) * tppX));
    form_->setHeight(host::toInt32(std::ceil(desktop.height() / ratio) * tppY));
}

void FrozenScreenWindow::coverMonitor(const host::Monitor& monitor, const QRect& desktop) {
    imageOffset_ = monitor.device.topLeft() - desktop.topLeft();
    imageOrigin_ = desktop.topLeft();
    fullScreenOn_ = nullptr;
    for (QScreen* s : QGuiApplication::screens()) {
        if (s->geometry() == monitor.logical) {
            fullScreenOn_ = s;
        }
    }
}

void FrozenScreenWindow::showFrozen() {
    parked_ = false;
    mousePressed_ = false;
    keyPointer_.reset();
    keyDragging_ = false;
    showInstructions(); // with the window, from its first frame on
    if (fullScreenOn_ != nullptr) {
        // The compositor places it: on its monitor, over everything there.
        winId();
        windowHandle()->setScreen(fullScreenOn_);
        windowHandle()->installEventFilter(this);
        // At its full size from the first frame: each size the compositor sees is drawn whole.
        resize(fullScreenOn_->geometry().size());
        showFullScreen();
    } else {
        form_->setTop(shownPlace_.y());
        form_->setLeft(shownPlace_.x());
        showOverPicture();
    }
    raise();
    activateWindow();
    // The window is active and has the keys already; the grab, which waits for the server's
    // answer, keeps them from the window manager and comes once the picture is on its way.
    QTimer::singleShot(0, this, [this] {
        if (!parked_) {
            grabKeyboard();
        }
    });
}

void FrozenScreenWindow::showOverPicture() {
    pictureInstructions(); // readied before, unless their size has changed since
    // Qt moves a hidden window only as it shows it: the window goes where it is to stand first.
    winId();
    windowHandle()->setGeometry(geometry());
    pictureAttached_ = platform_.windowSystem().putOnScreenWith(this, frozen_);
    if (!pictureAttached_) {
        show(); // the window paints the frozen image itself
        return;
    }
    qCDebug(lcTrace, "frozen screen on the screen, drawn by the window system");
    // The window system draws the picture from the map on. Shown as any window, the whole
    // window would be painted and sent once more: the show marks nothing, and what it asks for
    // later is cut down to what lies over the picture (event()).
    windowHandle()->installEventFilter(this);
    setAttribute(Qt::WA_UpdatesDisabled);
    show();
    setAttribute(Qt::WA_UpdatesDisabled, false);
}

void FrozenScreenWindow::prepareShow() {
    // Where the compositor places the windows, it shows the program's own frames of them.
    if (platform_.windowSystem().canPlaceWindows()) {
        pictureInstructions();
    }
}

void FrozenScreenWindow::pictureInstructions() {
    const double ratio = devicePixelRatioF();
    const QSizeF exact = QSizeF(instructionsLabel_->size()) * ratio;
    const QSize device = exact.toSize();
    if (device == instructionsPictured_) {
        return;
    }
    instructionsPictured_ = QSize();
    if (QSizeF(device) != exact) {
        return; // the window's pixels would not fall on the picture's: Qt paints them
    }
    QImage picture(device, QImage::Format_RGB32);
    picture.setDevicePixelRatio(ratio);
    instructionsLabel_->render(&picture);
    if (platform_.windowSystem().attachPicture(instructionsLabel_, picture)) {
        instructionsPictured_ = device;
    }
}

void FrozenScreenWindow::paintOverlay(bool now) {
    // The labels paint themselves: the window's own paint leaves out what they cover.
    for (QObject* child : children()) {
        auto* label = qobject_cast<QWidget*>(child);
        if (label != nullptr && label->isVisible()) {
            now ? label->repaint() : label->update();
        }
    }
    const QRegion drawn = windowRegion(rubberBand_.pixels() | crosshair());
    now ? repaint(drawn) : update(drawn);
}

bool FrozenScreenWindow::pictureExposed(QEvent::Type type) {
    if (type == QEvent::Expose) {
        // The first exposure tells Qt that the window is on the screen, with nothing to paint.
        QExposeEvent nothingToPaint{QRegion()};
        forwardingExpose_ = true;
        QCoreApplication::sendEvent(windowHandle(), &nothingToPaint);
        forwardingExpose_ = false;
    }
    // The window system has drawn the picture over what it uncovered; left to itself, Qt would
    // send its own copy of the whole area, painted or not. Qt tells of the map twice more
    // (its own news of it, then the activation): what comes after the first exposure is painted
    // once, at the next turn of the event loop.
    paintOverlay(type == QEvent::Expose);
    return true;
}

void FrozenScreenWindow::park() {
    parked_ = true;
    releaseKeyboard();
    // Beyond every monitor; hidden too, so it takes no input while parked.
    if (fullScreenOn_ == nullptr) {
        form_->setLeft(std::max(kParkedLeft, platform_.screen().desktopRightTwips()));
    }
    hide();
    hideRubberBand(); // hidden, the window draws nothing for it
    if (pictureAttached_) {
        platform_.windowSystem().detachPicture(this);
        pictureAttached_ = false;
    }
}

void FrozenScreenWindow::showInstructions() {
    moveLabel(instructionsLabel_, 0, 0);
    instructionsLabel_->show();
    selection_.tuneX = 0;
    selection_.tuneY = 0;
    readoutLabel_->setText(QString());
    readoutLabel_->hide();
}

void FrozenScreenWindow::startOutline(double x, double y) {
    instructionsLabel_->hide();
    readoutLabel_->show();
    readoutLabel_->setText(QString());
    moveLabel(readoutLabel_, x, y - 300);
    setRubberBand(QRect(host::toInt32(x), host::toInt32(y), 0, 0));
    updateDevice(rubberBand_.setVisible(true));
}

void FrozenScreenWindow::dragTo(Qt::MouseButtons buttons, double x, double y) {
    if (buttons != Qt::LeftButton) {
        return;
    }
    Selection& s = selection_;
    if (!s.dragging) {
        s.originX = host::toInt32(x);
        s.originY = host::toInt32(y);
        s.dragging = true;
    }
    const Readout dim = readout(x, y, s, settings_.twipsPerPixelX, settings_.twipsPerPixelY);
    s.readoutX = dim.x;
    s.readoutY = dim.y;
    readoutLabel_->setText(readoutText(s.readoutX, s.readoutY));
    s.rect = dragSelection(x, y, s);
    QCoreApplication::processEvents();

    // Each property is written only when it changes; a size only when it is positive.
    QRect band = rubberBand_.twips();
    band.moveTo(s.rect.left, s.rect.top);
    const int width = s.rect.right - s.rect.left;
    const int height = s.rect.bottom - s.rect.top;
    if (width > 0) {
        band.setWidth(width);
    }
    if (height > 0) {
        band.setHeight(height);
    }
    if (band != rubberBand_.twips()) {
        setRubberBand(band);
    }
}

void FrozenScreenWindow::nudgeCorner(int dxPixels, int dyPixels) {
    Selection& s = selection_;
    dxPixels = cornerStep(s.tuneX, dxPixels, settings_.twipsPerPixelX, frozen_.width());
    dyPixels = cornerStep(s.tuneY, dyPixels, settings_.twipsPerPixelY, frozen_.height());
    if (dxPixels == 0 && dyPixels == 0) {
        return; // the corner is as far as it goes: nothing changes
    }
    s.tuneX += static_cast<float>(dxPixels * settings_.twipsPerPixelX);
    s.tuneY += static_cast<float>(dyPixels * settings_.twipsPerPixelY);
    s.readoutX = shiftedReadout(s.readoutX, -dxPixels);
    s.readoutY = shiftedReadout(s.readoutY, -dyPixels);
    readoutLabel_->move(readoutLabel_->pos() + QPoint(dxPixels, dyPixels)); // window pixels
    s.rect = tunedSelection(s);
    // A negative size is refused: the outline keeps its previous size then.
    const QRect previous = rubberBand_.twips();
    QRect band(s.rect.left, s.rect.top, previous.width(), previous.height());
    if (s.rect.right - s.rect.left >= 0) {
        band.setWidth(s.rect.right - s.rect.left);
    }
    if (s.rect.bottom - s.rect.top >= 0) {
        band.setHeight(s.rect.bottom - s.rect.top);
    }
    setRubberBand(band);
    readoutLabel_->setText(readoutText(s.readoutX, s.readoutY));
    QCoreApplication::processEvents();
}

void FrozenScreenWindow::release() {
    mousePressed_ = false;
    keyDragging_ = false;
    if (parked_) {
        return; // a release after a cancel: the capture is over
    }
    selection_.dragging = false;
    std::optional<QRect> area;
    try {
        const ReleaseSizes sizes =
            releaseSizes(selection_.rect, settings_.twipsPerPixelX, settings_.twipsPerPixelY);
        area =
            releaseCopy(selection_.rect, sizes, settings_.twipsPerPixelX, settings_.twipsPerPixelY);
    } catch (const host::Error&) {
        platform_.beeper().beep();
        dropSelection();
        return;
    }
    if (!area) {
        dropSelection(); // too small to hold anything: the user may drag again
        return;
    }
    emit selectionReleased(*area);
}

void FrozenScreenWindow::dropSelection() {
    hideRubberBand();
    readoutLabel_->hide();
    QCoreApplication::processEvents();
}

void FrozenScreenWindow::hideRubberBand() {
    updateDevice(rubberBand_.setVisible(false));
}

void FrozenScreenWindow::setRubberBand(const QRect& twips) {
    updateDevice(rubberBand_.setTwips(twips));
}

void FrozenScreenWindow::moveLabel(QLabel* label, double leftTwips, double topTwips) {
    const QPointF device =
        host::pixelsFromTwips(leftTwips, topTwips, 0, 0, platform_.screen()).topLeft() -
        imageOffset_;
    label->move((device / devicePixelRatio()).toPoint());
}

QPointF FrozenScreenWindow::twipsAt(const QPointF& position) const {
    // The window pixel's position times the ratio is the device pixel under the pointer.
    return twipsOf((position * devicePixelRatio()).toPoint() + imageOffset_);
}

QPointF FrozenScreenWindow::twipsOf(QPoint device) const {
    return {device.x() * double(settings_.twipsPerPixelX),
            device.y() * double(settings_.twipsPerPixelY)};
}

QRect FrozenScreenWindow::shownImageRect() const {
    return deviceRect(rect()).translated(imageOffset_) & frozen_.rect();
}

QPoint FrozenScreenWindow::pointerNow() const {
    const QPointF window = mapFromGlobal(QPointF(QCursor::pos()));
    if (!rect().contains(window.toPoint())) {
        return shownImageRect().center(); // the pointer is on another monitor's window
    }
    return (window * devicePixelRatio()).toPoint() + imageOffset_;
}

QRegion FrozenScreenWindow::crosshair() const {
    if (!keyPointer_ || platform_.windowSystem().canMovePointer()) {
        return {};
    }
    // Arms that do not overlap: the centre is inverted once, like every other pixel.
    const QPoint c = *keyPointer_;
    QRegion cross(c.x() - kCrosshairArm, c.y(), 2 * kCrosshairArm + 1, 1);
    cross += QRect(c.x(), c.y() - kCrosshairArm, 1, kCrosshairArm);
    cross += QRect(c.x(), c.y() + 1, 1, kCrosshairArm);
    return cross;
}

void FrozenScreenWindow::moveKeyboardPointer(QPoint step) {
    const QRegion before = crosshair();
    if (!keyPointer_) {
        keyPointer_ = pointerNow();
        instructionsLabel_->hide(); // the user has started marking
    }
    keyPointer_ = pointerMovedWithin(*keyPointer_, step, shownImageRect());
    host::WindowSystem& windows = platform_.windowSystem();
    if (windows.canMovePointer()) {
        windows.movePointer(*keyPointer_ + imageOrigin_);
    } else {
        updateDevice(before | crosshair());
    }
    if (keyDragging_) {
        const QPointF at = twipsOf(*keyPointer_);
        dragTo(Qt::LeftButton, at.x(), at.y());
    }
}

bool FrozenScreenWindow::keyboardPointerKey(const QKeyEvent* event) {
    const std::optional<QPoint> step =
        arrowStep(event->key(), event->modifiers().testFlag(Qt::ShiftModifier));
    if (step) {
        moveKeyboardPointer(*step);
        return true;
    }
    const int key = event->key();
    if (key == Qt::Key_Shift) {
        return true; // held for Shift + arrow: it moves nothing and cancels nothing
    }
    const bool button = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
    if (!button || !keyPointer_) {
        return false; // before the first arrow every other key cancels, Esc always
    }
    if (keyDragging_) {
        release();
        return true;
    }
    // The button goes down where the pointer stands and the drag starts from there, as a
    // mouse's press and first movement do.
    keyDragging_ = true;
    const QPointF at = twipsOf(*keyPointer_);
    startOutline(at.x(), at.y());
    dragTo(Qt::LeftButton, at.x(), at.y());
    return true;
}

void FrozenScreenWindow::updateDevice(const QRegion& device) {
    update(windowRegion(device));
}

QRegion FrozenScreenWindow::windowRegion(const QRegion& device) const {
    const double ratio = devicePixelRatio();
    QRegion window;
    for (const QRect& r : device.translated(-imageOffset_)) {
        window += QRectF(QPointF(r.topLeft()) / ratio, QSizeF(r.size()) / ratio).toAlignedRect();
    }
    return window;
}

QRect FrozenScreenWindow::deviceRect(const QRect& windowRect) const {
    const double ratio = devicePixelRatio();
    return QRectF(QPointF(windowRect.topLeft()) * ratio, QSizeF(windowRect.size()) * ratio)
        .toAlignedRect();
}

void FrozenScreenWindow::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    // Drawn in device pixels: the image pixel for pixel, neither zoomed nor smoothed.
    const double ratio = devicePixelRatio();
    p.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
    // Only what changed is drawn: moving the outline repaints its edges, not its inside.
    // From here on in the frozen image's pixels.
    p.translate(-imageOffset_);
    for (const QRect& area : event->region()) {
        const QRect device = deviceRect(area).translated(imageOffset_);
        p.drawImage(device.topLeft(), frozen_, device);
    }
    const QRect whole = deviceRect(rect()).translated(imageOffset_);
    if (whole.right() >= frozen_.width() || whole.bottom() >= frozen_.height()) {
        p.fillRect(QRect(frozen_.width(), 0, whole.right() + 1, whole.bottom() + 1), Qt::black);
        p.fillRect(QRect(0, frozen_.height(), whole.right() + 1, whole.bottom() + 1), Qt::black);
    }
    rubberBand_.paint(p);
    // The keyboard's crosshair, inverted as the outline is.
    p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    for (const QRect& arm : crosshair()) {
        p.fillRect(arm, Qt::black);
    }
    qCDebug(lcTrace, "frozen screen painted %dx%d", event->rect().width(), event->rect().height());
}

void FrozenScreenWindow::mousePressEvent(QMouseEvent* event) {
    // The mouse takes over from the keyboard's pointer.
    mousePressed_ = true;
    keyDragging_ = false;
    const QRegion crossed = crosshair();
    keyPointer_.reset();
    updateDevice(crossed);
    // With a window on each monitor, the arrow keys belong to the one where the outline starts.
    if (QWidget::keyboardGrabber() != this) {
        grabKeyboard();
    }
    // Every button starts an outline; only the left one drags it.
    const QPointF at = twipsAt(event->position());
    startOutline(at.x(), at.y());
}

void FrozenScreenWindow::mouseMoveEvent(QMouseEvent* event) {
    const QPointF at = twipsAt(event->position());
    dragTo(event->buttons(), at.x(), at.y());
}

void FrozenScreenWindow::mouseReleaseEvent(QMouseEvent* /*event*/) {
    release();
}

bool FrozenScreenWindow::focusNextPrevChild(bool /*next*/) {
    return false; // Tab is a key like any other here: it cancels
}

void FrozenScreenWindow::keyPressEvent(QKeyEvent* event) {
    // With a window on each monitor, the keys belong to the one with the pointer until this
    // one has begun an outline of its own.
    if (!mousePressed_ && !keyPointer_ && !underMouse()) {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* other = qobject_cast<FrozenScreenWindow*>(window);
            if (other != nullptr && other != this && other->isVisible() && other->underMouse()) {
                QCoreApplication::sendEvent(other, event);
                return;
            }
        }
    }
    // Without a mouse button down the keys move and press the keyboard's pointer; with one,
    // the arrows fine-tune the corner.
    if (!mousePressed_ && keyboardPointerKey(event)) {
        return;
    }
    switch (event->key()) {
    case Qt::Key_Left:
        nudgeCorner(-1, 0);
        break;
    case Qt::Key_Right:
        nudgeCorner(1, 0);
        break;
    case Qt::Key_Up:
        nudgeCorner(0, -1);
        break;
    case Qt::Key_Down:
        nudgeCorner(0, 1);
        break;
    default:
        emit cancelRequested();
        break;
    }
}

bool FrozenScreenWindow::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate: {
        // Nothing here looks different when the window is active (see the palette), yet Qt
        // repaints a whole window whose palette differs in any role, and the role that stands
        // for none always does. The labels get the event as ever.
        setAttribute(Qt::WA_UpdatesDisabled);
        const bool handled = QWidget::event(event);
        setAttribute(Qt::WA_UpdatesDisabled, false);
        return handled;
    }
    case QEvent::WinIdChange:
        // The backing store gets its size once the native window exists, not at the first
        // paint, where a store of another size has the whole window painted.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (QBackingStore* store = backingStore(); store && store->size() != size()) {
                    store->resize(size());
                }
            },
            Qt::QueuedConnection);
        break;
    case QEvent::UpdateLater:
        if (pictureAttached_) {
            // Showing asks for the whole window later: the window system has drawn the picture.
            paintOverlay(false);
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

bool FrozenScreenWindow::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == windowHandle() && pictureAttached_ && !forwardingExpose_ &&
        (type == QEvent::Expose || type == QEvent::Paint)) {
        return pictureExposed(type);
    }
    if (watched == windowHandle() && fullScreenOn_ != nullptr &&
        (type == QEvent::WindowStateChange || type == QEvent::FocusIn ||
         type == QEvent::FocusOut)) {
        // A compositor shows a window's new state (full screen, active or not) once the window
        // has drawn after it, and Qt draws only what changed, at the next frame the compositor
        // asks for, which it does not ask of a window it does not show yet: the window would
        // stay unseen until the compositor gives up waiting. One pixel drawn at once will do,
        // where no label lies over it.
        repaint(QRect(width() - 1, height() - 1, 1, 1));
    }
    // Moving over the instructions or clicking them hides them; moving over the read-out
    // hides it. A press on the instructions still starts a drag: the corner a user wants is
    // often right there, and the labels pass their presses on to the window.
    // The keyboard's drag moves the pointer without a button: the read-out stays.
    const bool over = type == QEvent::MouseMove && !keyDragging_ &&
                      static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton;
    if (watched == instructionsLabel_ && (over || type == QEvent::MouseButtonPress)) {
        instructionsLabel_->hide();
    } else if (watched == readoutLabel_ && over) {
        readoutLabel_->hide();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace capture
