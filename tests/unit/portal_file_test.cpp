// The portal's picture file: read and removed only when it is this request's own picture, left
// alone otherwise, and never waited on.
#include "host/imaging/codecs.h"
#include "host/imaging/picture_limits.h"
#include "host/wayland/portal_file.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

using Kind = host::PortalFileFacts::Kind;
using Verdict = host::PortalFileVerdict;

constexpr uid_t kUser = 1000;
constexpr qint64 kBegan = 1'700'000'000'000'000'000;
constexpr qint64 kMax = host::kMaxPictureFileBytes;

// The facts are listed as kind, owner, time in nanoseconds and size in bytes. The name becomes
// part of the test's name, so it must be unique and free of blanks and punctuation.
struct RuleCase {
    const char* name;
    host::PortalFileFacts facts;
    Verdict expected;
};

class PortalFileRule : public testing::TestWithParam<RuleCase> {};

TEST_P(PortalFileRule, Judges) {
    const RuleCase& c = GetParam();
    EXPECT_EQ(host::judgePortalFile(c.facts, kUser, kBegan, kMax), c.expected);
}

// Both limits are inclusive: a time equal to kBegan and a size equal to kMax are taken, while one
// nanosecond less or one byte more is refused. AnotherUsersLink breaks two rules and must be
// reported as a link, so the kind is judged before the owner.
INSTANTIATE_TEST_SUITE_P(
    Cases, PortalFileRule,
    testing::Values(
        RuleCase{"OwnNewPicture", {Kind::Regular, kUser, kBegan + 5'000'000, 4096}, Verdict::Take},
        RuleCase{"MadeInTheSameTick", {Kind::Regular, kUser, kBegan, 4096}, Verdict::Take},
        RuleCase{"AsLargeAsAPictureMayBe", {Kind::Regular, kUser, kBegan, kMax}, Verdict::Take},
        RuleCase{"Fifo", {Kind::Other, kUser, kBegan + 1, 0}, Verdict::NotRegular},
        RuleCase{"Link", {Kind::Link, kUser, kBegan + 1, 20}, Verdict::Link},
        RuleCase{"AnotherUsers", {Kind::Regular, 0, kBegan + 1, 4096}, Verdict::NotOurs},
        RuleCase{"AnotherUsersLink", {Kind::Link, 0, kBegan + 1, 20}, Verdict::Link},
        RuleCase{"OlderThanTheRequest",
                 {Kind::Regular, kUser, kBegan - 1, 4096},
                 Verdict::OlderThanRequest},
        RuleCase{"TooLarge", {Kind::Regular, kUser, kBegan + 1, kMax + 1}, Verdict::TooLarge}),
    [](const testing::TestParamInfo<RuleCase>& param) { return std::string(param.param.name); });

// Real files in a folder of their own, each handed over as the portal would name it.
class PortalFile : public testing::Test {
protected:
    QString path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }
    // The file is closed when out leaves scope, so the bytes are written before a test hands the
    // path over. A failed ASSERT leaves only this helper, and the calling test runs on.
    static void write(const QString& file, const QByteArray& bytes) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(bytes), bytes.size());
    }
    static QImage picture(int width, int height) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(qRgb(20, 140, 90));
        // The odd pixel in the far corner shows that a picture was read down to its last row and
        // column.
        image.setPixel(width - 1, height - 1, qRgb(250, 1, 2));
        return image;
    }
    // lstat looks at the name itself and not at what it points to, so a link counts as existing
    // whether or not its target does, and a FIFO is checked without being opened.
    static bool exists(const QString& file) {
        struct stat status {};
        return ::lstat(QFile::encodeName(file).constData(), &status) == 0;
    }

    QTemporaryDir dir_;
};

TEST_F(PortalFile, ThisRequestsPictureIsReadThenRemoved) {
    // The clock is read before the file is written; the other way round the picture could count as
    // older than the request.
    const qint64 began = host::portalRequestClockNs();
    const QString file = path("Screenshot.png");
    write(file, host::pngBytes(picture(64, 48)));
    QString failure;
    const QImage taken = host::takePortalPicture(file, began, failure);
    // QImage equality compares formats too, so the decoded picture is first brought to the format
    // that picture() makes.
    EXPECT_EQ(taken.convertToFormat(QImage::Format_RGB32), picture(64, 48))
        << failure.toStdString();
    EXPECT_FALSE(exists(file));
}

TEST_F(PortalFile, WhatTheRulesRefuseIsLeftAsItIs) {
    const QString older = path("older.png");
    write(older, host::pngBytes(picture(8, 8)));
    const QString link = path("link.png");
    const QString target = path("target.png");
    write(target, host::pngBytes(picture(8, 8)));
    // The target is a proper picture, so following the link would find something to read; the
    // check of target below shows that it was not removed through the link either.
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()),
              0);
    // A FIFO that no one writes: opening it for reading the ordinary way waits for ever.
    const QString fifo = path("fifo.png");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString notPicture = path("notes.png");
    write(notPicture, "not a picture at all");

    const qint64 began = host::portalRequestClockNs();
    for (const QString& file : {link, fifo, notPicture}) {
        QString failure;
        EXPECT_TRUE(host::takePortalPicture(file, began, failure).isNull()) << file.toStdString();
        EXPECT_FALSE(failure.isEmpty());
        EXPECT_TRUE(exists(file)) << file.toStdString();
    }
    EXPECT_TRUE(exists(target));
    // Made before the request began: a second later is after it.
    QString failure;
    // The added 1'000'000'000 ns put the request past the file's time even if both fall in one
    // clock tick, which the rules would accept.
    EXPECT_TRUE(host::takePortalPicture(older, began + 1'000'000'000, failure).isNull());
    EXPECT_NE(failure.indexOf(QStringLiteral("older")), -1) << failure.toStdString();
    EXPECT_TRUE(exists(older));
}

TEST_F(PortalFile, AnotherUsersPictureIsNeitherReadNorRemoved) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can give a file to another user";
    }
    const qint64 began = host::portalRequestClockNs();
    const QString planted = path("out.png");
    write(planted, host::pngBytes(picture(8, 8)));
    ASSERT_EQ(::chown(QFile::encodeName(planted).constData(), 4321, 4321), 0);
    QString failure;
    EXPECT_TRUE(host::takePortalPicture(planted, began, failure).isNull());
    EXPECT_NE(failure.indexOf(QStringLiteral("another user")), -1) << failure.toStdString();
    EXPECT_TRUE(exists(planted));
}

TEST_F(PortalFile, ADesktopOfAnEightKAndASmallMonitorIsRead) {
    // 7680x4320 beside 1024x768: more than Qt's readers take by default.
    const qint64 began = host::portalRequestClockNs();
    const QString file = path("wide.png");
    // The joined width is 8704, and at 4 bytes a pixel 8704 x 4320 comes to 150,405,120 bytes.
    write(file, host::pngBytes(picture(7680 + 1024, 4320)));
    QString failure;
    const QImage taken = host::takePortalPicture(file, began, failure);
    // Stops here on a wrong size, since the pixel read below needs column 8703 and row 4319 to
    // exist.
    ASSERT_EQ(taken.size(), QSize(7680 + 1024, 4320)) << failure.toStdString();
    EXPECT_EQ(taken.pixel(7680 + 1023, 4319), qRgb(250, 1, 2));
    EXPECT_FALSE(exists(file));
}

} // namespace
