#pragma once

#include "host/beeper.h"
#include "host/clipboard.h"
#include "host/help_file.h"
#include "host/key_sender.h"
#include "host/message_box.h"
#include "host/printer.h"
#include "host/screen.h"
#include "host/window_system.h"

#include <memory>

namespace host {

// Every platform service the program uses, one object per platform. The program asks
// createPlatform() for the one that fits the display it runs on; tests build their own.
class Platform {
public:
    virtual ~Platform() = default;

    virtual Screen& screen() = 0;
    virtual Clipboard& clipboard() = 0;
    virtual MessageBox& messages() = 0;
    virtual Beeper& beeper() = 0;
    virtual KeySender& keys() = 0;
    virtual Printer& printer() = 0;
    virtual WindowSystem& windowSystem() = 0;
    HelpFile& helpFile() { return helpFile_; }

private:
    HelpFile helpFile_;
};

// The platform for the running QGuiApplication's display.
std::unique_ptr<Platform> createPlatform();

} // namespace host
