#include "capture/pictureform.h"

#include "app/app_state.h"
#include "app/mainform.h"
#include "capture/capture_math.h"
#include "host/colors.h"
#include "host/form_geometry.h"
#include "host/imaging/image_man.h"
#include "host/numbers.h"
#include "host/picture_box.h"
#include "host/platform.h"
#include "host/twips.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>

namespace {

constexpr int kParkedLeft = 20000; // twips

QString instructions() {
    return QStringLiteral("Press the left mouse button and mark the area by dragging ") +
           QStringLiteral("the mouse from the upper left corner to the lower right corner.  ") +
           QStringLiteral("Then, release the mouse button.  To fine tune the alignment of the "
                          "upper-left corner") +
           QStringLiteral(" press an arrow key.  To cancel, press Esc.");
}

// The classic key codes of the arrow keys; every other key is 0 here.
int arrowKeyCode(int qtKey) {
    switch (qtKey) {
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    default:
        return 0;
    }
}

// The one-pixel outline of a rectangle, as edges that do not overlap.
QRegion outlineRegion(const QRect& band) {
    const int l = band.left(), t = band.top(), w = band.width(), h = band.height();
    if (w <= 0 || h <= 0) {
        return {};
    }
    QRegion edges(l, t, w, 1);
    edges += QRect(l, t + h - 1, w, 1);
    if (h > 2) {
        edges += QRect(l, t + 1, 1, h - 2);
        edges += QRect(l + w - 1, t + 1, 1, h - 2);
    }
    return edges;
}

} // namespace

