/*
 * Holds the current picture and carries out loading, saving, colour reduction and printing on it.
 * Saves are counted by SaveHold objects; work that must wait for them is queued in saves_ and
 * posted to the event loop when the last hold ends.
 */
#include "host/imaging/held_image.h"

#include "host/imaging/color_quantizer.h"
#include "host/imaging/exact_palette.h"
#include "host/imaging/picture_files.h"
#include "host/runtime/error_numbers.h"
#include "host/runtime/units.h"

#include <QMetaObject>
#include <QPaintDevice>
#include <QPainter>

#include <utility>

namespace host {

HeldImage::SaveHold::SaveHold(HeldImage& image)
    : image_(image) {
    ++image_.saves_.holds;
}

HeldImage::SaveHold::~SaveHold() {
    // Holds may overlap; only the one that brings the count to zero releases the waiting work.
    if (--image_.saves_.holds > 0) {
        return;
    }
    // The list is emptied before the calls are posted, and each is queued, so none runs inside
    // this destructor.
    for (auto& [context, then] : std::exchange(image_.saves_.waiting, {})) {
        if (!context.isNull()) {
            QMetaObject::invokeMethod(context, std::move(then), Qt::QueuedConnection);
        }
    }
}

void HeldImage::whenNotSaving(QObject* context, std::function<void()> then) {
    if (isBeingSaved()) {
        saves_.waiting.emplace_back(context, std::move(then));
    } else {
        QMetaObject::invokeMethod(context, std::move(then), Qt::QueuedConnection);
    }
}

void HeldImage::load(const QString& path) {
    // Assigned only once the read has returned, so a throw keeps the previous picture.
    image_ = readPictureFile(path);
}

void HeldImage::paste(const QImage& clipboardPicture) {
    if (clipboardPicture.isNull()) {
        throw errors::noClipboardPicture();
    }
    image_ = clipboardPicture;
}

void HeldImage::save(const QString& path) const {
    writePictureFile(image_, path, jpegQuality_);
}

std::int32_t HeldImage::colorCount() const {
    return countColors(image_);
}

bool HeldImage::hasMoreColorsThan(int count) const {
    // ExactPalette::of() also gives none for a null image, which must not count as having too many
    // colours.
    return !image_.isNull() && !ExactPalette::of(image_, count);
}

void HeldImage::reduceColors(std::int16_t count, bool uniformPalette, bool dither) {
    image_ = host::reduceColors(image_, count, dither,
                                uniformPalette ? PaletteChoice::Uniform : PaletteChoice::ForImage);
}

void HeldImage::print(QPainter* document, const QRectF& twips) const {
    if (image_.isNull()) {
        throw errors::noImageToPrint();
    }
    if (document == nullptr || !document->isActive()) {
        throw errors::noPrintDocument();
    }
    const QPaintDevice* device = document->device();
    // Twips become device pixels for each axis separately: at 600 dpi, 2880 twips (two inches)
    // make 1200 pixels.
    const double sx = device->logicalDpiX() / kTwipsPerInch;
    const double sy = device->logicalDpiY() / kTwipsPerInch;
    const QRectF target(QPointF(twips.left() * sx, twips.top() * sy),
                        QPointF(twips.right() * sx, twips.bottom() * sy));
    document->drawImage(target.normalized(), image_);
}

} // namespace host
