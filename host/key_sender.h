#pragma once

#include <Qt>

namespace host {

// Sends a keystroke to the program's active window, as if the user had pressed the key.
class KeySender {
public:
    virtual ~KeySender() = default;
    virtual void sendKey(Qt::Key key) = 0;
};

} // namespace host
