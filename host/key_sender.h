#pragma once

#include <Qt>

namespace host {

// Sends a keystroke to the program's active window, as if the user had pressed the key.
class KeySender {
public:
    virtual ~KeySender() = default;
    virtual void sendKey(Qt::Key key) = 0;
};

// Posts a press and a release to the widget that has the focus in the active window.
class QtKeySender : public KeySender {
public:
    void sendKey(Qt::Key key) override;
};

} // namespace host
