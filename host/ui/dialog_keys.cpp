/*
 * Handles Esc and Enter for a window through an event filter. addDialogKeys() creates the filter,
 * which installs itself on the window and is also its child, so the window deletes it. Qt offers a
 * key press that the focused control ignores to its parents, which is how it gets here; returning
 * true ends it, false lets the window handle it.
 */
#include "host/ui/dialog_keys.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

#include <utility>

namespace host {

namespace {

// Sees the keys that reach the window itself: those its controls left alone.
class DialogKeys : public QObject {
public:
    DialogKeys(QWidget* window, QPushButton* defaultButton, std::function<void()> cancel)
        : QObject(window)
        , window_(window)
        , defaultButton_(defaultButton)
        , cancel_(std::move(cancel)) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != window_ || event->type() != QEvent::KeyPress) {
            return false;
        }
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keypad's Enter carries KeypadModifier, so that flag must pass. With Ctrl, Alt or
        // Meta held the key is left alone.
        if (key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) {
            return false;
        }
        if (key->key() == Qt::Key_Escape) {
            cancel_();
            return true;
        }
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) {
            return false;
        }
        QWidget* focus = window_->focusWidget();
        if (qobject_cast<QAbstractItemView*>(focus) != nullptr) {
            return false; // a list's Enter opens or picks its item, nothing more
        }
        // The cast gives null both when nothing has the focus and when another kind of control has
        // it.
        auto* button = qobject_cast<QPushButton*>(focus);
        if (button == nullptr) {
            button = defaultButton_;
        }
        // A focused button that is disabled is not replaced by the default one: nothing is
        // clicked.
        if (button != nullptr && button->isEnabled() && button->isVisible()) {
            button->click();
            return true;
        }
        return false;
    }

private:
    QWidget* window_;
    QPushButton* defaultButton_;
    std::function<void()> cancel_;
};

} // namespace

void addDialogKeys(QWidget* window, QPushButton* defaultButton, std::function<void()> cancel) {
    new DialogKeys(window, defaultButton, std::move(cancel));
}

} // namespace host
