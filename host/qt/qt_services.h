#pragma once

#include "host/beeper.h"
#include "host/clipboard.h"
#include "host/key_sender.h"
#include "host/message_box.h"
#include "host/screen.h"
#include "host/window_system.h"

// The services every Qt display offers, each through Qt's own API.
namespace host {

class QtBeeper : public Beeper {
public:
    void beep() override;
};

class QtClipboard : public Clipboard {
public:
    void clear() override;
    void prepare() override;
    void setImage(const QImage& image) override;
    QImage image() const override;
};

class QtMessageBox : public MessageBox {
public:
    void show(QWidget* parent, const QString& text, MessageIcon icon,
              const QString& title) override;
};

// Posts a press and a release to the widget that has the focus in the active window.
class QtKeySender : public KeySender {
public:
    void sendKey(Qt::Key key) override;
};

// The monitors as Qt reports them, each read through Qt.
class QtScreen : public Screen {
public:
    QSize sizePixels() const override;
    double twipsPerPixelX() const override;
    double twipsPerPixelY() const override;
    QList<Monitor> monitors() const override;
    void grab(const QRect& area, QImage& into) override;
};

// Without a window manager to wait for: lets the pending events run.
class QtWindowSystem : public WindowSystem {
public:
    void waitUntilHidden(QWidget* window) override;
};

} // namespace host
