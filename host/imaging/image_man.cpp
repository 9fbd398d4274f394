/*
 * A widget that holds one picture, fills it from a file or the clipboard, and paints it unscaled.
 * Loading, pasting and colour reduction replace image_, which saving and painting then read.
 */
#include "host/imaging/image_man.h"

#include "host/clipboard.h"
#include "host/error.h"
#include "host/imaging/color_quantizer.h"
#include "host/imaging/picture_files.h"
#include "host/numbers.h"
#include "host/screen.h"

#include <QPainter>

namespace host {

namespace {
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
    image_ = readPictureFile(path);
}

void ImageMan::PasteClipboard() {
    QImage pasted = clipboard_.image();
    // Checked before image_ is touched, so a failed paste keeps the held picture.
    if (pasted.isNull()) {
        throw Error(kErrorNoClipboardPicture, QStringLiteral("The clipboard holds no picture"));
    }
    image_ = std::move(pasted);
}

void ImageMan::Refresh() {
    // Only schedules a paint; paintEvent() runs later from the event loop.
    update();
}

void ImageMan::SaveFile(const QString& path) {
    writePictureFile(image_, path, jpegQuality_);
}

std::int32_t ImageMan::ColorCount() const {
    return countColors(image_);
}

void ImageMan::ReduceColors(std::int16_t count, bool uniformPalette, bool dither) {
    image_ = reduceColors(image_, count, dither,
                          uniformPalette ? PaletteChoice::Uniform : PaletteChoice::ForImage);
}

void ImageMan::setWidth(double twips) {
    // Converts to whole pixels and keeps the other dimension: at 15 twips a pixel, 3000 twips give
    // a width of 200.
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
