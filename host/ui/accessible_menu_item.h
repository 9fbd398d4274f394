#pragma once

class QAccessibleInterface;
class QObject;

namespace host {

// A menu item as a screen reader sees it, named by its caption without any mnemonic "&" (Qt
// 6.4's own item keeps all but the first). Null when `object` is no action of a menu or menu bar.
QAccessibleInterface* accessibleMenuItem(QObject* object);

} // namespace host
