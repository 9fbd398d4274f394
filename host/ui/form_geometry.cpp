#include "host/ui/form_geometry.h"

#include "host/runtime/numbers.h"
#include "host/screen.h"

#include <QEvent>
#include <QRect>
#include <QWidget>

namespace host {

namespace {
// How long a request may take to be reported before later moves count as the user's.
constexpr qint64 kSettleMs = 1000;
constexpr int kMaxCorrections = 3;
constexpr int kRecheckMs = 100;
// Room kept below and right of the lowest and rightmost control, in pixels.
constexpr int kControlMargin = 4;
} // namespace

FormGeometry::FormGeometry(QWidget* window, const Screen& screen, Sizing sizing)
    : QObject(window)
    , window_(window)
    , screen_(screen)
    , sizing_(sizing) {
    window_->installEventFilter(this);
    // Qt learns a frame's size without telling the window, so a window placed by its inner
    // corner may send no move report at all: look again a few times while the request settles.
    recheck_.setInterval(kRecheckMs);
    connect(&recheck_, &QTimer::timeout, this, [this] {
        if (!settling_ || settleClock_.elapsed() > kSettleMs) {
            recheck_.stop();
        } else if (window_->isVisible()) {
            correctPlace();
        }
    });
}

void FormGeometry::setLeft(int twips) {
    left_ = twips;
    applyPosition();
}

void FormGeometry::setTop(int twips) {
    top_ = twips;
    applyPosition();
}

void FormGeometry::setWidth(int twips) {
    width_ = twips;
    applySize();
}

void FormGeometry::setHeight(int twips) {
    height_ = twips;
    applySize();
}

QPoint FormGeometry::positionPixels() const {
    return {toInt32(left_ / screen_.twipsPerPixelX()), toInt32(top_ / screen_.twipsPerPixelY())};
}

QSize FormGeometry::sizePixels() const {
    return {toInt32(width_ / screen_.twipsPerPixelX()),
            toInt32(height_ / screen_.twipsPerPixelY())};
}

void FormGeometry::applyPosition() {
    settling_ = true;
    corrections_ = 0;
    settleClock_.start();
    QPoint place = placePixels(); // a top-level's pos() is its frame's corner...
    if (!window_->isVisible() && window_->frameGeometry() == window_->geometry()) {
        // ...except while it is hidden after having been shown: Qt then forgets the frame and
        // places the inner corner, so the frame the window manager adds is allowed for here.
        place += QPoint(frame_.left(), frame_.top());
    }
    window_->move(place);
    recheck_.start();
}

QPoint FormGeometry::placePixels() const {
    return screen_.originPixels() + positionPixels();
}

void FormGeometry::correctPlace() {
    const QPoint requested = placePixels();
    if (window_->frameGeometry().topLeft() != requested && requestFitsScreen() &&
        corrections_ < kMaxCorrections) {
        ++corrections_;
        window_->move(requested);
    }
}

QSize FormGeometry::windowSizePixels() const {
    QRect desktop(QPoint(0, 0), screen_.sizePixels());
    for (const Monitor& m : screen_.monitors()) {
        desktop |= m.logical | m.device;
    }
    const QSize size = sizePixels().boundedTo(desktop.size());
    return sizing_ == Sizing::Resizable ? size.boundedTo(monitorPixels().size()) : size;
}

QRect FormGeometry::monitorPixels() const {
    const QPoint corner = placePixels();
    for (const Monitor& m : screen_.monitors()) {
        if (m.logical.contains(corner)) {
            return m.logical;
        }
    }
    return {screen_.originPixels(), screen_.sizePixels()};
}

void FormGeometry::applySize() {
    const QSize outer = windowSizePixels();
    QSize client(qMax(0, outer.width() - frame_.left() - frame_.right()),
                 qMax(0, outer.height() - frame_.top() - frame_.bottom()));
    const QRect controls = window_->childrenRect();
    if (sizing_ == Sizing::FixedShowingControls && controls.isValid()) {
        client = client.expandedTo(QSize(controls.right() + 1, controls.bottom() + 1) +
                                   QSize(kControlMargin, kControlMargin));
    }
    if (sizing_ != Sizing::Resizable) {
        window_->setFixedSize(client);
    } else {
        window_->resize(client);
    }
}

bool FormGeometry::requestFitsScreen() const {
    const QRect screen(QPoint(0, 0), screen_.sizePixels());
    return screen.contains(QRect(positionPixels(), windowSizePixels()));
}

void FormGeometry::adoptUserMove() {
    const QPoint actual = window_->frameGeometry().topLeft() - screen_.originPixels();
    const QPoint requested = positionPixels();
    if (settling_ && settleClock_.elapsed() <= kSettleMs) {
        // Qt may still replay a place it computed while the frame was unknown, putting the
        // inner corner where the frame belongs: put the window where it was asked to be.
        correctPlace();
        return;
    }
    // Too late to be the answer to a request: from now on moves are the user's.
    settling_ = false;
    // A window asked to stand off the screen that appears elsewhere was put there by the
    // window manager: keep the place asked for.
    if (actual != requested && requestFitsScreen()) {
        left_ = toInt32(actual.x() * screen_.twipsPerPixelX());
        top_ = toInt32(actual.y() * screen_.twipsPerPixelY());
    }
}

bool FormGeometry::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show: {
            // The frame becomes known once the window manager has framed the window. While
            // the window is hidden, or just shown again, Qt may report no frame for a moment:
            // that is not the window manager taking the frame away.
            const QRect outer = window_->frameGeometry();
            const QRect inner = window_->geometry();
            const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                                 outer.right() - inner.right(), outer.bottom() - inner.bottom());
            const bool frameLost = frame.isNull() && !frame_.isNull();
            if (frame != frame_ && window_->isVisible() && !frameLost) {
                frame_ = frame;
                applySize();
                applyPosition();
            } else if (event->type() == QEvent::Move && window_->isVisible()) {
                adoptUserMove();
            }
            break;
        }
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace host
