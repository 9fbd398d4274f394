#pragma once

namespace host {

// Has the application's style give the menu bar's button for menus that do not fit an icon that
// is read when the button is first drawn. The toolkit's style reads that icon's picture as the
// menu bar is made, and to read it the toolkit loads every image plugin installed: at start-up,
// for a button that only shows when the menus do not fit. Call once the QApplication exists.
void readMenuBarIconLate();

} // namespace host
