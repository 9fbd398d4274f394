// Writes the program's icon, as the program draws it, as PNG files for the hicolor icon theme:
// DIR/NxN/apps/skrimo.png for each size N given.
//
//     write_icon_pngs DIR 16 32 48
#include "app/app_icon.h"

#include <QDir>
#include <QImage>
#include <QString>

#include <cstdio>

namespace {

constexpr int kDrawnSize = 32; // the size at which the program draws its icon

// The icon at the given size. Whole multiples keep each drawn pixel a sharp square; other
// sizes take each pixel's share of the drawing (the drawing magnified by the size, then every
// block of pixels averaged), as a vector renderer covers a pixel.
QImage iconAt(int size) {
    const QImage drawn = skrimoIconImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (size % kDrawnSize == 0) {
        return drawn.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    const int magnified = kDrawnSize * size;
    return drawn.scaled(magnified, magnified, Qt::IgnoreAspectRatio, Qt::FastTransformation)
        .scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s DIR SIZE...\n", argv[0]);
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    for (int i = 2; i < argc; ++i) {
        bool ok = false;
        const int size = QString::fromLatin1(argv[i]).toInt(&ok);
        if (!ok || size < 1 || size > 1024) {
            std::fprintf(stderr, "not an icon size: %s\n", argv[i]);
            return 2;
        }
        const QString folder = QStringLiteral("%1x%1/apps").arg(size);
        const QString file = root.filePath(folder + QStringLiteral("/skrimo.png"));
        if (!root.mkpath(folder) ||
            !iconAt(size).convertToFormat(QImage::Format_ARGB32).save(file, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
