#include "host/imaging/color_quantizer.h"
#include "host/imaging/held_image.h"
#include "host/imaging/picture_files.h"
#include "host/runtime/error.h"
#include "output/save_step.h"
#include "tests/support/external_tool.h"
#include "tests/support/file_at_name.h"
#include "tests/support/system_error_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using testing_support::differingPixels;
using testing_support::identify;

QImage gradient(int colors) {
    QImage image(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int i = (x + y * 64) % colors;
            image.setPixel(x, y, qRgb(i % 256, (i * 7) % 256, (i / 7) % 256));
        }
    }
    return image;
}

class SaveStepTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(appFolder)); }

    void hold(const QImage& picture) { image.paste(picture); }
    QString path(const QString& name) const { return dir.filePath(name); }
    void save(const QString& name, bool sixteen = false, const QString& app = {}) {
        output::saveStep(image, app.isEmpty() ? appFolder : app, path(name), sixteen);
    }
    QString reference(const QImage& picture) const {
        const QString ppm = path(QStringLiteral("reference.ppm"));
        testing_support::writePpm(picture, ppm);
        return ppm;
    }

    host::HeldImage image;
    QTemporaryDir dir;
    QString appFolder = dir.filePath(QStringLiteral("app")) + u'/';
};

TEST_F(SaveStepTest, GifReducesOnlyImagesWithMoreThan256Colours) {
    hold(gradient(256));
    const QImage exact = image.image();
    save(QStringLiteral("exact.gif"));
    EXPECT_EQ(image.image(), exact); // not touched
    EXPECT_EQ(differingPixels(reference(exact), path("exact.gif")), QStringLiteral("0"));

    hold(gradient(3000));
    ASSERT_GT(image.colorCount(), 256);
    save(QStringLiteral("shot.Gif"));
    EXPECT_LE(identify(QStringLiteral("%k"), path("shot.Gif")).toInt(), 256);
    // The reduction stays: a later BMP save writes the reduced picture.
    EXPECT_LE(image.colorCount(), 256);
    save(QStringLiteral("after.bmp"));
    EXPECT_EQ(differingPixels(path("shot.Gif"), path("after.bmp")), QStringLiteral("0"));
}

TEST_F(SaveStepTest, SixteenColourOptionOnlyOnTheBitmapRoad) {
    hold(gradient(3000));
    const std::int32_t colors = image.colorCount();
    save(QStringLiteral("plain.bmp"), false);
    save(QStringLiteral("plain.png"), true); // the option means nothing here
    EXPECT_EQ(image.colorCount(), colors);
    EXPECT_EQ(identify(QStringLiteral("%z"), path("plain.bmp")), QStringLiteral("8"));

    save(QStringLiteral("sixteen.Bmp"), true);
    QFile bmp(path("sixteen.Bmp"));
    ASSERT_TRUE(bmp.open(QIODevice::ReadOnly));
    EXPECT_EQ(bmp.read(30).at(28), 4); // 4 bits per pixel
    EXPECT_LE(identify(QStringLiteral("%k"), path("sixteen.Bmp")).toInt(), 16);
    save(QStringLiteral("later.tif"));
    EXPECT_LE(identify(QStringLiteral("%k"), path("later.tif")).toInt(), 16);

    // No colour-count test: an image that already has few colours is reduced all the same,
    // which keeps its colours and writes it as a 4-bit bitmap.
    hold(gradient(5));
    save(QStringLiteral("five.bmp"), true);
    EXPECT_EQ(identify(QStringLiteral("%k"), path("five.bmp")), QStringLiteral("5"));
}

