#include "host/imaging/color_quantizer.h"
#include "host/imaging/picture_files.h"
#include "host/runtime/error.h"
#include "tests/support/external_tool.h"
#include "tests/support/file_size_limit.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using testing_support::differingPixels;
using testing_support::identify;
using testing_support::runTool;

// Odd width, so that every format's row padding is exercised; more than 256 colours.
QImage manyColors() {
    QImage image(61, 37, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            image.setPixel(x, y, qRgb(x * 4, y * 7, (x * y) % 256));
        }
    }
    return image;
}

// A true-colour picture that uses only `count` colours, in stripes and blocks; each row
// stands `rowsAlike` times over, as rows repeat in the flat areas of a screenshot.
QImage fewColors(int count, int rowsAlike = 1) {
    QImage image(61, 37, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int i = (x / 2 + y / rowsAlike * 31) % count;
            image.setPixel(x, y, qRgb((i * 37) % 256, (i * 91) % 256, 255 - i));
        }
    }
    return image;
}

class PictureFilesTest : public testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }

    // The reference picture as a PPM that no code of ours wrote.
    QString reference(const QImage& image) const {
        const QString ppm = path(QStringLiteral("reference.ppm"));
        testing_support::writePpm(image, ppm);
        return ppm;
    }

    QTemporaryDir dir;
};

TEST_F(PictureFilesTest, LosslessFormatsReadBackIdenticalByOtherDecoders) {
    struct Case {
        const char* name;
        QImage image;
    };
    const Case cases[] = {{"true colour", manyColors()},
                          {"256 colours", fewColors(256)},
                          {"200 colours", fewColors(200)},
                          {"200 colours, rows repeated", fewColors(200, 5)},
                          {"2 colours", fewColors(2)}};
    for (const Case& c : cases) {
        const QString ref = reference(c.image);
        for (const char* ext : {"bmp", "tif", "pcx", "dcx", "png", "gif"}) {
            if (QByteArray(ext) == "gif" && host::countColors(c.image) > 256) {
                continue; // GIF cannot hold it unchanged
            }
            SCOPED_TRACE(std::string(c.name) + " " + ext);
            const QString file = path(QStringLiteral("shot.") + QLatin1String(ext));
            host::writePictureFile(c.image, file, 75);
            EXPECT_EQ(differingPixels(ref, file), QStringLiteral("0"));
            // Our own reader loads the file too, pixel for pixel.
            EXPECT_EQ(host::readPictureFile(file).convertToFormat(QImage::Format_RGB32), c.image);
        }
    }
}

TEST_F(PictureFilesTest, SecondDecodersAcceptTheFiles) {
    const QImage image = manyColors();
    const QImage palette = fewColors(200);

    host::writePictureFile(image, path("rgb.pcx"), 75);
    host::writePictureFile(palette, path("palette.pcx"), 75);
    for (const char* name : {"rgb.pcx", "palette.pcx"}) {
        const QString ppm = path(QStringLiteral("netpbm.ppm"));
        const auto r = runTool(QStringLiteral("sh"),
                               {QStringLiteral("-c"), QStringLiteral("pcxtoppm \"$1\" > \"$2\""),
                                QStringLiteral("sh"), path(name), ppm});
        ASSERT_EQ(r.exitCode, 0) << name << r.err.toStdString();
        EXPECT_EQ(differingPixels(ppm, QString(name) == "rgb.pcx" ? reference(image)
                                                                  : reference(palette)),
                  QStringLiteral("0"))
            << name;
    }

    host::writePictureFile(image, path("rgb.tif"), 75);
    host::writePictureFile(palette, path("palette.tif"), 75);
    const auto rgbInfo = runTool(QStringLiteral("tiffinfo"), {path("rgb.tif")});
    EXPECT_EQ(rgbInfo.exitCode, 0);
    EXPECT_TRUE(rgbInfo.out.contains(QStringLiteral("AdobeDeflate"))) << rgbInfo.out.toStdString();
    EXPECT_TRUE(rgbInfo.out.contains(QStringLiteral("RGB color")));
    const auto paletteInfo = runTool(QStringLiteral("tiffinfo"), {path("palette.tif")});
    EXPECT_TRUE(paletteInfo.out.contains(QStringLiteral("palette color")))
        << paletteInfo.out.toStdString();

    host::writePictureFile(image, path("reduced.gif"), 75);
    const auto gif = runTool(QStringLiteral("giftext"), {path("reduced.gif")});
    EXPECT_EQ(gif.exitCode, 0) << gif.err.toStdString();
    EXPECT_TRUE(gif.out.contains(QStringLiteral("BitsPerPixel = 8"))) << gif.out.toStdString();
    EXPECT_LE(identify(QStringLiteral("%k"), path("reduced.gif")).toInt(), 256);

    host::writePictureFile(image, path("shot.png"), 75);
    host::writePictureFile(palette, path("palette.png"), 75);
    for (const char* name : {"shot.png", "palette.png"}) {
        const auto png = runTool(QStringLiteral("pngcheck"), {path(name)});
        EXPECT_EQ(png.exitCode, 0) << png.out.toStdString();
    }
    EXPECT_EQ(identify(QStringLiteral("%[png:IHDR.color-type-orig]"), path("palette.png")),
              QStringLiteral("3")); // indexed

    // DCX: the container's magic number and a first page right after the offset table.
    host::writePictureFile(image, path("shot.dcx"), 75);
    QFile dcx(path("shot.dcx"));
    ASSERT_TRUE(dcx.open(QIODevice::ReadOnly));
    const QByteArray head = dcx.read(4104);
    EXPECT_EQ(head.left(8), QByteArray("\xB1\x68\xDE\x3A\x04\x10\x00\x00", 8));
    EXPECT_EQ(head.mid(12, 4), QByteArray(4, '\0')); // one page only
    EXPECT_EQ(head.at(4096 + 4), '\x0A');            // the PCX page's manufacturer byte
}

