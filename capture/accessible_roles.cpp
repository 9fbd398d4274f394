/*
 * Gives Qt's accessibility layer a factory that picks a role from a widget's class name; a null
 * result leaves the object to other factories.
 */
#include "capture/accessible_roles.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace capture {

namespace {

QAccessibleInterface* captureRoles(const QString& className, QObject* object) {
    if (!object->isWidgetType()) {
        return nullptr;
    }
    auto* widget = static_cast<QWidget*>(object);
    // The strings must equal the meta-object names, namespace included; renaming a class would
    // silently lose its role.
    if (className == QLatin1String("capture::PictureView")) {
        return new QAccessibleWidget(widget, QAccessible::Graphic);
    }
    if (className == QLatin1String("capture::ClipboardViewer") ||
        className == QLatin1String("capture::FrozenScreenWindow")) {
        return new QAccessibleWidget(widget, QAccessible::Window);
    }
    return nullptr;
}

} // namespace

void installAccessibleRoles() {
    static const bool installed = [] {
        QAccessible::installFactory(captureRoles);
        return true;
    }();
    (void)installed;
}

} // namespace capture
