#include "app/toolbar.h"

#include "app/app_state.h"
#include "app/mainform.h"
#include "app/toolbar_faces.h"
#include "app/tooltip.h"
#include "host/platform.h"
#include "host/twips.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>

namespace {

using toolbar_faces::Look;
using toolbar_faces::Symbol;

constexpr int kRaisedStore = 20;
constexpr int kSunkenStore = 40;
constexpr int kLightningButton = 5;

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

Toolbar::Toolbar(Mainform& form, AppState& state, host::Platform& platform)
    : QObject(&form)
    , form_(form)
    , state_(state)
    , platform_(platform) {
    createFaceStores();
    for (QLabel* button : form_.Thebutton) {
        button->setMouseTracking(true);
        button->installEventFilter(this);
    }
    form_.Yellowbox->setMouseTracking(true);
    form_.Yellowbox->installEventFilter(this);
    form_.centralWidget()->setMouseTracking(true);
    form_.centralWidget()->installEventFilter(this);

    connect(form_.Timer2, &QTimer::timeout, this, &Toolbar::Timer2_Timer);
    connect(form_.Timer3, &QTimer::timeout, this, &Toolbar::Timer3_Timer);
}

void Toolbar::createFaceStores() {
    for (int button : {0, 1, 2, 3, kLightningButton}) {
        const QPixmap raised = facePixmap(button, Look::Raised);
        if (button < 4) {
            Thebutton(button)->setPixmap(raised);
        } else {
            addHiddenMember(button, raised);
        }
        addHiddenMember(button + kRaisedStore, raised);
        addHiddenMember(button + kSunkenStore, facePixmap(button, Look::Sunken));
    }
}

void Toolbar::addHiddenMember(int index, const QPixmap& face) {
    auto* member = new QLabel(form_.centralWidget());
    member->setObjectName(QStringLiteral("Thebutton%1").arg(index));
    member->setPixmap(face);
    // Out of sight below the window's visible area.
    host::placeTwips(member, 360 * (index % 20), 3000 + 360 * (index / 20), 360, 330,
                     platform_.screen());
    member->hide();
    hiddenMembers_[index] = member;
}

QLabel* Toolbar::Thebutton(int index) const {
    if (index >= 0 && index < 4) {
        return form_.Thebutton[static_cast<std::size_t>(index)];
    }
    const auto found = hiddenMembers_.find(index);
    return found == hiddenMembers_.end() ? nullptr : found->second;
}

void Toolbar::Thebutton_MouseDown(int index) {
    QLabel* button = Thebutton(index);
    QLabel* sunken = Thebutton(index + kSunkenStore);
    if (button != nullptr && sunken != nullptr) {
        button->setPixmap(sunken->pixmap());
    }
}

void Toolbar::Thebutton_Click(int index) {
    Thebutton(index)->setPixmap(Thebutton(index + kRaisedStore)->pixmap());
    // The raised face is painted before the command runs.
    QCoreApplication::processEvents();
    form_.setStatusText(QString());
    runCommand(index);
    form_.setStatusText(QString());
}

void Toolbar::runCommand(int index) {
    // The menu items' own handlers, through their actions: whatever the menu runs, the
    // button runs.
    switch (index) {
    case 0:
        form_.mnuSave->trigger();
        break;
    case 1:
        form_.mnuClipboard->trigger();
        break;
    case 2:
        form_.mnuPrint->trigger();
        break;
    case 3:
        // Acts exactly like the user pressing F1 in the main window.
        platform_.keys().sendKey(Qt::Key_F1);
        break;
    default:
        break;
    }
}

void Toolbar::Thebutton_MouseMove(int index) {
    QTimer* show = form_.Timer2;
    QTimer* hide = form_.Timer3;
    // A running show delay keeps its count: the tooltip appears 600 ms after the movement
    // that found it idle.
    if (!show->isActive()) {
        show->start();
    }
    hide->stop();
    QCoreApplication::processEvents();
    hide->start();

    state_.TipText = tooltip::textOf(index);
    state_.TipLeft = static_cast<float>(twipsOf(Thebutton(index)->x()));
    const std::optional<tooltip::Placement> moved =
        tooltip::forPointer(twipsOf(form_.Yellowbox->x()), state_.TipLeft, state_.TipText,
                            textWidthTwips(state_.TipText));
    if (!moved) {
        return;
    }
    if (!show->isActive()) {
        show->start();
    }
    placeTip(moved->left, moved->width, moved->caption);
}

void Toolbar::Timer2_Timer() {
    if (form_.Yellowbox->isVisible()) {
        return;
    }
    const tooltip::Placement shown =
        tooltip::forShow(state_.TipLeft, state_.TipText, textWidthTwips(state_.TipText));
    placeTip(shown.left, shown.width, shown.caption);
    form_.Yellowbox->show();
}

void Toolbar::Timer3_Timer() {
    hideTip();
}

void Toolbar::hideTip() {
    form_.Yellowbox->hide();
    form_.Timer2->stop();
}

void Toolbar::placeTip(double left, double width, const QString& caption) {
    const host::Screen& screen = platform_.screen();
    const QRect current = form_.Yellowbox->geometry();
    const QRect wanted = host::pixelsFromTwips(left, 0, width, 0, screen);
    form_.Yellowbox->setGeometry(wanted.x(), current.y(), wanted.width(), current.height());
    form_.Yellowbox->setText(caption);
}

double Toolbar::twipsOf(int pixels) const {
    return pixels * platform_.screen().twipsPerPixelX();
}

double Toolbar::textWidthTwips(const QString& text) const {
    return twipsOf(QFontMetrics(form_.font()).horizontalAdvance(text));
}

int Toolbar::visibleIndexOf(const QObject* object) const {
    for (int i = 0; i < 4; ++i) {
        if (form_.Thebutton[static_cast<std::size_t>(i)] == object) {
            return i;
        }
    }
    return -1;
}

bool Toolbar::eventFilter(QObject* watched, QEvent* event) {
    const auto* mouse = dynamic_cast<const QMouseEvent*>(event);
    if (mouse == nullptr) {
        return QObject::eventFilter(watched, event);
    }
    const int index = visibleIndexOf(watched);
    if (index >= 0) {
        switch (event->type()) {
        case QEvent::MouseMove:
            Thebutton_MouseMove(index);
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            pressed_ = index;
            Thebutton_MouseDown(index);
            return true;
        case QEvent::MouseButtonRelease: {
            const bool click =
                pressed_ == index && Thebutton(index)->rect().contains(mouse->position().toPoint());
            pressed_ = -1;
            if (click) {
                Thebutton_Click(index);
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
        (watched == form_.Yellowbox || watched == form_.centralWidget())) {
        hideTip();
    }
    return QObject::eventFilter(watched, event);
}