TEST_F(PictureFilesTest, SixteenColourImagesBecomeFourBitBitmaps) {
    const QImage reduced = host::reduceColors(manyColors(), 16, true);
    ASSERT_LE(reduced.colorCount(), 16);
    host::writePictureFile(reduced, path("16.bmp"), 75);
    QFile bmp(path("16.bmp"));
    ASSERT_TRUE(bmp.open(QIODevice::ReadOnly));
    EXPECT_EQ(bmp.read(30).at(28), 4); // bits per pixel
    EXPECT_LE(identify(QStringLiteral("%k"), path("16.bmp")).toInt(), 16);
    EXPECT_EQ(differingPixels(reference(reduced), path("16.bmp")), QStringLiteral("0"));

    host::writePictureFile(manyColors(), path("24.bmp"), 75);
    QFile bmp24(path("24.bmp"));
    ASSERT_TRUE(bmp24.open(QIODevice::ReadOnly));
    EXPECT_EQ(bmp24.read(30).at(28), 24);
}

TEST_F(PictureFilesTest, JpegQualityAndChromaSampling) {
    const QImage image = manyColors();
    const QString ref = reference(image);
    struct Case {
        int quality;
        const char* sampling;
    };
    double previousPsnr = 1000;
    for (const Case& c :
         {Case{100, "1x1,1x1,1x1"}, Case{90, "1x1,1x1,1x1"}, Case{75, "2x2,1x1,1x1"}}) {
        SCOPED_TRACE(c.quality);
        const QString file = path(QStringLiteral("q%1.jpg").arg(c.quality));
        host::writePictureFile(image, file, c.quality);
        EXPECT_EQ(identify(QStringLiteral("%Q"), file).toInt(), c.quality);
        EXPECT_EQ(identify(QStringLiteral("%[jpeg:sampling-factor]"), file),
                  QLatin1String(c.sampling));
        // Quality 100 keeps the picture close; lower qualities lose more.
        const double psnr = testing_support::psnr(ref, file);
        EXPECT_LT(psnr, previousPsnr);
        EXPECT_GE(psnr, c.quality == 100 ? 45 : 0);
        previousPsnr = psnr;
        EXPECT_FALSE(host::readPictureFile(file).isNull());
    }
}