TEST_F(SaveStepTest, JpegGoesThroughTheScratchBitmap) {
    hold(gradient(3000));
    const QString ref = reference(image.image());
    save(QStringLiteral("shot.Jpg"));
    const QString scratch = appFolder + QStringLiteral("temp.bmp");
    EXPECT_TRUE(QFile::exists(scratch));
    EXPECT_EQ(differingPixels(ref, scratch), QStringLiteral("0"));
    EXPECT_EQ(image.jpegQuality(), 100);
    EXPECT_EQ(identify(QStringLiteral("%Q"), path("shot.Jpg")), QStringLiteral("100"));
    EXPECT_GE(testing_support::psnr(ref, path("shot.Jpg")), 45);
    // The held image is now the one the scratch file holds.
    EXPECT_EQ(image.image(), host::readPictureFile(scratch));
    EXPECT_EQ(image.image().format(), host::readPictureFile(scratch).format());

    // A second JPG save replaces the scratch file; a palette image is read back as a palette
    // image.
    hold(gradient(40));
    image.reduceColors(16, false, true);
    const QImage reduced = image.image();
    save(QStringLiteral("second.jpg"));
    EXPECT_EQ(differingPixels(reference(reduced), scratch), QStringLiteral("0"));
    EXPECT_EQ(image.image(), host::readPictureFile(scratch));
    EXPECT_EQ(image.image().format(), QImage::Format_Indexed8);
    EXPECT_GE(testing_support::psnr(reference(reduced), path("second.jpg")), 45);
}

// A folder path that runs through a plain file: nobody, not even root, can create files there,
// and the error is the same on every machine.
QString unwritableFolder(const QTemporaryDir& dir) {
    QFile plain(dir.filePath(QStringLiteral("plain")));
    EXPECT_TRUE(plain.open(QIODevice::WriteOnly));
    return plain.fileName() + QStringLiteral("/app/");
}

// The permission bits, as `ls -l` shows them.
unsigned modeOf(const QString& file) {
    struct stat status {};
    EXPECT_EQ(::stat(QFile::encodeName(file).constData(), &status), 0);
    return status.st_mode & 07777;
}

TEST_F(SaveStepTest, ScratchFileIsPrivate) {
    hold(gradient(3000));
    const QString scratch = appFolder + QStringLiteral("temp.bmp");
    save(QStringLiteral("first.jpg"));
    EXPECT_EQ(modeOf(scratch), 0600U);
    // One left readable by everyone, as older versions wrote it, becomes private too.
    ASSERT_TRUE(QFile::setPermissions(scratch, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ReadGroup |
                                                   QFileDevice::ReadOther));
    save(QStringLiteral("second.jpg"));
    EXPECT_EQ(modeOf(scratch), 0600U);
}

// Whatever stands at the scratch file's name, the save puts a new, private file there and
// leaves the file that a link there leads to as it was.
TEST_F(SaveStepTest, ScratchFileIsPrivateWhateverStandsAtItsName) {
    using testing_support::AtTheName;
    const testing_support::NameCase cases[] = {
        {"a dangling symbolic link", AtTheName::DanglingLink},
        {"a symbolic link to a file open to all", AtTheName::LinkToOpenFile},
        {"a hard link to a file readable by all", AtTheName::HardLink, 0644},
        {"a FIFO", AtTheName::Fifo},
    };
    hold(gradient(3000));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString app = path(QString::fromLatin1(c.name));
        ASSERT_TRUE(QDir().mkpath(app));
        const QString other = testing_support::arrange(c, app, QStringLiteral("temp.bmp"));
        const bool otherExists = QFile::exists(other);
        const unsigned otherMode = otherExists ? testing_support::modeOf(other) : 0;
        save(QStringLiteral("shot.jpg"), false, app + u'/');
        const QString scratch = app + QStringLiteral("/temp.bmp");
        EXPECT_FALSE(QFileInfo(scratch).isSymLink());
        EXPECT_TRUE(QFileInfo(scratch).isFile());
        EXPECT_EQ(testing_support::modeOf(scratch), 0600U);
        EXPECT_EQ(QFile::exists(other), otherExists);
        if (otherExists) {
            QFile kept(other);
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            EXPECT_EQ(kept.readAll(), QByteArray("keep me"));
            EXPECT_EQ(testing_support::modeOf(other), otherMode);
        }
    }
}

