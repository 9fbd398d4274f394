#pragma once

struct wl_display;

namespace host {

// Qt's own connection to the compositor, or null when the program does not run on Wayland.
wl_display* qtWaylandDisplay();

// Sends every request queued on Qt's connection and returns once the compositor has answered a
// request sent after them: it has handled them all, and the events it sent meanwhile have been
// dispatched. Returns false, having waited for nothing, without a Wayland connection.
bool roundTripWithCompositor();

} // namespace host
