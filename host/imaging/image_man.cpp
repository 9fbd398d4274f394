#include "host/imaging/image_man.h"

#include "host/clipboard.h"
#include "host/error.h"
#include "host/numbers.h"
#include "host/screen.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include <cerrno>

namespace host {

namespace {
constexpr int kErrorCannotReadPicture = 30001;
constexpr int kErrorNoClipboardPicture = 30002;
} // namespace

ImageMan::ImageMan(Clipboard& clipboard, const Screen& screen, QWidget* parent)
    : QWidget(parent)
    , clipboard_(clipboard)
    , screen_(screen) {}

void ImageMan::setImageFile(const QString& path) {
    if (path.isEmpty()) {
        image_ = QImage();
        return;
    }
    const QFileInfo info(path);
    if (!info.exists()) {
        throw Error::fromErrno(ENOENT);
    }
    if (!info.isReadable()) {
        throw Error::fromErrno(EACCES);
    }
    QImageReader reader(path);
    QImage loaded = reader.read();
    if (loaded.isNull()) {
        throw Error(kErrorCannotReadPicture,
                    QStringLiteral("Cannot read the picture file: %1").arg(reader.errorString()));
    }
    image_ = std::move(loaded);
}

void ImageMan::PasteClipboard() {
    QImage pasted = clipboard_.image();
    if (pasted.isNull()) {
        throw Error(kErrorNoClipboardPicture, QStringLiteral("The clipboard holds no picture"));
    }
    image_ = std::move(pasted);
}

void ImageMan::Refresh() {
    update();
}

void ImageMan::setWidth(double twips) {
    resize(toInt32(twips / screen_.twipsPerPixelX()), height());
}

void ImageMan::setHeight(double twips) {
    resize(width(), toInt32(twips / screen_.twipsPerPixelY()));
}

void ImageMan::paintEvent(QPaintEvent* /*event*/) {
    if (!image_.isNull()) {
        QPainter(this).drawImage(0, 0, image_);
    }
}

} // namespace host
