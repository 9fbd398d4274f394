// The settings file beside a copy of the executable, seen where it matters: the calibration
// offsets shift the captured picture by their difference from the defaults (1, 39).
#include "tests/e2e/support/capture_origin.h"
#include "tests/e2e/support/x_session.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>

namespace e2e {
namespace {

struct SettingsCase {
    const char* name;
    std::optional<std::string> file;
    int calibX;
    int calibY;
};

class SettingsFile : public testing::TestWithParam<SettingsCase> {};

TEST_P(SettingsFile, CalibrationShiftsTheCapture) {
    XSession session({.windowManager = false});
    session.paintPattern();
    SkrimoApp& app = session.startSkrimo({.settings = GetParam().file});
    const std::optional<Point> from = wholeScreenCaptureOrigin(session, app);
    ASSERT_TRUE(from) << "no capture of the whole screen";
    // The capture starts at the screen pixel (1 - CalibX, 39 - CalibY).
    EXPECT_EQ(from->x, 1 - GetParam().calibX);
    EXPECT_EQ(from->y, 39 - GetParam().calibY);
}

// A FIFO where the settings file should be has no writer: reading it would wait for ever. It
// counts as a missing file, so the window comes at once with the default calibration.
TEST(SpecialSettingsFile, FifoCountsAsMissing) {
    XSession session({.windowManager = false});
    session.paintPattern();
    std::chrono::steady_clock::time_point started;
    SkrimoApp& app =
        session.startSkrimo({.prepareFolder = [&started](const std::filesystem::path& f) {
            ASSERT_EQ(::mkfifo((f / "skrimo.ini").c_str(), 0600), 0);
            started = std::chrono::steady_clock::now(); // the program starts next
        }});
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s) << "the main window came late";
    const std::optional<Point> from = wholeScreenCaptureOrigin(session, app);
    ASSERT_TRUE(from) << "no capture of the whole screen";
    EXPECT_EQ(from->x, 0);
    EXPECT_EQ(from->y, 0);
}

std::string calibration(const std::string& lines) {
    return "[Calibration]\n" + lines + "\n";
}

INSTANTIATE_TEST_SUITE_P(
    Values, SettingsFile,
    testing::Values(SettingsCase{"NoFile", std::nullopt, 1, 39},
                    SettingsCase{"EmptyValue", calibration("Calibx="), 0, 39},
                    SettingsCase{"HalfToEvenDown", calibration("Calibx=2.5"), 2, 39},
                    SettingsCase{"HalfToEvenUp", calibration("Calibx=3.5"), 4, 39},
                    SettingsCase{"BlanksAroundNegative", calibration("Calibx= -3 "), -3, 39},
                    SettingsCase{"BlankInside", calibration("Calibx=1 2"), 12, 39},
                    SettingsCase{"Hexadecimal", calibration("Calibx=&H1F"), 31, 39},
                    SettingsCase{"TrailingLetters", calibration("Calibx=40px"), 40, 39},
                    SettingsCase{"CutToFourCharacters", calibration("Caliby=123.9"), 1, 123},
                    SettingsCase{"Capitals", std::string("[CALIBRATION]\nCALIBY=45\n"), 1, 45},
                    SettingsCase{"Quoted", calibration("Caliby=\"45\""), 1, 45},
                    SettingsCase{"TooLargeGivesTheDefault", calibration("Caliby=9E9"), 1, 39}),
    [](const testing::TestParamInfo<SettingsCase>& p) { return p.param.name; });

} // namespace
} // namespace e2e
