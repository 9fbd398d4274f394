#include "host/wayland/portal_screen.h"

#include "host/runtime/log.h"
#include "host/wayland/desktop_picture.h"
#include "host/wayland/portal_file.h"
#include "host/wayland/portal_screenshot.h"
#include "host/wayland/screenshot_permission.h"

#include <QElapsedTimer>

namespace host {

void PortalScreen::grabThen(const QRect& area, QImage& into, GrabDone done) {
    auto* request = new PortalScreenshot();
    QElapsedTimer clock;
    clock.start();
    const qint64 began = portalRequestClockNs();
    QObject::connect(
        request, &PortalScreenshot::finished, request,
        [this, request, area, &into, done, clock, began](const QString& file, QString failure) {
            request->deleteLater();
            if (failure.isEmpty()) {
                // A picture that cannot be taken leaves `failure` saying why.
                const QImage picture = takePortalPicture(file, began, failure);
                if (!picture.isNull() && !placeDesktopPicture(picture, monitors(), area, into)) {
                    failure =
                        QStringLiteral("the portal's picture (%1x%2) does not fit the desktop.")
                            .arg(picture.width())
                            .arg(picture.height());
                }
            }
            qCDebug(lcSkrimo, "portal screenshot in %.1f ms", double(clock.nsecsElapsed()) / 1e6);
            done(failure);
        });
    request->start();
}

Screen::Permission PortalScreen::permission() {
    if (permissionGiven_) {
        return Permission::Given; // a user who allowed screenshots is not asked again
    }
    const Permission answer = portalScreenshotPermission();
    permissionGiven_ = answer == Permission::Given;
    return answer;
}

void PortalScreen::askPermission(GrabDone done) {
    auto* request = new PortalScreenshot();
    const qint64 began = portalRequestClockNs();
    QObject::connect(request, &PortalScreenshot::finished, request,
                     [this, request, done, began](const QString& file, QString failure) {
                         request->deleteLater();
                         if (failure.isEmpty()) {
                             // Only the answer counts; the picture's file goes. A portal
                             // that answered has allowed us, whatever its store holds (a
                             // desktop whose back end keeps no answer would be asked again
                             // before every capture).
                             takePortalPicture(file, began, failure);
                             failure.clear();
                             permissionGiven_ = true;
                         }
                         done(failure);
                     });
    request->start();
}

} // namespace host
