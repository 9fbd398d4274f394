#pragma once

#include "host/beeper.h"
#include "host/clipboard.h"
#include "host/cups_printer.h"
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

// Qt's own services: what every display offers.
class QtPlatform : public Platform {
public:
    Screen& screen() override { return screen_; }
    Clipboard& clipboard() override { return clipboard_; }
    MessageBox& messages() override { return messages_; }
    Beeper& beeper() override { return beeper_; }
    KeySender& keys() override { return keys_; }
    Printer& printer() override { return printer_; }
    WindowSystem& windowSystem() override { return windowSystem_; }

private:
    QtScreen screen_;
    QtClipboard clipboard_;
    QtMessageBox messages_;
    QtBeeper beeper_;
    QtKeySender keys_;
    CupsPrinter printer_;
    QtWindowSystem windowSystem_;
};

// The platform for the running QGuiApplication's display.
std::unique_ptr<Platform> createPlatform();

} // namespace host
