/*
 * Shows a modal QMessageBox with an OK button; exec() runs a nested event loop, so show() returns
 * only once the box is closed.
 */
#include "host/qt/qt_services.h"

#include <QMessageBox>

namespace host {

namespace {

QMessageBox::Icon qtIcon(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Question:
        return QMessageBox::Question;
    // Leaves the switch for the return below, which also serves a value outside the enumerators.
    case MessageIcon::Exclamation:
        break;
    }
    return QMessageBox::Warning;
}

} // namespace

void QtMessageBox::show(QWidget* parent, const QString& text, MessageIcon icon,
                        const QString& title) {
    QMessageBox box(qtIcon(icon), title, text, QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("messageBox"));
    box.exec();
}

} // namespace host
