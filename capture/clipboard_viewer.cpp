#include "capture/clipboard_viewer.h"

#include "capture/picture_view.h"
#include "host/platform.h"
#include "host/ui/form_geometry.h"
#include "host/ui/screen_reader.h"
#include "host/ui/twips.h"

#include <QEvent>
#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWindow>

namespace capture {

ClipboardViewer::ClipboardViewer(host::Platform& platform)
    : QWidget(nullptr, Qt::Window)
    , platform_(platform) {
    setObjectName(QStringLiteral("clipboardViewer"));
    host::setAccessibleRole(this, QAccessible::Window);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Skrimo Clipboard Viewer"));
    setFont(host::uiFont(8.25, true));

    view_ = new PictureView;
    scroller_ = new QScrollArea(this);
    scroller_->setObjectName(QStringLiteral("pictureScroller"));
    scroller_->setFrameShape(QFrame::NoFrame);
    // The picture takes the focus, not its frame: the keys that scroll reach the scroll area
    // from it all the same.
    scroller_->setFocusPolicy(Qt::NoFocus);
    // The picture fills the window where it is smaller, so the focus always lies on something
    // seen; where it is larger, the scroll bars show the rest.
    scroller_->setWidgetResizable(true);
    scroller_->setWidget(view_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroller_);
    // The window's focus from the start: a screen reader names what has it.
    view_->setFocus();

    form_ = new host::FormGeometry(this, platform_.screen(), host::FormGeometry::Sizing::Resizable);
    form_->setLeft(2295);
    form_->setTop(3495);
    form_->setWidth(11325);
    form_->setHeight(8565);
}

const QImage& ClipboardViewer::picture() const {
    return view_->picture();
}

void ClipboardViewer::readClipboard() {
    // Only the answer to the latest read is shown: an earlier one may come after it.
    const quint64 read = ++reads_;
    platform_.clipboard().readImage(this, [this, read](const QImage& picture) {
        // A clipboard that cannot be read, or holds no picture, gives the plain background.
        if (read == reads_) {
            view_->setPicture(picture);
        }
    });
}

void ClipboardViewer::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        readClipboard();
    }
    QWidget::changeEvent(event);
}

void ClipboardViewer::showEvent(QShowEvent* event) {
    // On a monitor of another scale the picture takes another number of window pixels.
    connect(windowHandle(), &QWindow::screenChanged, view_, &PictureView::fitToRatio,
            Qt::UniqueConnection);
    view_->fitToRatio();
    QWidget::showEvent(event);
}

void ClipboardViewer::keyPressEvent(QKeyEvent* event) {
    QScrollBar* across = scroller_->horizontalScrollBar();
    QScrollBar* down = scroller_->verticalScrollBar();
    switch (event->key()) {
    case Qt::Key_Escape:
        close();
        break;
    case Qt::Key_Home:
        across->setValue(across->minimum());
        down->setValue(down->minimum());
        break;
    case Qt::Key_End:
        across->setValue(across->maximum());
        down->setValue(down->maximum());
        break;
    default:
        QWidget::keyPressEvent(event);
        break;
    }
}

} // namespace capture
