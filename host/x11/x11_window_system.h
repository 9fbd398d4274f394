#pragma once

#include "host/window_system.h"

#include <xcb/xcb.h>

namespace host {

class X11WindowSystem : public WindowSystem {
public:
    explicit X11WindowSystem(xcb_connection_t* connection)
        : connection_(connection) {}

    void waitUntilHidden(QWidget* window) override;

private:
    xcb_connection_t* connection_;
};

} // namespace host
