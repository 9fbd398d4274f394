/*
 * Presents one action of a menu or menu bar to assistive technology through Qt's accessibility
 * interfaces. accessibleMenuItem() finds the menu or bar that holds the action and wraps the two
 * in a MenuItem, which copies none of their state: queries read the live action and widget.
 * isValid() turns false once either is gone, and methods such as text() and state() use them
 * unchecked, so it has to be asked first. The owner's kind decides where the geometry and the
 * active item come from and what an action does.
 */
#include "host/ui/accessible_menu_item.h"

#include <QAccessible>
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

namespace host {

namespace {

// "&Technical &Support" -> "Technical Support"; "&&" stays one "&".
QString withoutMnemonics(const QString& caption) {
    QString plain;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // The character after an "&" is copied without being examined, which is what keeps one "&"
        // of a pair. An "&" at the very end marks nothing and stays.
        if (caption[i] == u'&' && i + 1 < caption.size()) {
            ++i;
        }
        plain += caption[i];
    }
    return plain;
}

class MenuItem : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    MenuItem(QWidget* owner, QAction* action)
        : owner_(owner)
        , action_(action) {}

    // The cast matters: with two base classes the action interface lies at another address than
    // the object's start, and the caller gets only a void pointer.
    void* interface_cast(QAccessible::InterfaceType t) override {
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                 : nullptr;
    }
    bool isValid() const override { return !action_.isNull() && !owner_.isNull(); }
    QObject* object() const override { return action_; }
    QWindow* window() const override { return owner_ ? owner_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(owner_);
    }
    // A submenu is the one possible child, at index 0; childCount() and indexOfChild() follow the
    // same rule.
    QAccessibleInterface* child(int index) const override {
        return index == 0 && action_->menu() != nullptr
                   ? QAccessible::queryAccessibleInterface(action_->menu())
                   : nullptr;
    }
    int childCount() const override { return action_->menu() != nullptr ? 1 : 0; }
    int indexOfChild(const QAccessibleInterface* child) const override {
        // Compares the objects behind the interfaces, not the interface pointers themselves.
        return child != nullptr && action_->menu() != nullptr && child->object() == action_->menu()
                   ? 0
                   : -1;
    }
    QAccessibleInterface* childAt(int /*x*/, int /*y*/) const override { return nullptr; }

    QString text(QAccessible::Text t) const override {
        switch (t) {
        case QAccessible::Name:
            return withoutMnemonics(action_->text());
        case QAccessible::Accelerator:
            return action_->shortcut().toString(QKeySequence::NativeText);
        default:
            return {};
        }
    }
    void setText(QAccessible::Text /*t*/, const QString& /*text*/) override {}

    QRect rect() const override {
        QRect area;
        if (auto* menu = qobject_cast<QMenu*>(owner_)) {
            area = menu->actionGeometry(action_);
        } else if (auto* bar = qobject_cast<QMenuBar*>(owner_)) {
            area = bar->actionGeometry(action_);
        }
        // actionGeometry() counts from the owner's corner: an item at (0, 20) in a menu at (300,
        // 100) is reported at (300, 120).
        return area.translated(owner_->mapToGlobal(QPoint(0, 0)));
    }
    QAccessible::Role role() const override {
        return action_->isSeparator() ? QAccessible::Separator : QAccessible::MenuItem;
    }
    QAccessible::State state() const override {
        QAccessible::State s;
        s.invisible = !action_->isVisible() || !owner_->isVisible();
        s.disabled = !action_->isEnabled();
        s.focusable = !action_->isSeparator();
        s.checkable = action_->isCheckable();
        s.checked = action_->isChecked();
        s.hasPopup = action_->menu() != nullptr;
        QAction* active = nullptr;
        if (auto* menu = qobject_cast<QMenu*>(owner_)) {
            active = menu->activeAction();
        } else if (auto* bar = qobject_cast<QMenuBar*>(owner_)) {
            active = bar->activeAction();
        }
        // The owner has a single active item, so focus and hot tracking are reported together.
        s.focused = s.hotTracked = active == action_;
        return s;
    }

    QStringList actionNames() const override {
        // A disabled item offers no action, in step with doAction(), which ignores one.
        if (!action_->isEnabled() || action_->isSeparator()) {
            return {};
        }
        return {action_->menu() != nullptr ? showMenuAction() : pressAction()};
    }
    void doAction(const QString& name) override {
        if (!action_->isEnabled()) {
            return;
        }
        // Either name is accepted for any item; the owner and the submenu decide what happens, not
        // the name.
        if (name == pressAction() || name == showMenuAction()) {
            if (auto* bar = qobject_cast<QMenuBar*>(owner_)) {
                bar->setActiveAction(action_);
            } else if (action_->menu() != nullptr) {
                // The cast cannot give null: accessibleMenuItem() admits only menus and bars as
                // owners, and a bar was dealt with above.
                qobject_cast<QMenu*>(owner_)->setActiveAction(action_);
            } else {
                // Hidden first, so that the menu is already away when the code connected to the
                // action runs.
                owner_->hide();
                action_->trigger();
            }
        }
    }
    QStringList keyBindingsForAction(const QString& /*name*/) const override {
        const QKeySequence key = action_->shortcut();
        return key.isEmpty() ? QStringList() : QStringList{key.toString(QKeySequence::NativeText)};
    }

private:
    // Guarded pointers become null when their object is deleted, which is what isValid() relies
    // on.
    QPointer<QWidget> owner_;
    QPointer<QAction> action_;
};

} // namespace

QAccessibleInterface* accessibleMenuItem(QObject* object) {
    auto* action = qobject_cast<QAction*>(object);
    if (action == nullptr) {
        return nullptr;
    }
    // An action can be attached to several widgets. The first menu or bar in the list becomes the
    // owner, and other kinds, such as tool bars, are passed over.
    for (QObject* holder : action->associatedObjects()) {
        if (qobject_cast<QMenu*>(holder) != nullptr || qobject_cast<QMenuBar*>(holder) != nullptr) {
            return new MenuItem(static_cast<QWidget*>(holder), action);
        }
    }
    return nullptr;
}

} // namespace host
