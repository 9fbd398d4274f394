#pragma once

#include "host/wayland/later_screen.h"
#include "host/wayland/portal_screen.h"

#include <memory>

namespace host {

// The compositor's own screen read, with the desktop portal behind it: a read that the
// compositor refuses or fails is asked of the portal before the capture fails.
class PortalBackedScreen : public LaterScreen {
public:
    PortalBackedScreen(std::unique_ptr<Screen> native, QString nativeName);

    void grabThen(const QRect& area, QImage& into, GrabDone done) override;
    void prepare(const QRect& area, QImage& into) override { native_->prepare(area, into); }

private:
    std::unique_ptr<Screen> native_;
    QString nativeName_;
    PortalScreen portal_;
};

} // namespace host
