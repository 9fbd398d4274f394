#pragma once

#include "host/imaging/image_buffer.h"
#include "host/platform.h"
#include "host/qt/qt_services.h"
#include "tests/support/fake_printer.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>

// Platform services for widget tests: a screen of a chosen size, an in-memory clipboard, and
// recorders for message boxes, beeps and sent keys. Nothing blocks and nothing leaves the
// process.
namespace testing_support {

// A screen whose pixels are `content` (by default a pattern from which every pixel's place can
// be read back: red = x % 256, green = y % 256, blue = x / 256 + 16 * (y / 256)).
class FixedScreen : public host::Screen {
public:
    QSize size{1024, 768};
    double tppX = 15;
    double tppY = 15;
    QImage content;
    QList<QRect> grabs;
    // Runs at each read, while the screen is being read.
    std::function<void()> whileGrabbing;

    static QRgb patternAt(int x, int y) {
        return qRgb(x % 256, y % 256, (x / 256 + 16 * (y / 256)) % 256);
    }

    QSize sizePixels() const override { return size; }
    double twipsPerPixelX() const override { return tppX; }
    double twipsPerPixelY() const override { return tppY; }
    void grab(const QRect& area, QImage& into) override {
        grabs.append(area);
        if (whileGrabbing) {
            whileGrabbing();
        }
        if (content.size() != size) {
            content = QImage(size, QImage::Format_RGB32);
            for (int y = 0; y < size.height(); ++y) {
                for (int x = 0; x < size.width(); ++x) {
                    content.setPixel(x, y, patternAt(x, y));
                }
            }
        }
        host::prepareImage(into, area.size());
        into.fill(Qt::black);
        const QRect part = area.intersected(content.rect());
        for (int y = part.top(); y <= part.bottom(); ++y) {
            for (int x = part.left(); x <= part.right(); ++x) {
                into.setPixel(x - area.x(), y - area.y(), content.pixel(x, y));
            }
        }
    }
};

class MemoryClipboard : public host::Clipboard {
public:
    QImage content;
    int clears = 0;

    void clear() override {
        ++clears;
        content = QImage();
    }
    void setImage(const QImage& image) override { content = image; }
    QImage image() const override { return content; }
};

struct ShownMessage {
    QString text;
    QString title;
    host::MessageIcon icon;
};

// Records each message and answers it at once, as a user pressing OK would.
class RecordingMessageBox : public host::MessageBox {
public:
    QList<ShownMessage> shown;
    // Runs while the message is "on the screen", before OK is pressed.
    std::function<void(const ShownMessage&)> whileShown;

    void show(QWidget* /*parent*/, const QString& text, host::MessageIcon icon,
              const QString& title) override {
        shown.append({text, title, icon});
        if (whileShown) {
            whileShown(shown.back());
        }
    }
};

class CountingBeeper : public host::Beeper {
public:
    int beeps = 0;
    void beep() override { ++beeps; }
};

// Records the keys and delivers them as the real sender does.
class RecordingKeySender : public host::QtKeySender {
public:
    QList<Qt::Key> sent;
    void sendKey(Qt::Key key) override {
        sent.append(key);
        host::QtKeySender::sendKey(key);
    }
};

// Records each window waited for, and lets the pending events run as the plain one does. Holds
// keys while the program is away only when told to, recording whose they are; says hidden
// windows linger (a compositor fading them out) when told to.
class RecordingWindowSystem : public host::QtWindowSystem {
public:
    QList<const QWidget*> waitedFor;
    bool grantsKeyHold = false;
    bool lingers = false;
    bool hiddenWindowsLinger() const override { return lingers; }
    QList<QAction*> heldKeys;
    void waitUntilHidden(QWidget* window) override {
        waitedFor.append(window);
        host::QtWindowSystem::waitUntilHidden(window);
    }
    bool holdKeysWhileAway(const QList<QAction*>& actions) override {
        if (grantsKeyHold) {
            heldKeys = actions;
        }
        return grantsKeyHold;
    }
    void releaseHeldKeys() override { heldKeys.clear(); }
};

class NullPlatform : public host::Platform {
public:
    FixedScreen fixedScreen;
    MemoryClipboard memoryClipboard;
    RecordingMessageBox recordedMessages;
    CountingBeeper countingBeeper;
    RecordingKeySender recordedKeys;
    FakePrinter fakePrinter;
    RecordingWindowSystem plainWindowSystem;

    host::Screen& screen() override { return fixedScreen; }
    host::Clipboard& clipboard() override { return memoryClipboard; }
    host::MessageBox& messages() override { return recordedMessages; }
    host::Beeper& beeper() override { return countingBeeper; }
    host::KeySender& keys() override { return recordedKeys; }
    host::Printer& printer() override { return fakePrinter; }
    host::WindowSystem& windowSystem() override { return plainWindowSystem; }
};

} // namespace testing_support
