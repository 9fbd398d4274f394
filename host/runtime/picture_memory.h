#pragma once

namespace host {

// Pictures of a whole desktop are tens of megabytes, and each capture makes a few. The C
// library hands blocks that large straight back to the system when they are freed, so every
// capture would start on fresh pages that the system must map one by one (for a 5760x2160
// desktop that was 250 ms of a release). Kept instead, later captures reuse them.
void keepPictureMemory();

} // namespace host
