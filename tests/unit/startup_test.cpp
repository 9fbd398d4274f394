/*
 * Checks three small sets of rules with plain values: building paths beside the executable,
 * reading whole calibration numbers from an ini file, and the step that moves a window out of
 * sight and back. The calibration test rewrites one ini in a temporary folder and reads it again
 * for each case. The window step is given a position and a width, and the position decides the
 * direction.
 */
#include "app/hide_show.h"
#include "app/startup.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(Startup, AppFolderAlwaysEndsInOneSeparator) {
    EXPECT_EQ(startup::appFolderOf(QStringLiteral("/opt/skrimo")), QStringLiteral("/opt/skrimo/"));
    EXPECT_EQ(startup::appFolderOf(QStringLiteral("/")), QStringLiteral("/"));
    EXPECT_EQ(startup::besideExecutable(QStringLiteral("/"), QStringLiteral("skrimo"),
                                        QStringLiteral(".ini")),
              QStringLiteral("/skrimo.ini"));
    EXPECT_EQ(startup::besideExecutable(QStringLiteral("/a/"), QStringLiteral("my.tool.bin"),
                                        QStringLiteral(".html")),
              QStringLiteral("/a/my.tool.html"));
}

TEST(Startup, CalibrationValues) {
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("skrimo.ini"));
    const auto calib = [&](const char* contents, const char* key, const char* dflt) {
        QFile file(ini);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(contents);
        // The file object still lives when the return line reads the ini, so without this the
        // contents could still be in its buffer.
        file.close();
        return startup::readCalibration(host::ProfileFile(ini), QString::fromLatin1(key),
                                        QString::fromLatin1(dflt));
    };
    EXPECT_EQ(startup::readCalibration(host::ProfileFile(dir.filePath(QStringLiteral("none.ini"))),
                                       QStringLiteral("Calibx"), QStringLiteral("1")),
              1);
    EXPECT_EQ(calib("[Calibration]\nCalibx=\n", "Calibx", "1"), 0);
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    EXPECT_EQ(calib("[Calibration]\nCalibx=2.5\n", "Calibx", "1"), 2);
    EXPECT_EQ(calib("[Calibration]\nCalibx=3.5\n", "Calibx", "1"), 4);
    EXPECT_EQ(calib("[Calibration]\nCalibx= -3 \n", "Calibx", "1"), -3);
    EXPECT_EQ(calib("[Calibration]\nCalibx=1 2\n", "Calibx", "1"), 12);
    EXPECT_EQ(calib("[Calibration]\nCalibx=&H1F\n", "Calibx", "1"), 31);
    EXPECT_EQ(calib("[Calibration]\nCalibx=40px\n", "Calibx", "1"), 40);
    // Rounding 123.9 would give 124; the value is cut to "123." first.
    EXPECT_EQ(calib("[Calibration]\nCalibx=123.9\n", "Calibx", "1"), 123);
    EXPECT_EQ(calib("[Calibration]\nCalibx=abc\n", "Calibx", "1"), 0);
    EXPECT_EQ(calib("[CALIBRATION]\nCALIBY=45\n", "Caliby", "39"), 45);
    EXPECT_EQ(calib("[Calibration]\nCaliby=\"7\"\n", "Caliby", "39"), 7);
    // 9,000,000,000 does not fit a 32-bit integer, and the default comes back, while text without
    // a number, as "abc" above, gives 0.
    EXPECT_EQ(calib("[Calibration]\nCaliby=9E9\n", "Caliby", "39"), 39);
}

TEST(HideShow, MovesOffTheLeftEdgeAndBack) {
    // A shown window of width 4680 goes to -(4680 + 360) = -5040, whether it starts at 0, -4680 or
    // 2000. Coming back leads to 0, not to the place it had before.
    const HideShowStep away = hideShowStep(0, 4680);
    EXPECT_EQ(away.newLeft, -5040);
    EXPECT_TRUE(away.showMessage);
    const HideShowStep back = hideShowStep(-5040, 4680);
    EXPECT_EQ(back.newLeft, 0);
    EXPECT_FALSE(back.showMessage);
    // Exactly at -W the window still counts as shown.
    EXPECT_EQ(hideShowStep(-4680, 4680).newLeft, -5040);
    EXPECT_EQ(hideShowStep(2000, 4680).newLeft, -5040);
}

} // namespace