TEST_F(SaveStepTest, UnwritableScratchPlaceIsNamed) {
    const QByteArray previous = qgetenv("XDG_CACHE_HOME");
    const QString app = unwritableFolder(dir);
    qputenv("XDG_CACHE_HOME", QFile::encodeName(app + QStringLiteral("cache")));
    hold(gradient(3000));
    try {
        save(QStringLiteral("shot.jpg"), false, app);
        ADD_FAILURE() << "no error";
    } catch (const host::Error& e) {
        EXPECT_EQ(e.number(), ENOTDIR);
        EXPECT_TRUE(e.text().contains(app + QStringLiteral("temp.bmp"))) << qPrintable(e.text());
        EXPECT_TRUE(e.text().contains(testing_support::systemErrorText(ENOTDIR)))
            << qPrintable(e.text());
    }
    // The picture's own folder was fine: nothing was written there, and no scratch file either.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("shot.jpg"))));
    qputenv("XDG_CACHE_HOME", previous);
}

TEST_F(SaveStepTest, ScratchFileFallsBackToTheCacheFolder) {
    const QByteArray previous = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(path(QStringLiteral("cache"))));
    hold(gradient(3000));
    save(QStringLiteral("shot.jpg"), false, unwritableFolder(dir));
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("cache/skrimo/temp.bmp"))));
    EXPECT_EQ(identify(QStringLiteral("%m"), path("shot.jpg")), QStringLiteral("JPEG"));
    qputenv("XDG_CACHE_HOME", previous);
}

// The preparation is kept only with the file it was made for: a save that fails leaves the
// held image as it was, whatever road it took.
TEST_F(SaveStepTest, AFailedSaveLeavesTheHeldImageAsItWas) {
    const struct {
        const char* name;
        bool sixteen;
        bool palette; // a palette picture: the JPG save reads its scratch file back
    } failures[] = {{"missing/shot.gif", false, false},
                    {"missing/shot.bmp", true, false},
                    {"missing/shot.jpg", false, false},
                    {"missing/shot.jpg", false, true},
                    {"missing/shot.gif", false, true}};
    for (const auto& f : failures) {
        SCOPED_TRACE(std::string(f.name) + (f.palette ? ", palette" : ""));
        hold(gradient(3000));
        if (f.palette) {
            image.reduceColors(40, false, false);
        }
        image.setJpegQuality(75);
        const QImage before = image.image();
        const std::int32_t colors = image.colorCount();
        EXPECT_THROW(save(QString::fromLatin1(f.name), f.sixteen), host::Error);
        EXPECT_EQ(image.image(), before);
        EXPECT_EQ(image.image().format(), before.format());
        EXPECT_EQ(image.colorCount(), colors);
        EXPECT_EQ(image.jpegQuality(), 75);
        // The next save writes the capture as it was.
        save(QStringLiteral("after.png"));
        EXPECT_EQ(differingPixels(reference(before), path("after.png")), QStringLiteral("0"));
    }
}

// The caption and the status text that a save reports are the Save As dialog's
// (save_as_dialog_test.cpp); here the failure's number and the file.
TEST_F(SaveStepTest, AFailureThrowsItsNumberAndASuccessWritesThePicture) {
    hold(gradient(3000));
    const struct {
        const char* name;
        int error;
    } failures[] = {
        {"missing/shot.png", ENOENT}, {"missing/shot.jpg", ENOENT}, {"shot.xyz", 30010}};
    for (const auto& f : failures) {
        try {
            save(QString::fromLatin1(f.name));
            ADD_FAILURE() << f.name;
        } catch (const host::Error& e) {
            EXPECT_EQ(e.number(), f.error) << f.name;
        }
        EXPECT_FALSE(QFile::exists(path(QString::fromLatin1(f.name)))) << f.name;
    }
    save(QStringLiteral("shot.png"));
    EXPECT_EQ(differingPixels(reference(gradient(3000)), path("shot.png")), QStringLiteral("0"));
}

} // namespace
