#pragma once

#include <functional>

class QPushButton;
class QWidget;

namespace host {

// The keys every desktop's dialogs have: Esc runs `cancel`; Enter presses the focused button,
// or else `defaultButton` (when there is one). Enter in a list stays with the list. Keys a
// control takes for itself (an open drop-down's Esc and Enter) never reach the window.
void addDialogKeys(QWidget* window, QPushButton* defaultButton, std::function<void()> cancel);

} // namespace host
