#pragma once

#include "host/qt/qt_services.h"

#include <QByteArray>

#include <chrono>
#include <optional>

namespace host {

// The clipboard through Qt, except that another program's picture is read on a connection and
// a thread of our own, each answer of its owner awaited for a short bound only. Qt waits
// seconds for each answer, again and again, on the program's own thread, so an owner that
// never answers (or answers the list of its formats and never sends the picture, as the
// clipboard bridges of virtual machines and remote desktops do) would freeze the program; here
// the clipboard then counts as holding no picture.
class X11Clipboard : public QtClipboard {
public:
    QImage image() const override;
    void readImage(QObject* receiver, std::function<void(const QImage&)> done) const override;
};

// The picture that the owner of the CLIPBOARD selection offers (PNG where it offers that, else
// another picture format that Skrimo reads), or a null image when there is none, it cannot be
// read, or the owner lets one of its answers wait longer than the bound. Blocks the calling
// thread: call it on one of its own.
QImage readClipboardPicture(std::chrono::milliseconds bound);

} // namespace host
