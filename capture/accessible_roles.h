#pragma once

namespace capture {

// Tells a screen reader what the capture's own widgets are: the viewer and the frozen screen
// are windows, the viewer's picture an image (a plain widget reads as a filler). Installs
// itself once, whoever calls it first.
void installAccessibleRoles();

} // namespace capture
