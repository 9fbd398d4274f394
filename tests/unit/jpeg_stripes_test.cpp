/*
 * Compresses pictures to JPEG in stripes and checks the result with an outside decoder, djpeg. The
 * first test writes each picture twice, in stripes and in one piece, decodes both files and
 * compares pixels, restart markers and density. The second makes a row or libjpeg fail and checks
 * that the error comes out of the call that writes. Synthetic pictures stand in for screenshots,
 * with a fixed seed so that every run compresses the same pixels.
 */
#include "host/imaging/jpeg_stripes.h"
#include "host/runtime/error.h"
#include "host/runtime/error_numbers.h"
#include "tests/support/external_tool.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using testing_support::runTool;

// A screenshot's mix: gradients, noise as in a photo, and lines of dark, sharp-edged marks as
// text makes. The dots per inch go into the file.
QImage screenLike(int width, int height, int dpiX = 96, int dpiY = 96) {
    QImage image(width, height, QImage::Format_RGB32);
    unsigned seed = 12345;
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // Unsigned arithmetic wraps, which this generator relies on. The seed runs on from row
            // to row, so the noise does not repeat on each line.
            seed = seed * 1103515245 + 12345;
            const int noise = int(seed >> 27); // 0 to 31
            // Marks fill 9 of every 12 rows and, within the first 60 of every 97 columns, 3 of
            // every 11 pixels. The pattern shifts with each band of 12 rows, as y / 12 grows.
            const bool mark = y % 12 < 9 && (x * 7 + y / 12 * 5) % 11 < 3 && x % 97 < 60;
            line[x] = mark ? qRgb(20, 20, 40)
                           : qRgb((x * 200 / width + noise) % 256, (y * 255 / height) % 256,
                                  (x + y + noise) % 256);
        }
    }
    // QImage keeps whole dots per meter: 150 dots per inch become 5906, which the test's reverse
    // calculation rounds back to 150.
    image.setDotsPerMeterX(int(std::lround(dpiX / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(dpiY / 0.0254)));
    return image;
}

void writeFile(const host::JpegPicture& picture, host::Stripes stripes, const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The pieces are appended as they come, so the writer has to deliver them in file order,
    // whichever thread compressed them. The file is closed on return, before djpeg opens it.
    host::writeJpegStripes(picture, stripes, [&file](const std::uint8_t* data, std::size_t size) {
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    });
}

// What djpeg, decoding a file into a PPM, tells of it at its most talkative.
struct Decoded {
    // Stays -1 unless the tool's result replaces it, so it can't pass for success.
    int exitCode = -1; // 2 for warnings, such as restart markers out of place
    QByteArray pixels;
    int restartInterval = 0;
    int restartMarkers = 0;
    QString density; // as "150x72 1", 1 for dots per inch
};

Decoded decode(const QString& jpeg) {
    const QString ppm = jpeg + QStringLiteral(".ppm");
    const auto r = runTool(QStringLiteral("djpeg"),
                           {QStringLiteral("-verbose"), QStringLiteral("-verbose"),
                            QStringLiteral("-verbose"), QStringLiteral("-outfile"), ppm, jpeg});
    Decoded decoded;
    decoded.exitCode = r.exitCode;
    static const QRegularExpression interval(QStringLiteral("Define Restart Interval (\\d+)"));
    // Without a match the captured text is empty and toInt gives 0, which is the value expected of
    // a file in one piece.
    decoded.restartInterval = interval.match(r.err).captured(1).toInt();
    static const QRegularExpression density(
        QStringLiteral("JFIF APP0 .* density (\\d+x\\d+) +(\\d)"));
    const QRegularExpressionMatch jfif = density.match(r.err);
    decoded.density = jfif.captured(1) + u' ' + jfif.captured(2);
    // MultilineOption lets the pattern match each line of the trace on its own, so every marker
    // reported there is counted once.
    static const QRegularExpression marker(QStringLiteral("^\\s*RST\\d\\s*$"),
                                           QRegularExpression::MultilineOption);
    for (auto it = marker.globalMatch(r.err); it.hasNext(); it.next()) {
        ++decoded.restartMarkers;
    }
    QFile file(ppm);
    if (file.open(QIODevice::ReadOnly)) {
        decoded.pixels = file.readAll();
    }
    return decoded;
}

