#pragma once

#include <QList>

class QWidget;

namespace host {

// Controls are placed in twips drawn for one font; the platform's font may need more room.
// Widens each control whose caption needs it, keeping its left edge, to the width that the
// widest of them needs, so that a column of buttons stays even. A control's frame or group
// grows with it; the window itself grows where its controls reach (FormGeometry).
void widenToCaptions(const QList<QWidget*>& controls);

} // namespace host
