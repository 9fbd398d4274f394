/*
 * Checks how one value is read from an ini file, by writing small files into a temporary folder
 * and reading a key back from the section Calibration. The fixture's write() replaces the same
 * file each time and gives its path to read(), whose fallback dflt shows that nothing was found.
 * The tests cover missing entries, the rules for values, and files that must not be read at all.
 */
#include "host/runtime/profile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

class ProfileFile : public testing::Test {
protected:
    QString write(const QByteArray& contents) {
        const QString path = dir.filePath(QStringLiteral("skrimo.ini"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(contents);
        return path;
    }
    // The size counts one place more than the characters that can come back: 5 leaves four, enough
    // for the whole of "dflt", and cuts "123.9" to "123.".
    QString read(const QString& path, const char* key = "Calibx", int size = 5) {
        return host::privateProfileString(QStringLiteral("Calibration"), QString::fromLatin1(key),
                                          QStringLiteral("dflt"), size, path);
    }
    QTemporaryDir dir;
};

TEST_F(ProfileFile, MissingFileSectionOrKeyGiveTheDefaultCut) {
    EXPECT_EQ(read(dir.filePath(QStringLiteral("absent.ini"))), QStringLiteral("dflt"));
    EXPECT_EQ(read(write("[Other]\nCalibx=5\n")), QStringLiteral("dflt"));
    EXPECT_EQ(read(write("[Calibration]\nCaliby=5\n")), QStringLiteral("dflt"));
    EXPECT_EQ(read(dir.filePath(QStringLiteral("absent.ini")), "Calibx", 3), QStringLiteral("df"));
}

TEST_F(ProfileFile, ValuesFollowTheProfileRules) {
    struct Case {
        const char* file;
        const char* expected;
    };
    // Names match in any case and with blanks around them, the first of two equal keys wins, and a
    // pair of quotes is taken off but keeps the blanks inside it; a single quote stays part of the
    // value.
    const Case cases[] = {
        {"[Calibration]\nCalibx=\n", ""},
        {"[Calibration]\nCalibx=   \n", ""},
        {"[Calibration]\nCalibx= -3 \n", "-3"},
        {"[Calibration]\r\nCalibx=2.5\r\n", "2.5"},
        {"[CALIBRATION]\nCALIBX=45\n", "45"},
        {"[ calibration ]\n  calibx  =  7\n", "7"},
        {"[Calibration]\nCalibx=\"12\"\n", "12"},
        {"[Calibration]\nCalibx=\" 1 \"\n", " 1 "},
        {"[Calibration]\nCalibx=\"12\n", "\"12"},
        {"[Calibration]\nCalibx=123.9\n", "123."},
        {"[Calibration]\nCalibx=1=2\n", "1=2"},
        {"; comment\n[Calibration]\n;Calibx=9\nCalibx=8\n", "8"},
        {"[Calibration]\nCalibx=4\nCalibx=5\n", "4"},
        {"[Other]\nCalibx=1\n[Calibration]\nCalibx=6\n", "6"},
        {"\xEF\xBB\xBF[Calibration]\nCalibx=3\n", "3"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(read(write(c.file)), QString::fromUtf8(c.expected)) << c.file;
    }
}

// Reading never waits and never takes more than the bound: anything but a regular file, and a
// file over the bound, count as missing.
TEST_F(ProfileFile, SpecialAndOversizedFilesCountAsMissing) {
    const QString fifo = dir.filePath(QStringLiteral("fifo.ini"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = dir.filePath(QStringLiteral("folder.ini"));
    ASSERT_EQ(::mkdir(QFile::encodeName(folder).constData(), 0700), 0);
    EXPECT_EQ(read(fifo), QStringLiteral("dflt"));
    EXPECT_EQ(read(folder), QStringLiteral("dflt"));
    EXPECT_EQ(read(QStringLiteral("/dev/zero")), QStringLiteral("dflt"));

    const QByteArray entry("[Calibration]\nCalibx=42\n");
    // The padding is one long line starting with ";", a comment, so it fills the file to the exact
    // bound without touching the value; one byte more makes the whole file count as missing.
    const QByteArray atBound = entry + QByteArray(host::kProfileMaxBytes - entry.size(), ';');
    EXPECT_EQ(read(write(atBound)), QStringLiteral("42"));
    EXPECT_EQ(read(write(atBound + ';')), QStringLiteral("dflt"));
}

} // namespace