// Pictures split into stripes joined by restart markers: djpeg reads them without a warning,
// with a restart marker between each two stripes, to exactly the pixels it reads from the same
// picture compressed in one piece.
TEST(JpegStripes, StripedPicturesDecodeAsOnePiece) {
    struct Case {
        const char* name;
        QImage image;
        int quality;
        std::optional<host::Stripes> stripes; // none: as the encoder chooses
        // This can be less than the stripe height asked for, which is rounded down to whole MCU
        // rows: 40 becomes 32 with MCUs of 16 rows. It is never less than one MCU row, so 8
        // becomes 16.
        int stripeRows;                       // the rows each stripe should get; 0 for one piece
    };
    const Case cases[] = {
        {"height not a multiple of 8, 4:4:4", screenLike(301, 157), 100, host::Stripes{16, 3}, 16},
        {"width not a multiple of 8", screenLike(299, 100), 100, host::Stripes{24, 2}, 24},
        {"4:2:0, rounded down to 16-row MCUs", screenLike(301, 157), 75, host::Stripes{40, 2}, 32},
        {"4:2:0, at least one MCU row", screenLike(301, 157), 75, host::Stripes{8, 2}, 16},
        {"restart markers wrap, one thread", screenLike(120, 333), 100, host::Stripes{8, 1}, 8},
        {"several threads", screenLike(640, 480), 90, host::Stripes{24, 4}, 24},
        {"restart interval at its 16-bit limit", screenLike(40000, 120), 100, host::Stripes{112, 2},
         104},
        {"density other across than down", screenLike(301, 157, 150, 72), 100, host::Stripes{16, 2},
         16},
        {"small enough for one piece", screenLike(200, 150), 100, std::nullopt, 0},
    };
    QTemporaryDir dir;
    const QString striped = dir.filePath(QStringLiteral("striped.jpg"));
    const QString whole = dir.filePath(QStringLiteral("whole.jpg"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const host::JpegPicture picture = host::jpegPictureOf(c.image, c.quality);
        writeFile(picture, c.stripes.value_or(host::jpegStripesFor(picture)), striped);
        // A stripe as tall as the picture leaves nothing to split, which gives the reference file
        // without restart markers.
        writeFile(picture, host::Stripes{c.image.height(), 1}, whole);
        const Decoded fromStripes = decode(striped);
        const Decoded fromWhole = decode(whole);
        EXPECT_EQ(fromStripes.exitCode, 0);
        ASSERT_EQ(fromWhole.exitCode, 0);
        EXPECT_EQ(fromWhole.restartMarkers, 0);
        ASSERT_FALSE(fromWhole.pixels.isEmpty());
        // Compared inside EXPECT_TRUE so that a failure does not print the pixel data.
        EXPECT_TRUE(fromStripes.pixels == fromWhole.pixels);

        // From quality 90 up the cases expect 4:4:4 with MCUs of 8 by 8 pixels, below that 4:2:0
        // with 16 by 16. A case with another quality has to fit this rule.
        const int mcu = c.quality >= 90 ? 8 : 16;
        // Rounded up, as the last stripe may be shorter: 157 rows in stripes of 16 make 10 stripes
        // and so 9 markers between them.
        const int stripes =
            c.stripeRows == 0 ? 1 : (c.image.height() + c.stripeRows - 1) / c.stripeRows;
        EXPECT_EQ(fromStripes.restartMarkers, stripes - 1);
        // The interval counts MCUs: a width of 301 takes 38 MCUs of 8 pixels, times 16 / 8 rows
        // makes 76. The file stores it in 16 bits, at most 65535. At a width of 40000, 112 rows
        // would need 5000 * 14 = 70000, so the stripes shrink to 104 rows and 65000.
        EXPECT_EQ(fromStripes.restartInterval,
                  (c.image.width() + mcu - 1) / mcu * c.stripeRows / mcu);
        EXPECT_EQ(fromStripes.density, QStringLiteral("%1x%2 1")
                                           .arg(std::lround(c.image.dotsPerMeterX() * 0.0254))
                                           .arg(std::lround(c.image.dotsPerMeterY() * 0.0254)));
    }
}

// A failure in a stripe, of libjpeg or of the rows, on whichever thread, reaches the caller
// once every thread has stopped (a thread still running would end the test program).
TEST(JpegStripes, FailuresReachTheCaller) {
    struct Case {
        const char* name;
        int width;
        host::Stripes stripes;
        // With 64 rows in stripes of 8, row 0 lies in the first stripe and row 63 in the last. No
        // row is numbered -1, so that case leaves the failing to libjpeg.
        int failingRow; // -1: none
        const char* error;
    };
    const Case cases[] = {
        {"a row of the first stripe", 64, {8, 3}, 0, "row failed"},
        {"a row of the last stripe, one thread", 64, {8, 1}, 63, "row failed"},
        {"too wide for JPEG, libjpeg fails on every thread",
         70000,
         {8, 3},
         -1,
         "JPEG: Maximum supported image dimension is 65500 pixels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<QRgb> row(std::size_t(c.width), qRgb(10, 200, 30));
        // Every row number returns the same pixels. Several threads may call this at once, which
        // works because it only reads, and row and c outlive the call.
        const host::JpegPicture picture{c.width, 64, 100, 0, 0, [&](int y) {
                                            if (y == c.failingRow) {
                                                throw std::runtime_error("row failed");
                                            }
                                            return reinterpret_cast<const std::uint8_t*>(
                                                row.data());
                                        }};
        try {
            host::writeJpegStripes(picture, c.stripes, [](const std::uint8_t*, std::size_t) {});
            // Reached only if nothing was thrown; without it a lost error would pass the test.
            ADD_FAILURE() << "no error";
        } catch (const host::Error& e) {
            // A libjpeg failure arrives as the program's own error, with a number and libjpeg's
            // message after "JPEG: ".
            EXPECT_EQ(e.number(), host::kErrorCannotWritePicture);
            EXPECT_EQ(e.text(), QLatin1String(c.error));
        } catch (const std::runtime_error& e) {
            // An exception thrown by the row function keeps its own message on the way from a
            // worker thread to the caller.
            EXPECT_EQ(std::string(e.what()), c.error);
        }
    }
}

} // namespace
