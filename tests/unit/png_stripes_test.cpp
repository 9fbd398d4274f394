#include "host/imaging/codecs.h"
#include "tests/support/external_tool.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

using testing_support::differingPixels;
using testing_support::runTool;

// Smooth shading with a little noise, as in a photo: the Paeth filter wins on it.
QImage photo(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int noise = (x * 7919 + y * 104729) % 5;
            image.setPixel(x, y, qRgb((x + noise) % 256, (y * 3 + noise) % 256, (x + y) % 256));
        }
    }
    return image;
}

// Rows of one random line of many colours, each shifted by another amount, as text and
// window edges repeat across a screenshot: unfiltered rows win on it.
QImage flat(int width, int height) {
    std::vector<QRgb> line(std::size_t(2 * width));
    unsigned seed = 12345;
    const auto next = [&seed] {
        return seed = seed * 1103515245 + 12345, seed >> 8;
    };
    for (QRgb& c : line) {
        c = qRgb(int(next() % 8) * 32, int(next() % 8) * 32, int(next() % 16) * 16);
    }
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        const std::size_t shift = next() % std::size_t(width);
        std::copy_n(line.begin() + std::ptrdiff_t(shift), width,
                    reinterpret_cast<QRgb*>(image.scanLine(y)));
    }
    return image;
}

// `count` colours (at most 256) in vertical bands, so a palette picture results.
QImage fewColors(int width, int height, int count) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int i = (x / 3 + y) % count;
            image.setPixel(x, y, qRgb(i, 255 - i, (i * 29) % 256));
        }
    }
    return image;
}

// The filter types pngcheck decodes from the rows, as "0" or "4" or "0 4".
QString rowFilters(const QString& pngcheckOutput) {
    QList<int> seen;
    static const QRegularExpression filterLine(QStringLiteral("^\\s+([0-4]( [0-4])*)( \\(|$)"));
    for (const QString& line : pngcheckOutput.split(u'\n')) {
        const QRegularExpressionMatch m = filterLine.match(line);
        for (const QString& f : m.captured(1).split(u' ', Qt::SkipEmptyParts)) {
            if (!seen.contains(f.toInt())) {
                seen.append(f.toInt());
            }
        }
    }
    std::sort(seen.begin(), seen.end());
    QStringList names;
    for (const int f : seen) {
        names.append(QString::number(f));
    }
    return names.join(u' ');
}

// Pictures split into stripes as large ones are: each stripe deflated on its own, joined into
// one stream, read back pixel for pixel by ImageMagick and checked by pngcheck.
TEST(PngStripes, StripedPicturesReadBackIdentical) {
    struct Case {
        const char* name;
        QImage image;
        std::optional<host::Stripes> stripes; // none: as the encoder chooses
        const char* filters;                  // the row filters expected in the file
    };
    const Case cases[] = {
        {"one row", photo(1000, 1), host::Stripes{1, 1}, "4"},
        {"two rows, a stripe each", photo(1000, 2), host::Stripes{1, 2}, "4"},
        {"stripes not dividing the height", photo(301, 37), host::Stripes{5, 3}, "4"},
        {"many stripes on one thread", photo(301, 37), host::Stripes{4, 1}, "4"},
        {"flat, many stripes", flat(301, 37), host::Stripes{3, 2}, "0"},
        {"rows wider than the window", photo(3001, 9), host::Stripes{2, 2}, "4"},
        {"a window of many rows", flat(40, 2000), host::Stripes{150, 2}, "0"},
        {"large enough to split itself", photo(800, 600), std::nullopt, "4"},
        {"palette, 1 bit", fewColors(61, 37, 2), host::Stripes{3, 2}, "0"},
        {"palette, 2 bits", fewColors(61, 37, 4), host::Stripes{3, 2}, "0"},
        {"palette, 4 bits", fewColors(61, 37, 16), host::Stripes{3, 2}, "0"},
        {"palette, 8 bits", fewColors(61, 37, 200), host::Stripes{5, 3}, "0"},
        {"palette, split itself", fewColors(1500, 800, 256), std::nullopt, "0"},
    };
    QTemporaryDir dir;
    const QString ppm = dir.filePath(QStringLiteral("reference.ppm"));
    const QString png = dir.filePath(QStringLiteral("striped.png"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes =
            c.stripes ? host::pngBytes(c.image, *c.stripes) : host::pngBytes(c.image);
        QFile file(png);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        const auto check = runTool(QStringLiteral("pngcheck"), {QStringLiteral("-vv"), png});
        EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();
        EXPECT_EQ(rowFilters(check.out), QLatin1String(c.filters));
        testing_support::writePpm(c.image, ppm);
        EXPECT_EQ(differingPixels(ppm, png), QStringLiteral("0"));
    }
}

} // namespace
