#include "host/instance_bus.h"

#include "host/runtime/log.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QFileInfo>

namespace host {

namespace {

const QString kPath = QStringLiteral("/com/example/skrimo");
const QString kInterface = QStringLiteral("com.example.skrimo.Panel");

// Long enough for a panel busy with a save; a hung one must not hold the new run for long.
constexpr int kAnswerWaitMs = 5000;

// The display this run shows on, as the environment names it: two panels on one session bus
// but different displays do not take each other's requests.
QString thisDisplay() {
    return QString::fromLocal8Bit(qgetenv("WAYLAND_DISPLAY")) + u' ' +
           QString::fromLocal8Bit(qgetenv("DISPLAY"));
}

// Whether a session bus is there to be reached. Without one, asking for it would have the
// bus library start a bus of its own that outlives the program.
bool sessionBusExists() {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        return true;
    }
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

} // namespace

const QString InstanceBus::kName = QStringLiteral("com.example.skrimo");

std::optional<bool> InstanceBus::send(const QString& what, int delaySeconds) {
    if (!sessionBusExists()) {
        return std::nullopt;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return std::nullopt;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(kName, kPath, kInterface, QStringLiteral("Request"));
    call << thisDisplay() << what << delaySeconds;
    // Without a panel holding the name the bus answers at once that nobody does: one round
    // trip, where asking first whether one holds it would take two.
    call.setAutoStartService(false);
    const QDBusReply<bool> reply = bus.call(call, QDBus::Block, kAnswerWaitMs);
    if (!reply.isValid()) {
        if (reply.error().type() != QDBusError::ServiceUnknown) {
            qCDebug(lcSkrimo, "the running panel did not answer: %s",
                    qUtf8Printable(reply.error().message()));
        }
        return std::nullopt;
    }
    return reply.value();
}

std::future<std::optional<bool>> InstanceBus::sendMeanwhile(const QString& what, int delaySeconds) {
    return std::async(std::launch::async,
                      [what, delaySeconds] { return send(what, delaySeconds); });
}

bool InstanceBus::claim(Handler handler) {
    if (!sessionBusExists()) {
        return false;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return false;
    }
    handler_ = std::move(handler);
    if (!bus.registerObject(kPath, this, QDBusConnection::ExportScriptableSlots)) {
        return false;
    }
    if (!bus.registerService(kName)) {
        qCDebug(lcSkrimo, "another run holds %s", qUtf8Printable(kName));
        bus.unregisterObject(kPath);
        return false;
    }
    qCDebug(lcSkrimo, "on the session bus as %s", qUtf8Printable(kName));
    return true;
}

bool InstanceBus::Request(const QString& display, const QString& what, int delaySeconds) {
    if (display != thisDisplay()) {
        return false;
    }
    return handler_ && handler_(what, delaySeconds);
}

} // namespace host
