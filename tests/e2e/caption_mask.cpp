// Draws a caption as the program's windows draw it, in black on white, with a blank margin:
// the e2e tests look for it whole in a screenshot of the same display.
//
//     caption_mask OUT POINTS|default bold|plain CAPTION
//
// writes OUT0.png to OUT3.png: the caption a quarter of a pixel further right each, as the
// toolkit draws text that it centres between two pixels. The drawing is in device pixels, at
// the primary screen's pixel ratio, as windows there are drawn.
// POINTS is the point size of the program's own window font; "default" is the toolkit's
// font, as a window that sets none (a toolkit dialog) uses it. A "&" marks a mnemonic, drawn
// underlined as the window style shows it.
#include "host/ui/twips.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QtMath>

#include <cstdio>

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    if (argc != 5) {
        std::fprintf(stderr, "usage: caption_mask OUT POINTS|default bold|plain CAPTION\n");
        return 2;
    }
    const QString points = QString::fromUtf8(argv[2]);
    const bool bold = QString::fromUtf8(argv[3]) == QLatin1String("bold");
    QFont font = QGuiApplication::font();
    if (points != QLatin1String("default")) {
        font = host::uiFont(points.toDouble(), bold);
    }
    font.setBold(bold);
    const QString caption = QString::fromUtf8(argv[4]);
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic;

    constexpr int kMargin = 4;
    const QFontMetrics metrics(font);
    const QSize size = metrics.size(flags, caption);
    const qreal ratio = app.devicePixelRatio();
    for (int quarter = 0; quarter < 4; ++quarter) {
        QImage image(qCeil((size.width() + 2 * kMargin) * ratio),
                     qCeil((size.height() + 2 * kMargin) * ratio), QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        const QPointF corner(kMargin + quarter / (4 * ratio), kMargin);
        painter.drawText(QRectF(corner, size), flags, caption);
        painter.end();
        const QString file = QString::fromUtf8(argv[1]) + QString::number(quarter) + ".png";
        if (!image.save(file)) {
            std::fprintf(stderr, "caption_mask: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
