#pragma once

#include "host/screen.h"

#include <memory>

namespace host {

// The screen source of this Wayland desktop: the one place where the road to its pixels is
// chosen (screen_road.h), from what the compositor offers and the environment's request.
std::unique_ptr<Screen> createWaylandScreen();

} // namespace host
