/*
 * Holds each service as a member and hands out references to them, so a reference from a getter is
 * valid only while the platform object lives. The members are built in the order of their
 * declaration and destroyed in reverse.
 */
#pragma once

#include "host/cups/cups_printer.h"
#include "host/platform.h"
#include "host/qt/qt_services.h"

namespace host {

// Qt's own services: what every display offers, with the system's printers through CUPS.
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

} // namespace host
