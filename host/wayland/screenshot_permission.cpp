#include "host/wayland/screenshot_permission.h"

#include "host/runtime/log.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QMap>
#include <QStringList>

namespace host {

namespace {

constexpr int kCallMs = 2000;
const QString kBackendPrefix = QStringLiteral("org.freedesktop.impl.portal.desktop.");

// Whether a running portal back end serves screenshots at version 2 or later: the portal then
// asks the permission store, and the user when the store has no answer. Back ends that are not
// running are not started for the question.
bool aBackendLeavesTheQuestionToThePortal(QDBusConnection& bus) {
    const QStringList names = bus.interface()->registeredServiceNames().value();
    for (const QString& name : names) {
        if (!name.startsWith(kBackendPrefix)) {
            continue;
        }
        QDBusMessage get = QDBusMessage::createMethodCall(
            name, QStringLiteral("/org/freedesktop/portal/desktop"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get << QStringLiteral("org.freedesktop.impl.portal.Screenshot")
            << QStringLiteral("version");
        get.setAutoStartService(false);
        const QDBusMessage reply = bus.call(get, QDBus::Block, kCallMs);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            continue;
        }
        const uint version =
            qvariant_cast<QDBusVariant>(reply.arguments().first()).variant().toUInt();
        qCDebug(lcSkrimo, "portal back end %s: screenshots at version %u", qUtf8Printable(name),
                version);
        if (version >= 2) {
            return true;
        }
    }
    return false;
}

// The answer the permission store holds for programs outside a sandbox (app id ""), empty when
// it holds none.
QStringList storedAnswer(QDBusConnection& bus) {
    QDBusMessage lookup = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.impl.portal.PermissionStore"),
        QStringLiteral("/org/freedesktop/impl/portal/PermissionStore"),
        QStringLiteral("org.freedesktop.impl.portal.PermissionStore"), QStringLiteral("Lookup"));
    lookup << QStringLiteral("screenshot") << QStringLiteral("screenshot");
    const QDBusMessage reply = bus.call(lookup, QDBus::Block, kCallMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return {}; // no table yet: no one was ever asked
    }
    QMap<QString, QStringList> permissions;
    reply.arguments().first().value<QDBusArgument>() >> permissions;
    return permissions.value(QString());
}

} // namespace

Screen::Permission portalScreenshotPermission() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !aBackendLeavesTheQuestionToThePortal(bus)) {
        return Screen::Permission::Given;
    }
    const QStringList answer = storedAnswer(bus);
    qCDebug(lcSkrimo, "screenshot permission: %s",
            answer.isEmpty() ? "not asked yet" : qUtf8Printable(answer.join(u',')));
    if (answer.contains(QStringLiteral("yes"))) {
        return Screen::Permission::Given;
    }
    if (answer.contains(QStringLiteral("no"))) {
        return Screen::Permission::Refused;
    }
    return Screen::Permission::Unasked;
}

} // namespace host
