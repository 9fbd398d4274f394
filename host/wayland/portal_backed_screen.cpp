/*
 * Asks the compositor's own screen first and passes its success straight on. A failure is logged,
 * and the same request goes to the portal.
 */
#include "host/wayland/portal_backed_screen.h"

#include "host/runtime/log.h"

#include <utility>

namespace host {

PortalBackedScreen::PortalBackedScreen(std::unique_ptr<Screen> native, QString nativeName)
    : native_(std::move(native))
    , nativeName_(std::move(nativeName)) {}

void PortalBackedScreen::grabThen(const QRect& area, QImage& into, GrabDone done) {
    native_->grabThen(area, into, [this, area, &into, done](const QString& failure) {
        if (failure.isEmpty()) {
            done(failure);
            return;
        }
        qCWarning(lcSkrimo, "screen source %s failed, asking the portal: %s",
                  qUtf8Printable(nativeName_), qUtf8Printable(failure));
        // The portal now answers `done`, so the caller hears only of the portal's result.
        portal_.grabThen(area, into, done);
    });
}

} // namespace host
