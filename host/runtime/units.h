#pragma once

namespace host {

// Window positions and sizes are twips: 1440 to the inch, whatever the device.
inline constexpr double kTwipsPerInch = 1440;

} // namespace host