// Pictures written by another program, in the kinds each format has (palettes, run lengths,
// bit fields, interlacing, progressive and grey JPEG, 16-bit PNG, an animation): each is read
// by the reader its signature names, whole.
TEST(PictureFiles, OtherProgramsPicturesAreRead) {
    int read = 0;
    for (const char* folder : {"bmp_reader", "gif_reader", "jpeg_reader", "png_reader"}) {
        const QDir dir(QStringLiteral(SKRIMO_FUZZ_CORPUS_DIR "/") + QLatin1String(folder));
        for (const QString& name : dir.entryList(QDir::Files)) {
            SCOPED_TRACE(qPrintable(name));
            const QImage image = host::readPictureFile(dir.filePath(name));
            EXPECT_EQ(image.size(),
                      name == QStringLiteral("animated.gif") ? QSize(6, 5) : QSize(12, 9));
            ++read;
        }
    }
    EXPECT_EQ(read, 18);
}

TEST_F(PictureFilesTest, ExtensionIsComparedWithoutCase) {
    host::writePictureFile(manyColors(), path("shot.Png"), 75);
    EXPECT_EQ(identify(QStringLiteral("%m"), path("shot.Png")), QStringLiteral("PNG"));
    host::writePictureFile(manyColors(), path("SHOT.TIF"), 75);
    EXPECT_EQ(identify(QStringLiteral("%m"), path("SHOT.TIF")), QStringLiteral("TIFF"));
}

// Nothing is created for an unknown format, and a failed write leaves the old file as it was.
TEST_F(PictureFilesTest, FailuresLeaveExistingFilesIntact) {
    try {
        host::writePictureFile(manyColors(), path("shot.xyz"), 75);
        ADD_FAILURE() << "no error";
    } catch (const host::Error& e) {
        EXPECT_EQ(e.number(), 30010);
        EXPECT_TRUE(e.text().contains(QStringLiteral("nsupported file format")));
        EXPECT_TRUE(e.text().contains(QStringLiteral(".xyz")));
    }
    EXPECT_FALSE(QFile::exists(path("shot.xyz")));

    try {
        host::writePictureFile(manyColors(), path("no/such/folder/shot.png"), 75);
        ADD_FAILURE() << "no error";
    } catch (const host::Error& e) {
        EXPECT_EQ(e.number(), ENOENT);
    }

    // A write that fails half way: the file-size limit stops it with EFBIG, as a full disk
    // would with ENOSPC.
    const QString target = path("old.bmp");
    {
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the old picture");
    }
    int number = 0;
    try {
        const testing_support::FileSizeLimit limit(1000);
        host::writePictureFile(manyColors(), target, 75);
    } catch (const host::Error& e) {
        number = e.number();
    }
    EXPECT_EQ(number, EFBIG);
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("the old picture"));
    // No half-written file stays behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// True-colour bitmaps are written row by row by our own code: byte for byte what Qt's writer
// makes, for every row padding and resolution.
TEST_F(PictureFilesTest, TrueColourBitmapsAreWhatQtWrites) {
    for (const int width : {1, 2, 3, 4, 61}) {
        QImage image = manyColors().copy(0, 0, width, 37);
        image.setDotsPerMeterX(3780 + width);
        image.setDotsPerMeterY(2835);
        for (const QImage& source : {image, image.convertToFormat(QImage::Format_ARGB32)}) {
            SCOPED_TRACE("width " + std::to_string(width) + ", format " +
                         std::to_string(source.format()));
            host::writePictureFile(source, path("ours.bmp"), 75);
            QByteArray qts;
            QBuffer buffer(&qts);
            buffer.open(QIODevice::WriteOnly);
            ASSERT_TRUE(source.convertToFormat(QImage::Format_RGB32).save(&buffer, "BMP"));
            QFile ours(path("ours.bmp"));
            ASSERT_TRUE(ours.open(QIODevice::ReadOnly));
            EXPECT_EQ(ours.readAll(), qts);
        }
    }
}

