#include "host/wayland/portal_screen.h"

#include "host/runtime/log.h"
#include "host/wayland/desktop_picture.h"
#include "host/wayland/portal_screenshot.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>

namespace host {

namespace {

// Reads the portal's picture file, and removes it where the portal wrote it only for us.
QImage takePicture(const QString& file) {
    QImageReader reader(file);
    const QImage picture = reader.read();
    if (isPortalScratchFile(file) && !QFile::remove(file)) {
        qCWarning(lcSkrimo, "cannot remove the portal's picture %s", qUtf8Printable(file));
    }
    return picture;
}

} // namespace

void PortalScreen::grabThen(const QRect& area, QImage& into, GrabDone done) {
    auto* request = new PortalScreenshot();
    QElapsedTimer clock;
    clock.start();
    QObject::connect(
        request, &PortalScreenshot::finished, request,
        [this, request, area, &into, done, clock](const QString& file, QString failure) {
            request->deleteLater();
            if (failure.isEmpty()) {
                const QImage picture = takePicture(file);
                if (picture.isNull()) {
                    failure =
                        QStringLiteral("the portal's picture \"%1\" cannot be read.").arg(file);
                } else if (!placeDesktopPicture(picture, monitors(), area, into)) {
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

} // namespace host
