#pragma once

#include "host/platform.h"

#include <QImage>

namespace host {

// A clipboard that stays inside the program: what is put on it is read back from it, and the
// desktop's clipboard never learns of it.
class PrivateClipboard : public Clipboard {
public:
    void clear() override { image_ = QImage(); }
    void setImage(const QImage& image) override { image_ = image; }
    QImage image() const override { return image_; }

private:
    QImage image_;
};

// Another platform's services, but with a clipboard of its own: a capture made through it
// leaves the desktop's clipboard as it was.
class PrivateClipboardPlatform : public Platform {
public:
    explicit PrivateClipboardPlatform(Platform& shared)
        : shared_(shared) {}

    Screen& screen() override { return shared_.screen(); }
    Clipboard& clipboard() override { return clipboard_; }
    MessageBox& messages() override { return shared_.messages(); }
    Beeper& beeper() override { return shared_.beeper(); }
    KeySender& keys() override { return shared_.keys(); }
    Printer& printer() override { return shared_.printer(); }
    WindowSystem& windowSystem() override { return shared_.windowSystem(); }

private:
    Platform& shared_;
    PrivateClipboard clipboard_;
};

} // namespace host