// Where the writer says a BMP reads back unchanged, reading it back gives the very image: the
// save road then leaves the reading out.
TEST_F(PictureFilesTest, BitmapsSaidToReadBackUnchangedDo) {
    QImage dense = manyColors();
    dense.setDotsPerMeterX(5000);
    dense.setDotsPerMeterY(2835);
    QImage doubled = manyColors();
    doubled.setDevicePixelRatio(2);
    QImage labelled = manyColors();
    labelled.setText(QStringLiteral("Title"), QStringLiteral("shot"));
    const struct {
        const char* name;
        QImage image;
        bool unchanged;
    } cases[] = {
        {"true colour", manyColors(), true},
        {"true colour, unusual resolution", dense, true},
        {"with alpha", manyColors().convertToFormat(QImage::Format_ARGB32), false},
        {"palette", fewColors(40).convertToFormat(QImage::Format_Indexed8), false},
        {"device pixel ratio 2", doubled, false},
        {"with a text", labelled, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(host::bmpReadsBackUnchanged(c.image), c.unchanged) << c.name;
        if (!c.unchanged) {
            continue;
        }
        host::writePictureFile(c.image, path("round.bmp"), 75);
        const QImage read = host::readPictureFile(path("round.bmp"));
        EXPECT_EQ(read, c.image) << c.name;
        EXPECT_EQ(read.format(), c.image.format()) << c.name;
        EXPECT_EQ(read.dotsPerMeterX(), c.image.dotsPerMeterX()) << c.name;
        EXPECT_EQ(read.dotsPerMeterY(), c.image.dotsPerMeterY()) << c.name;
        EXPECT_EQ(read.devicePixelRatio(), c.image.devicePixelRatio()) << c.name;
        EXPECT_EQ(read.textKeys(), c.image.textKeys()) << c.name;
    }
}

TEST_F(PictureFilesTest, LinkAtTheTargetIsReplacedNotFollowed) {
    const QString victim = path("victim.txt");
    {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    ASSERT_TRUE(QFile::link(victim, path("temp.bmp")));
    host::writePictureFile(manyColors(), path("temp.bmp"), 75);
    EXPECT_FALSE(QFileInfo(path("temp.bmp")).isSymLink());
    QFile f(victim);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("keep me"));
}

TEST(ColorReduction, CountsAndReducesColours) {
    EXPECT_EQ(host::countColors(fewColors(200)), 200);
    EXPECT_EQ(host::countColors(QImage()), 0);
    const QImage many = manyColors();
    ASSERT_GT(host::countColors(many), 256);
    for (const bool dither : {false, true}) {
        for (const auto choice : {host::PaletteChoice::ForImage, host::PaletteChoice::Uniform}) {
            for (const int count : {256, 16, 2}) {
                const QImage reduced = host::reduceColors(many, count, dither, choice);
                EXPECT_EQ(reduced.format(), QImage::Format_Indexed8);
                EXPECT_LE(host::countColors(reduced), count) << count;
                EXPECT_EQ(reduced.size(), many.size());
            }
        }
    }
    // Few enough colours already: kept exactly.
    const QImage few = fewColors(16);
    EXPECT_EQ(host::reduceColors(few, 16, true).convertToFormat(QImage::Format_RGB32), few);
}

// Each way of reducing colours keeps a screenshot close to the original, as ImageMagick reads
// the GIF back: a flat colour, a wrong palette or noisy diffusion falls below the floor.
TEST_F(PictureFilesTest, ReducedScreenshotsStayCloseToTheOriginal) {
    const QImage shot = QImage(QStringLiteral(SKRIMO_FIXTURES_DIR "/desktop-400x300.png"))
                            .convertToFormat(QImage::Format_RGB32);
    ASSERT_GT(host::countColors(shot), 256);
    const QString ref = reference(shot);
    struct Case {
        const char* name;
        int colours; // 0: saved as GIF without a reduction first
        bool dither;
        host::PaletteChoice choice;
        double floorDb;
    };
    using enum host::PaletteChoice;
    // Floors a little below what the reducer reaches; one flat colour scores 11.6 dB here.
    const Case cases[] = {
        {"saved as GIF", 0, true, ForImage, 54.5},
        {"256, diffusion", 256, true, ForImage, 54.5},
        {"256, nearest", 256, false, ForImage, 54.5},
        {"16, diffusion", 16, true, ForImage, 29.5},
        {"16, nearest", 16, false, ForImage, 31.5},
        {"256 uniform, diffusion", 256, true, Uniform, 22.5},
        {"256 uniform, nearest", 256, false, Uniform, 25.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QStringLiteral("reduced.gif"));
        host::writePictureFile(
            c.colours == 0 ? shot : host::reduceColors(shot, c.colours, c.dither, c.choice), file,
            75);
        EXPECT_LE(identify(QStringLiteral("%k"), file).toInt(), c.colours == 0 ? 256 : c.colours);
        const double psnr = testing_support::psnr(ref, file);
        EXPECT_GE(psnr, c.floorDb);
    }
}

} // namespace