Pictureform::Pictureform(AppState& state, host::Platform& platform, Mainform& mainform)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::X11BypassWindowManagerHint)
    , state_(state)
    , platform_(platform)
    , mainform_(mainform) {
    setObjectName(QStringLiteral("Pictureform"));
    setCursor(Qt::CrossCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    form_ = new host::FormGeometry(this, platform_.screen(), host::FormGeometry::Sizing::Fixed);

    const host::Screen& screen = platform_.screen();
    Dimbox = new QLabel(this);
    Dimbox->setObjectName(QStringLiteral("Dimbox"));
    Dimbox->setAlignment(Qt::AlignCenter);
    Dimbox->setAutoFillBackground(true);
    Dimbox->setFont(host::uiFont(8.25, false));
    host::setColor(Dimbox, QPalette::Window, Qt::black);
    host::setColor(Dimbox, QPalette::WindowText, Qt::white);
    Dimbox->setMouseTracking(true);
    Dimbox->installEventFilter(this);
    host::placeTwips(Dimbox, 0, 0, 1635, 255, screen);
    Dimbox->hide();

    Yellowbox = new QLabel(this);
    Yellowbox->setObjectName(QStringLiteral("Yellowbox"));
    Yellowbox->setWordWrap(true);
    Yellowbox->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Yellowbox->setFrameShape(QFrame::Box);
    Yellowbox->setAutoFillBackground(true);
    Yellowbox->setFont(host::uiFont(8.25, false));
    host::setColor(Yellowbox, QPalette::Window, host::kLightYellow);
    Yellowbox->setMouseTracking(true);
    Yellowbox->installEventFilter(this);
    host::placeTwips(Yellowbox, 0, 0, 3195, 1335, screen);
    Yellowbox->hide();

    Load();
}

void Pictureform::Load() {
    Yellowbox->setText(instructions());
    // The platform's font may be wider than the one the box was drawn for: the box grows
    // downwards until the whole text, the way to cancel included, can be read.
    Yellowbox->resize(Yellowbox->width(),
                      qMax(Yellowbox->height(), Yellowbox->heightForWidth(Yellowbox->width())));
    Dimbox->setText(QString());
    Yellowbox->raise();
}

void Pictureform::showFrozen() {
    parked_ = false;
    form_->setTop(0);
    form_->setLeft(0);
    show();
    raise();
    activateWindow();
    grabKeyboard();
    Activate();
}

void Pictureform::park() {
    parked_ = true;
    releaseKeyboard();
    form_->setLeft(kParkedLeft);
    hide(); // out of sight on any screen size, and it takes no input while parked
}

void Pictureform::Activate() {
    moveLabel(Yellowbox, 0, 0);
    Yellowbox->show();
    state_.TuneX = 0;
    state_.TuneY = 0;
    Dimbox->setText(QString());
    Dimbox->hide();
}

void Pictureform::MouseDown(Qt::MouseButton button, double x, double y) {
    Q_UNUSED(button); // every button starts an outline; only the left one drags it
    Yellowbox->hide();
    Dimbox->show();
    Dimbox->setText(QString());
    moveLabel(Dimbox, x, y - 300);
    setRubber(QRect(host::toInt32(x), host::toInt32(y), 0, 0));
    setRubberVisible(true);
}

void Pictureform::MouseMove(Qt::MouseButtons buttons, double x, double y) {
    if (buttons != Qt::LeftButton) {
        return;
    }
    if (state_.Dragging == 0) {
        state_.DragX0 = host::toInt32(x);
        state_.DragY0 = host::toInt32(y);
        state_.Dragging = 1;
    }
    const capture::Readout dim = capture::readout(x, y, state_);
    state_.DimX = dim.x;
    state_.DimY = dim.y;
    Dimbox->setText(capture::readoutText(state_.DimX, state_.DimY));
    state_.SelRect = capture::dragSelection(x, y, state_);
    QCoreApplication::processEvents();

    // Each property is written only when it changes; a size only when it is positive.
    const SelectionRect& r = state_.SelRect;
    QRect band = rubber_;
    band.moveTo(r.left, r.top);
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    if (width > 0) {
        band.setWidth(width);
    }
    if (height > 0) {
        band.setHeight(height);
    }
    if (band != rubber_) {
        setRubber(band);
    }
}

void Pictureform::KeyDown(int keyCode) {
    const double tx = state_.TppX;
    const double ty = state_.TppY;
    switch (keyCode) {
    case 37:
        state_.TuneX -= tx;
        state_.DimX += 1;
        Dimbox->move(Dimbox->x() - 1, Dimbox->y());
        break;
    case 39:
        state_.TuneX += tx;
        state_.DimX -= 1;
        Dimbox->move(Dimbox->x() + 1, Dimbox->y());
        break;
    case 38:
        state_.TuneY -= ty;
        state_.DimY += 1;
        Dimbox->move(Dimbox->x(), Dimbox->y() - 1);
        break;
    case 40:
        state_.TuneY += ty;
        state_.DimY -= 1;
        Dimbox->move(Dimbox->x(), Dimbox->y() + 1);
        break;
    default:
        // Any other key cancels the capture.
        park();
        mainform_.returnAfterCancel();
        return;
    }
    state_.SelRect = capture::tunedSelection(state_);
    const SelectionRect& r = state_.SelRect;
    // A negative size is refused: the outline keeps its previous size then.
    QRect band(r.left, r.top, rubber_.width(), rubber_.height());
    if (r.right - r.left >= 0) {
        band.setWidth(r.right - r.left);
    }
    if (r.bottom - r.top >= 0) {
        band.setHeight(r.bottom - r.top);
    }
    setRubber(band);
    Dimbox->setText(capture::readoutText(state_.DimX, state_.DimY));
    QCoreApplication::processEvents();
}

void Pictureform::MouseUp(double /*x*/, double /*y*/) {
    if (parked_) {
        return; // a release after a cancel: the capture is over
    }
    state_.Dragging = 0;
    try {
        const capture::ReleaseSizes sizes =
            capture::releaseSizes(state_.SelRect, state_.TppX, state_.TppY);
        state_.SelWidth = sizes.selWidth;
        state_.SelHeight = sizes.selHeight;
        const std::optional<QRect> copy =
            capture::releaseCopy(state_.SelRect, sizes, state_.TppX, state_.TppY);
        if (!copy) {
            // Too small to hold anything: let the user drag again.
            setRubberVisible(false);
            Dimbox->hide();
            QCoreApplication::processEvents();
            return;
        }
        copySelection(*copy);
    } catch (const host::Error&) {
        platform_.beeper().beep();
        setRubberVisible(false);
        Dimbox->hide();
        QCoreApplication::processEvents();
    }
}

void Pictureform::copySelection(const QRect& copy) {
    platform_.clipboard().clear();
    mainform_.Picture1->setWidth(state_.SelWidth - state_.TppX);
    mainform_.Picture1->setHeight(state_.SelHeight - state_.TppY);
    mainform_.ImageMan1->setWidth(state_.SelWidth - state_.TppX);
    mainform_.ImageMan1->setHeight(state_.SelHeight);
    setRubberVisible(false);
    QCoreApplication::processEvents();
    mainform_.Picture1->copyFrom(frozen_, copy);
    platform_.clipboard().setImage(mainform_.Picture1->image());
    mainform_.ImageMan1->PasteClipboard();
    mainform_.ImageMan1->Refresh();
    park();
    mainform_.returnAfterCapture();
}

void Pictureform::setRubber(const QRect& twips) {
    const QRegion before = outlineRegion(rubberPixels());
    rubber_ = twips;
    if (rubberVisible_) {
        update(before | outlineRegion(rubberPixels()));
    }
}

void Pictureform::setRubberVisible(bool visible) {
    if (visible != rubberVisible_) {
        rubberVisible_ = visible;
        update(outlineRegion(rubberPixels()));
    }
}

QRect Pictureform::rubberPixels() const {
    return host::pixelsFromTwips(rubber_.x(), rubber_.y(), rubber_.width(), rubber_.height(),
                                 platform_.screen());
}

void Pictureform::moveLabel(QLabel* label, double leftTwips, double topTwips) {
    const QRect place = host::pixelsFromTwips(leftTwips, topTwips, 0, 0, platform_.screen());
    label->move(place.topLeft());
}

void Pictureform::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    // Only what changed is drawn: moving the outline repaints its edges, not its inside.
    for (const QRect& area : event->region()) {
        p.drawImage(area.topLeft(), frozen_, area);
    }
    if (width() > frozen_.width() || height() > frozen_.height()) {
        p.fillRect(QRect(frozen_.width(), 0, width(), height()), Qt::black);
        p.fillRect(QRect(0, frozen_.height(), width(), height()), Qt::black);
    }
    if (rubberVisible_) {
        // Not-XOR with a black pen: each outline pixel becomes the inverse of the pixel
        // beneath. The edges do not overlap, so no pixel is inverted twice.
        p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
        for (const QRect& edge : outlineRegion(rubberPixels())) {
            p.fillRect(edge, Qt::black);
        }
    }
}

