#include "host/wayland/wayland_clipboard.h"

#include "host/clipboard_picture.h"
#include "host/imaging/picture_limits.h"
#include "host/runtime/log.h"
#include "host/runtime/read_to_end.h"
#include "host/wayland/wayland_connection.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

namespace host {

WaylandClipboard::WaylandClipboard()
    : selection_(std::make_unique<WaylandSelection>(qtWaylandDisplay())) {
    // Qt calls a window of ours focused once the compositor has given it the keyboard.
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focused) {
        if (focused != nullptr && waiting_) {
            // From the event loop: the round trip is not made inside Qt's focus handling.
            QTimer::singleShot(0, this, &WaylandClipboard::claim);
        }
    });
    // The compositor tells the program that has the keyboard which clipboard is now the
    // desktop's, ours included when it took our offer; an offer refused is cancelled instead.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
            [this] { announced_ = true; });
}

void WaylandClipboard::clear() {
    waiting_ = QImage();
    claim();
}

void WaylandClipboard::setImage(const QImage& image) {
    waiting_ = image;
    claim();
}

QImage WaylandClipboard::image() const {
    if (const std::optional<QImage> own = ownPicture()) {
        return *own;
    }
    const std::function<QImage()> read = askForPicture();
    return read ? read() : QImage();
}

void WaylandClipboard::readImage(QObject* receiver, std::function<void(const QImage&)> done) const {
    if (const std::optional<QImage> own = ownPicture()) {
        done(*own);
        return;
    }
    std::function<QImage()> read = askForPicture();
    if (!read) {
        done(QImage());
        return;
    }
    readPictureOnThread(receiver, std::move(read), std::move(done));
}

std::optional<QImage> WaylandClipboard::ownPicture() const {
    if (waiting_) {
        return *waiting_;
    }
    // Qt answers from our own data at once.
    if (QGuiApplication::clipboard()->ownsClipboard()) {
        return qt_.image();
    }
    return std::nullopt;
}

std::function<QImage()> WaylandClipboard::askForPicture() const {
    const char* type = clipboardPictureType(selection_->types());
    if (type == nullptr) {
        return {};
    }
    auto sent = std::make_shared<Descriptor>(selection_->receive(type));
    if (sent->get() < 0) {
        return {};
    }
    return [sent, type] {
        return clipboardPicture(readToEnd(sent->get(), kClipboardAnswerBound, kMaxPictureFileBytes),
                                type);
    };
}

void WaylandClipboard::claim() {
    if (!waiting_ || QGuiApplication::focusWindow() == nullptr) {
        if (waiting_) {
            qCDebug(lcSkrimo, "clipboard: waits until a window of ours has the keyboard");
        }
        return;
    }
    const QImage offered = *waiting_;
    if (offered.isNull()) {
        qt_.clear();
    } else {
        qt_.setImage(offered);
    }
    announced_ = false;
    // The compositor's answer to the offer has come once the round trip is over: the clipboard
    // announced back (taken), or the offer cancelled (refused).
    roundTripWithCompositor();
    const bool owned = QGuiApplication::clipboard()->ownsClipboard();
    const bool taken = offered.isNull() || (owned && announced_);
    qCDebug(lcSkrimo, "clipboard: %s",
            taken ? "taken by the compositor" : "refused, offered again later");
    if (taken && waiting_ && waiting_->cacheKey() == offered.cacheKey()) {
        waiting_.reset();
    }
}

} // namespace host
