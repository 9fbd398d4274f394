#pragma once

#include "host/qt/qt_services.h"

#include <chrono>

namespace host {

// The clipboard through Qt, except that another program's picture is asked for only once its
// owner has answered a first small request within a short bound. Qt waits seconds for each
// answer, again and again, so an owner that never answers would freeze the program; here it
// costs the bound once, and the clipboard counts as holding no picture.
class X11Clipboard : public QtClipboard {
public:
    QImage image() const override;

private:
    static constexpr std::chrono::milliseconds kAnswerBound{300};
};

// Whether the owner of the CLIPBOARD selection (if any) answers a request for its targets within
// the bound. Asked on a connection of its own, so Qt's is not disturbed.
bool clipboardOwnerAnswers(std::chrono::milliseconds bound);

} // namespace host
