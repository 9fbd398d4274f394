#include "host/wayland/wayland_clipboard.h"

#include "host/runtime/log.h"
#include "host/wayland/wayland_connection.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

namespace host {

WaylandClipboard::WaylandClipboard() {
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
    return waiting_ ? *waiting_ : qt_.image();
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
