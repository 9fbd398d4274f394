#pragma once

#include <QDialog>

namespace host {
class FormGeometry;
class Screen;
} // namespace host

namespace help {

// The technical-support window: the support terms and contacts, and a Close button that Enter
// presses; Esc closes it too. Not modal; it is deleted when closed, so each opening starts afresh.
class SupportWindow : public QDialog {
public:
    explicit SupportWindow(const host::Screen& screen);

    host::FormGeometry& form() { return *form_; }

private:
    host::FormGeometry* form_ = nullptr;
};

} // namespace help
