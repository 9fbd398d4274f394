/*
 * Prints the held picture into the rectangle set beforehand through the print edge setters, on the
 * painter given to setPrinterDC().
 */
#include "host/imaging/image_man.h"

#include "host/error.h"
#include "host/twips.h"

#include <QPaintDevice>
#include <QPainter>

namespace host {

namespace {
constexpr int kErrorNoImage = 30311;
constexpr int kErrorNoPrinterDC = 30312;
} // namespace

void ImageMan::PrintImage() {
    if (image_.isNull()) {
        throw Error(kErrorNoImage, QStringLiteral("There is no image to print"));
    }
    // An inactive painter has no device to ask for its resolution below.
    if (printerDC_ == nullptr || !printerDC_->isActive()) {
        throw Error(kErrorNoPrinterDC, QStringLiteral("No print document is open"));
    }
    const QPaintDevice* device = printerDC_->device();
    const double sx = device->logicalDpiX() / kTwipsPerInch;
    const double sy = device->logicalDpiY() / kTwipsPerInch;
    const QRectF target(QPointF(printLeft_ * sx, printTop_ * sy),
                        QPointF(printRight_ * sx, printBottom_ * sy));
    // Normalising swaps edges given in reverse order, so the rectangle has no negative width or
    // height.
    printerDC_->drawImage(target.normalized(), image_);
}

} // namespace host
