/*
 * Asks the desktop portal for a picture of the desktop over D-Bus and reports the picture's file,
 * or a reason for having none, in a single finished() signal. start() subscribes to the request
 * object's Response signal and then sends the call; the call's own reply only confirms or corrects
 * the path being listened at, and onResponse() turns the answer into a file path. Each outcome,
 * the timeout included, goes through finish(), where done_ lets only the first one pass. Since
 * done_ is not reset, an object serves one request.
 */
#include "host/wayland/portal_screenshot.h"

#include "host/runtime/log.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QRandomGenerator>
#include <QUrl>

namespace host {

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kPortalRequest = QStringLiteral("org.freedesktop.portal.Request");
// The portal may ask the user the first time; past this the capture gives up.
constexpr int kPatienceMs = 60000;

// The request object's path that the portal announces for a handle token: the caller's unique
// bus name without its colon, dots as underscores.
QString requestPathFor(const QDBusConnection& bus, const QString& token) {
    // For the unique name ":1.42" and the token "skrimo0000beef" the path ends in
    // "/request/1_42/skrimo0000beef".
    QString sender = bus.baseService().mid(1);
    sender.replace(u'.', u'_');
    return kPortalPath + QStringLiteral("/request/") + sender + u'/' + token;
}

// Separates a missing portal and a portal without this interface from the other bus errors, which
// are passed on with the bus's own message.
QString callFailure(const QDBusError& error) {
    if (error.type() == QDBusError::ServiceUnknown) {
        return QStringLiteral("no desktop portal is running (%1 is not on the session bus).")
            .arg(kPortalService);
    }
    if (error.type() == QDBusError::UnknownInterface || error.type() == QDBusError::UnknownMethod ||
        error.type() == QDBusError::UnknownObject) {
        return QStringLiteral("the desktop portal offers no Screenshot service.");
    }
    return QStringLiteral("the desktop portal could not be asked (%1).").arg(error.message());
}

} // namespace

PortalScreenshot::PortalScreenshot(QObject* parent)
    : QObject(parent) {
    patience_.setSingleShot(true);
    patience_.setInterval(kPatienceMs);
    connect(&patience_, &QTimer::timeout, this, [this] {
        finish(QString(), QStringLiteral("the desktop portal did not answer within %1 seconds.")
                              .arg(kPatienceMs / 1000));
    });
}

void PortalScreenshot::start() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        // Reported from the event loop, as every other outcome.
        QTimer::singleShot(0, this, [this] {
            finish(QString(),
                   QStringLiteral("there is no session bus to reach the desktop portal."));
        });
        return;
    }
    // Eight hex digits padded with zeros, drawn anew for each request, so that two requests on the
    // same connection do not listen at the same path.
    const QString token =
        QStringLiteral("skrimo%1")
            .arg(uint(QRandomGenerator::global()->generate()), 8, 16, QChar(u'0'));
    // Listening before asking: the answer may come before the call's own reply.
    listenAt(requestPathFor(bus, token));

    QDBusMessage call = QDBusMessage::createMethodCall(
        kPortalService, kPortalPath, QStringLiteral("org.freedesktop.portal.Screenshot"),
        QStringLiteral("Screenshot"));
    const QVariantMap options{{QStringLiteral("handle_token"), token},
                              {QStringLiteral("interactive"), false}};
    call << QString() << options;
    // The call is asynchronous, so start() returns at once. As a child of this object the watcher
    // goes with it, and no reply reaches a deleted request.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* self) {
                self->deleteLater();
                const QDBusPendingReply<QDBusObjectPath> reply = *self;
                // A successful reply only says that the request was accepted; the picture comes
                // with the Response signal, so nothing is finished here.
                if (reply.isError()) {
                    finish(QString(), callFailure(reply.error()));
                    return;
                }
                // An older portal names the request object its own way.
                const QString path = reply.value().path();
                // done_ matters here because the Response or the timeout may have come before this
                // reply: finish() has then unsubscribed, and listening again would leave a
                // subscription that nobody needs.
                if (path != requestPath_ && !done_) {
                    stopListening();
                    listenAt(path);
                }
            });
    patience_.start();
}

bool PortalScreenshot::listenAt(const QString& path) {
    requestPath_ = path;
    return QDBusConnection::sessionBus().connect(kPortalService, path, kPortalRequest,
                                                 QStringLiteral("Response"), this,
                                                 SLOT(onResponse(uint, QVariantMap)));
}

void PortalScreenshot::stopListening() {
    QDBusConnection::sessionBus().disconnect(kPortalService, requestPath_, kPortalRequest,
                                             QStringLiteral("Response"), this,
                                             SLOT(onResponse(uint, QVariantMap)));
}

// Code 0 is success and 1 is the user's cancelling; any other code means that the request ended
// some other way. Only success carries a URI worth reading.
void PortalScreenshot::onResponse(uint response, const QVariantMap& results) {
    if (response == 1) {
        finish(QString(), QStringLiteral("the screenshot was cancelled."));
        return;
    }
    if (response != 0) {
        finish(QString(), QStringLiteral("the desktop refused the screenshot."));
        return;
    }
    const QUrl uri(results.value(QStringLiteral("uri")).toString());
    if (!uri.isLocalFile()) {
        finish(QString(), QStringLiteral("the desktop portal gave no picture file (\"%1\").")
                              .arg(uri.toString()));
        return;
    }
    finish(uri.toLocalFile(), QString());
}

// The timeout, a failed call and the Response can each arrive after another has ended the request;
// whichever comes first is reported and the rest are dropped.
void PortalScreenshot::finish(const QString& file, const QString& failure) {
    if (done_) {
        return;
    }
    done_ = true;
    patience_.stop();
    stopListening();
    if (!failure.isEmpty()) {
        qCWarning(lcSkrimo, "screenshot portal: %s", qUtf8Printable(failure));
    }
    // Emitted last, once the timer and the subscription are gone, as the receivers may dispose of
    // this object in answer.
    emit finished(file, failure);
}

} // namespace host
