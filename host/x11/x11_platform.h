#pragma once

#include "host/qt/qt_platform.h"

#include <memory>

namespace host {

// The X11 display: Qt's services, with a fast screen read, a clipboard that does not wait for
// an owner that never answers, and a window system that knows when the window manager has
// taken a frame away.
class X11Platform : public QtPlatform {
public:
    X11Platform();
    ~X11Platform() override;

    Screen& screen() override;
    Clipboard& clipboard() override;
    WindowSystem& windowSystem() override;

private:
    struct Services;
    std::unique_ptr<Services> services_;
};

} // namespace host
