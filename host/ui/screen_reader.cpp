#include "host/ui/screen_reader.h"

#include "host/ui/accessible_menu_item.h"

#include <QAccessibleWidget>
#include <QLabel>
#include <QVariant>

namespace host {

namespace {

// The role a widget asked for, kept on the widget itself so that the interface made for it
// whenever a screen reader first asks finds it.
constexpr const char* kRoleProperty = "skrimoAccessibleRole";

// A status line is named by what it shows, unless it was told to say something else.
class StatusLineInterface : public QAccessibleWidget {
public:
    explicit StatusLineInterface(QLabel* line)
        : QAccessibleWidget(line, QAccessible::StatusBar) {}

    QString text(QAccessible::Text t) const override {
        const QString own = QAccessibleWidget::text(t);
        if (t != QAccessible::Name || !own.isEmpty()) {
            return own;
        }
        return static_cast<const QLabel*>(widget())->text().simplified();
    }
};

QAccessibleInterface* roleFactory(const QString& /*className*/, QObject* object) {
    if (object == nullptr) {
        return nullptr;
    }
    if (!object->isWidgetType()) {
        return accessibleMenuItem(object);
    }
    const QVariant role = object->property(kRoleProperty);
    if (!role.isValid()) {
        return nullptr;
    }
    const auto r = static_cast<QAccessible::Role>(role.toInt());
    auto* line = qobject_cast<QLabel*>(object);
    if (r == QAccessible::StatusBar && line != nullptr) {
        return new StatusLineInterface(line);
    }
    return new QAccessibleWidget(static_cast<QWidget*>(object), r);
}

} // namespace

void setAccessibleRole(QWidget* widget, QAccessible::Role role) {
    static const bool installed = [] {
        QAccessible::installFactory(roleFactory);
        return true;
    }();
    (void)installed;
    widget->setProperty(kRoleProperty, static_cast<int>(role));
}

void makeStatusLine(QLabel* line) {
    // Each new text reaches a screen reader as a change of the line's name.
    setAccessibleRole(line, QAccessible::StatusBar);
}

void announce(QLabel* line, const QString& shown, const QString& spoken) {
    line->setText(shown);
    // Set each time, also to the same words: the same news again is news.
    line->setAccessibleName(spoken.isEmpty() ? shown.simplified() : spoken);
}

} // namespace host
