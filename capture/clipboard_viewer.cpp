#include "capture/clipboard_viewer.h"

#include "host/imaging/image_buffer.h"
#include "host/platform.h"
#include "host/runtime/log.h"
#include "host/runtime/numbers.h"
#include "host/ui/form_geometry.h"
#include "host/ui/twips.h"

#include <QEvent>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>

namespace capture {

ClipboardViewer::ClipboardViewer(host::Platform& platform)
    : QWidget(nullptr, Qt::Window)
    , platform_(platform) {
    setObjectName(QStringLiteral("clipboardViewer"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Skrimo Clipboard Viewer"));
    setFont(host::uiFont(8.25, true));
    form_ = new host::FormGeometry(this, platform_.screen(), host::FormGeometry::Sizing::Resizable);
    form_->setLeft(2295);
    form_->setTop(3495);
    form_->setWidth(11325);
    form_->setHeight(8565);

    focusHolder_ = new QLineEdit(this);
    focusHolder_->setObjectName(QStringLiteral("focusHolder"));
    focusHolder_->setFrame(false);
    host::placeTwips(focusHolder_, 720, 360, 780, 375, platform_.screen());
    // Beyond the right edge: it holds the focus without covering the picture.
    focusHolder_->move(host::toInt32(platform_.screen().sizePixels().width()), focusHolder_->y());
}

void ClipboardViewer::readClipboard() {
    // Only the answer to the latest read is shown: an earlier one may come after it.
    const quint64 read = ++reads_;
    platform_.clipboard().readImage(this, [this, read](const QImage& picture) {
        if (read == reads_) {
            showPicture(picture);
        }
    });
}

void ClipboardViewer::showPicture(QImage picture) {
    // A clipboard that cannot be read, or holds no picture, gives the plain background.
    if (picture.cacheKey() == picture_.cacheKey()) {
        return; // the picture on show: a repaint would change no pixel
    }
    host::releaseInBackground(picture_);
    picture_ = std::move(picture);
    update();
}

void ClipboardViewer::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        readClipboard();
    }
    QWidget::changeEvent(event);
}

void ClipboardViewer::paintEvent(QPaintEvent* event) {
    // Each pixel is written once: the picture where it lies, the background elsewhere.
    QPainter p(this);
    const QRegion background = event->region().subtracted(QRegion(picture_.rect()));
    for (const QRect& area : event->region().intersected(picture_.rect())) {
        p.drawImage(area.topLeft(), picture_, area);
    }
    for (const QRect& area : background) {
        p.fillRect(area, palette().color(QPalette::Base));
    }
    qCDebug(lcTrace, "viewer painted");
}

} // namespace capture