void Pictureform::mousePressEvent(QMouseEvent* event) {
    const QPointF pos = event->position();
    MouseDown(event->button(), pos.x() * state_.TppX, pos.y() * state_.TppY);
}

void Pictureform::mouseMoveEvent(QMouseEvent* event) {
    const QPointF pos = event->position();
    MouseMove(event->buttons(), pos.x() * state_.TppX, pos.y() * state_.TppY);
}

void Pictureform::mouseReleaseEvent(QMouseEvent* event) {
    const QPointF pos = event->position();
    MouseUp(pos.x() * state_.TppX, pos.y() * state_.TppY);
}

bool Pictureform::focusNextPrevChild(bool /*next*/) {
    return false; // Tab is a key like any other here: it cancels
}

void Pictureform::keyPressEvent(QKeyEvent* event) {
    KeyDown(arrowKeyCode(event->key()));
}

bool Pictureform::eventFilter(QObject* watched, QEvent* event) {
    // Moving over the instructions or clicking them hides them; moving over the read-out
    // hides it. A press on the instructions still starts a drag: the corner a user wants is
    // often right there, and the labels pass their presses on to the window.
    const QEvent::Type type = event->type();
    const bool over =
        type == QEvent::MouseMove && static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton;
    if (watched == Yellowbox && (over || type == QEvent::MouseButtonPress)) {
        Yellowbox->hide();
    } else if (watched == Dimbox && over) {
        Dimbox->hide();
    }
    return QWidget::eventFilter(watched, event);
}
