/*
 * Builds a row of picture buttons out of plain labels and gives them press, click, keyboard and
 * tooltip behaviour through one event filter. The constructor creates the controls, then their
 * faces, and only then installs the filter, which relies on both. A mouse press swaps in the
 * sunken face; a release on the same button, or Enter, goes through clickButton, which restores
 * the raised face and runs the command. Pointer moves feed two timers that show and hide the
 * tooltip, using the text and place kept from the last button passed over.
 */
#include "app/toolbar.h"

#include "app/toolbar_faces.h"
#include "app/toolbar_focus_frame.h"
#include "app/tooltip.h"
#include "host/platform.h"
#include "host/ui/colors.h"
#include "host/ui/screen_reader.h"
#include "host/ui/twips.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>

namespace {

using toolbar_faces::Look;
using toolbar_faces::Symbol;

constexpr int kRaisedStore = 20;
constexpr int kSunkenStore = 40;
constexpr int kLightningButton = 5;

// The same number picks the command in runCommand and the caption in tooltip::textOf, so the three
// must stay in step.
Symbol symbolOf(int button) {
    switch (button) {
    case 0:
        return Symbol::Diskette;
    case 1:
        return Symbol::Glasses;
    case 2:
        return Symbol::Printer;
    case 3:
        return Symbol::QuestionMark;
    default:
        return Symbol::Lightning;
    }
}

QPixmap facePixmap(int button, Look look) {
    return QPixmap::fromImage(toolbar_faces::face(symbolOf(button), look));
}

} // namespace

Toolbar::Toolbar(QWidget& clientArea, const ToolbarCommands& commands, host::Platform& platform)
    : QObject(&clientArea)
    , clientArea_(clientArea)
    , commands_(commands)
    , platform_(platform) {
    // The face stores put pixmaps on the visible buttons, so the buttons have to exist first.
    buildControls();
    createFaceStores();
    for (QLabel* button : buttons_) {
        // Without tracking, a widget gets move events only while a mouse button is held, and the
        // tooltip would not follow a plain hover.
        button->setMouseTracking(true);
        button->installEventFilter(this);
    }
    tooltipLabel_->setMouseTracking(true);
    tooltipLabel_->installEventFilter(this);
    clientArea_.setMouseTracking(true);
    clientArea_.installEventFilter(this);

    connect(tooltipShowTimer_, &QTimer::timeout, this, &Toolbar::showTooltip);
    connect(tooltipHideTimer_, &QTimer::timeout, this, &Toolbar::hideTooltip);
}

void Toolbar::buildControls() {
    const host::Screen& screen = platform_.screen();
    for (int i = 0; i < 4; ++i) {
        buttons_[static_cast<std::size_t>(i)] = new QLabel(&clientArea_);
        buttons_[static_cast<std::size_t>(i)]->setObjectName(
            QStringLiteral("toolbarButton%1").arg(i));
        // At 15 twips per pixel a button is 24 by 22 pixels, and button 2 starts at 720 twips,
        // pixel 48.
        host::placeTwips(buttons_[static_cast<std::size_t>(i)], 360 * i, 15, 360, 330, screen);
        // A button to a screen reader and to Tab, named by its tooltip's caption.
        host::setAccessibleRole(buttons_[static_cast<std::size_t>(i)], QAccessible::Button);
        buttons_[static_cast<std::size_t>(i)]->setAccessibleName(tooltip::textOf(i));
        buttons_[static_cast<std::size_t>(i)]->setFocusPolicy(Qt::TabFocus);
    }

    focusFrame_ = new ToolbarFocusFrame(clientArea_);

    line_ = new QFrame(&clientArea_);
    line_->setObjectName(QStringLiteral("toolbarLine"));
    line_->setFrameShape(QFrame::HLine);
    line_->setFrameShadow(QFrame::Plain);
    line_->setLineWidth(1);
    host::placeTwips(line_, 0, 360, 9300, 15, screen);

    tooltipLabel_ = new QLabel(&clientArea_);
    tooltipLabel_->setObjectName(QStringLiteral("tooltipLabel"));
    tooltipLabel_->setAlignment(Qt::AlignCenter);
    tooltipLabel_->setFrameShape(QFrame::Box);
    tooltipLabel_->setAutoFillBackground(true);
    host::setColor(tooltipLabel_, QPalette::Window, host::kLightYellow);
    host::placeTwips(tooltipLabel_, 0, 390, 1815, 240, screen);
    tooltipLabel_->hide();

    tooltipShowTimer_ = new QTimer(this);
    tooltipShowTimer_->setObjectName(QStringLiteral("tooltipShowTimer"));
    // Both timers repeat until stopped. If the pointer rests after one movement, the tooltip
    // appears after 600 ms and goes after 1200 ms, so it stays up for about 600 ms.
    tooltipShowTimer_->setInterval(600);
    tooltipHideTimer_ = new QTimer(this);
    tooltipHideTimer_->setObjectName(QStringLiteral("tooltipHideTimer"));
    tooltipHideTimer_->setInterval(1200);
}

