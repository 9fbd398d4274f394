#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace host {
class FormGeometry;
class Screen;
} // namespace host

namespace help {

// The technical-support window: the support terms and contacts, and a Close button that Enter
// presses. Not modal; it is deleted when closed, so each opening starts afresh.
class Support : public QDialog {
public:
    explicit Support(const host::Screen& screen);

    host::FormGeometry& form() { return *form_; }

    QLabel* Label1 = nullptr;
    QPushButton* Closebutton = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Form_Load(const host::Screen& screen);

    host::FormGeometry* form_ = nullptr;
};

} // namespace help