void Toolbar::layOut() {
    // Runs from left to right because each button is set against its neighbour's final place and
    // actual pixel width; rounding from twips then leaves no gap or overlap.
    for (std::size_t i = 1; i < buttons_.size(); ++i) {
        const QRect previous = buttons_[i - 1]->geometry();
        buttons_[i]->move(previous.x() + previous.width(), buttons_[0]->y());
    }
    const QRect first = buttons_[0]->geometry();
    const QRect line =
        host::pixelsFromTwips(0, 15, platform_.screen().widthTwips(), 15, platform_.screen());
    // The 15 twips become the gap under the buttons: at 15 twips per pixel, with the buttons at y
    // 1 and 22 high, the line lands at y 24. Its thickness stays one pixel at any scale.
    line_->setGeometry(0, first.y() + first.height() + line.y(), line.width(), 1);
}

void Toolbar::createFaceStores() {
    for (int button : {0, 1, 2, 3, kLightningButton}) {
        const QPixmap raised = facePixmap(button, Look::Raised);
        // Visible buttons start out raised; the lightning face has no visible button, so its own
        // label joins the hidden ones under index 5.
        if (button < 4) {
            this->button(button)->setPixmap(raised);
        } else {
            addHiddenMember(button, raised);
        }
        addHiddenMember(button + kRaisedStore, raised);
        addHiddenMember(button + kSunkenStore, facePixmap(button, Look::Sunken));
    }
}

// The label serves as a store for its pixmap and belongs to the client area. Its index gives a
// grid place, 20 to a row: 45 is column 5, row 2, so left 1800 and top 3720 twips.
void Toolbar::addHiddenMember(int index, const QPixmap& face) {
    auto* member = new QLabel(&clientArea_);
    member->setObjectName(QStringLiteral("toolbarButton%1").arg(index));
    member->setPixmap(face);
    // Out of sight below the window's visible area.
    host::placeTwips(member, 360 * (index % 20), 3000 + 360 * (index / 20), 360, 330,
                     platform_.screen());
    member->hide();
    hiddenMembers_[index] = member;
}

QLabel* Toolbar::button(int index) const {
    if (index >= 0 && index < 4) {
        return buttons_[static_cast<std::size_t>(index)];
    }
    const auto found = hiddenMembers_.find(index);
    return found == hiddenMembers_.end() ? nullptr : found->second;
}

// Changes the picture only; the command waits for clickButton. An index without a sunken face is
// ignored.
void Toolbar::pressButton(int index) {
    QLabel* pressed = button(index);
    QLabel* sunken = button(index + kSunkenStore);
    if (pressed != nullptr && sunken != nullptr) {
        pressed->setPixmap(sunken->pixmap());
    }
}

// The index must have a raised face in the store, since neither lookup is checked for null.
void Toolbar::clickButton(int index) {
    button(index)->setPixmap(button(index + kRaisedStore)->pixmap());
    // The raised face is painted before the command runs.
    QCoreApplication::processEvents();
    emit commandStarting();
    runCommand(index);
    emit commandFinished();
}

void Toolbar::runCommand(int index) {
    // The menu items' own handlers, through their actions: whatever the menu runs, the
    // button runs.
    switch (index) {
    case 0:
        commands_.save->trigger();
        break;
    case 1:
        commands_.viewClipboard->trigger();
        break;
    case 2:
        commands_.print->trigger();
        break;
    case 3:
        // Acts exactly like the user pressing F1 in the main window.
        platform_.keys().sendKey(Qt::Key_F1);
        break;
    default:
        break;
    }
}

void Toolbar::pointerOverButton(int index) {
    QTimer* show = tooltipShowTimer_;
    QTimer* hide = tooltipHideTimer_;
    // A running show delay keeps its count: the tooltip appears 600 ms after the movement
    // that found it idle.
    if (!show->isActive()) {
        show->start();
    }
    // The hide timer is stopped while pending events run, so it cannot fire among them, and then
    // starts a fresh 1200 ms count. Those events still see the previous button's tipText_ and
    // tipLeft_, which are set only afterwards.
    hide->stop();
    QCoreApplication::processEvents();
    hide->start();

    tipText_ = tooltip::textOf(index);
    tipLeft_ = static_cast<float>(twipsOf(button(index)->x()));
    const std::optional<tooltip::Placement> moved = tooltip::forPointer(
        twipsOf(tooltipLabel_->x()), tipLeft_, tipText_, textWidthTwips(tipText_));
    // No placement means the label is left as it stands; the timers have already been renewed.
    if (!moved) {
        return;
    }
    // Asked again because the events processed above may include a move over the background, whose
    // hideTooltip stops this timer.
    if (!show->isActive()) {
        show->start();
    }
    placeTip(moved->left, moved->width, moved->caption);
}

void Toolbar::showTooltip() {
    // The show timer keeps ticking while the tooltip is up; those later ticks end here.
    if (tooltipLabel_->isVisible()) {
        return;
    }
    const tooltip::Placement shown = tooltip::forShow(tipLeft_, tipText_, textWidthTwips(tipText_));
    placeTip(shown.left, shown.width, shown.caption);
    tooltipLabel_->show();
}

void Toolbar::hideTooltip() {
    tooltipLabel_->hide();
    // Stopping the show timer also cancels a tooltip still waiting: a pointer that reaches the
    // background within 600 ms brings none up. Left running, it would show the tooltip again at
    // its next tick.
    tooltipShowTimer_->stop();
}

void Toolbar::placeTip(double left, double width, const QString& caption) {
    const host::Screen& screen = platform_.screen();
    const QRect current = tooltipLabel_->geometry();
    // Only the left edge and width are converted, hence the zeros; top and height stay as
    // buildControls set them.
    const QRect wanted = host::pixelsFromTwips(left, 0, width, 0, screen);
    tooltipLabel_->setGeometry(wanted.x(), current.y(), wanted.width(), current.height());
    tooltipLabel_->setText(caption);
}

// Uses the horizontal scale, so it suits left edges and widths: 100 pixels at 15 twips each are
// 1500.
double Toolbar::twipsOf(int pixels) const {
    return pixels * platform_.screen().twipsPerPixelX();
}

double Toolbar::textWidthTwips(const QString& text) const {
    return twipsOf(QFontMetrics(clientArea_.font()).horizontalAdvance(text));
}

int Toolbar::visibleIndexOf(const QObject* object) const {
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        if (buttons_[i] == object) {
            return static_cast<int>(i);
        }
    }
    // The tooltip label and the client area share the event filter and end up here.
    return -1;
}

bool Toolbar::eventFilter(QObject* watched, QEvent* event) {
    if (const int index = visibleIndexOf(watched); index >= 0) {
        if (event->type() == QEvent::FocusIn) {
            focusFrame_->follow(button(index));
        } else if (event->type() == QEvent::FocusOut) {
            focusFrame_->follow(nullptr);
        }
        const auto* key = dynamic_cast<const QKeyEvent*>(event);
        // The type is tested before key is read, because key is null for events that are not key
        // events.
        if (event->type() == QEvent::KeyPress &&
            (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            clickButton(index);
            return true;
        }
    }
    const auto* mouse = dynamic_cast<const QMouseEvent*>(event);
    if (mouse == nullptr) {
        return QObject::eventFilter(watched, event);
    }
    const int index = visibleIndexOf(watched);
    if (index >= 0) {
        switch (event->type()) {
        case QEvent::MouseMove:
            pointerOverButton(index);
            // Consumed on purpose: a label ignores mouse moves, and an ignored move passes up to
            // the client area, where the branch below would hide the tooltip.
            return true;
        case QEvent::MouseButtonPress:
        // The second press of a quick pair arrives as a double click. Treating it as a press sets
        // pressed_ again, so the second release counts as a click too.
        case QEvent::MouseButtonDblClick:
            pressed_ = index;
            pressButton(index);
            return true;
        case QEvent::MouseButtonRelease: {
            // The release goes to the label that took the press even when the pointer has moved
            // off it, so the position is checked as well.
            const bool click =
                pressed_ == index && button(index)->rect().contains(mouse->position().toPoint());
            // Cleared before clickButton, which processes events and runs a command, so nothing
            // handled meanwhile finds an old press.
            pressed_ = -1;
            if (click) {
                clickButton(index);
            }
            return true;
        }
        default:
            return false;
        }
    }
    // Moves over the window's other controls stay with them (they do not track the mouse), so
    // the background sees only its own.
    if (event->type() == QEvent::MouseMove &&
        (watched == tooltipLabel_ || watched == &clientArea_)) {
        hideTooltip();
    }
    return QObject::eventFilter(watched, event);
}
