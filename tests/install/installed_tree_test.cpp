// The installed program as a desktop finds it: `cmake --install` into a temporary prefix, the
// desktop files checked by their own validators, the manual page rendered by man, the icons
// compared with the drawing, and the installed binary started from there under Xvfb.
#include "tests/e2e/support/capture_origin.h"
#include "tests/e2e/support/x_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace e2e {
namespace {

namespace fs = std::filesystem;

// The multiples of 32 (32, 64, 128, 256) are checked against a rendering of the scalable icon, the
// rest (16, 22, 24, 48) against an average of the 32-pixel one. A size added here must also be
// installed, or two tests fail.
const std::vector<int> kIconSizes{16, 22, 24, 32, 48, 64, 128, 256};

// googletest builds a new fixture for each test, so each test has its own scratch folder and its
// own installation, and may write there without disturbing the others.
class InstalledTree : public testing::Test {
protected:
    void SetUp() override {
        const CommandResult install = runCommand(
            {CMAKE_COMMAND, "--install", SKRIMO_BUILD_DIR, "--prefix", prefix.string()}, {}, 60s);
        // A fatal failure in SetUp keeps the test body from running, while TearDown still removes
        // the folder.
        ASSERT_EQ(install.exitCode, 0) << install.out << install.err;
    }
    void TearDown() override {
        // With an error code remove_all reports a failure there instead of throwing, so a folder
        // that cannot be deleted does not fail the test.
        std::error_code ignored;
        fs::remove_all(scratch, ignored);
    }

    // Static, because it runs while the members are still being initialised. mkdtemp writes the
    // real name over the six X's in place, hence the writable string, which then holds the path to
    // return.
    static fs::path makeScratch() {
        std::string pattern = (fs::temp_directory_path() / "skrimo-install-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot create a scratch folder");
        }
        return pattern;
    }

    // The order of these four members matters: they are initialised from top to bottom, and each
    // path is built from one above it.
    fs::path scratch = makeScratch();
    fs::path prefix = scratch / "prefix";
    fs::path share = prefix / "share";
    fs::path skrimo = prefix / "bin" / "skrimo";
};

TEST_F(InstalledTree, HoldsWhatADesktopLooksFor) {
    // Adding the two execute bits must change nothing, which is so only when both are set: 0755
    // with 0101 added stays 0755, but 0744 becomes 0745 and fails.
    EXPECT_TRUE(fs::status(skrimo).permissions() ==
                (fs::status(skrimo).permissions() | fs::perms::owner_exec | fs::perms::others_exec))
        << "bin/skrimo is not executable";
    std::vector<fs::path> files{
        share / "skrimo/skrimo.html",
        share / "applications/com.example.skrimo.desktop",
        share / "metainfo/com.example.skrimo.metainfo.xml",
        share / "man/man1/skrimo.1",
        share / "icons/hicolor/scalable/apps/skrimo.svg",
    };
    for (int size : kIconSizes) {
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        files.push_back(share / "icons/hicolor" / folder / "apps/skrimo.png");
    }
    for (const fs::path& file : files) {
        EXPECT_TRUE(fs::is_regular_file(file)) << file;
    }
    // The program finds its help there: nothing stands beside the executable.
    EXPECT_FALSE(fs::exists(prefix / "bin/skrimo.html"));
}

TEST_F(InstalledTree, DesktopEntryAndMetainfoPassTheirValidators) {
    const CommandResult desktop = runCommand(
        {"desktop-file-validate", (share / "applications/com.example.skrimo.desktop").string()});
    EXPECT_EQ(desktop.exitCode, 0) << desktop.out << desktop.err;
    EXPECT_EQ(desktop.out + desktop.err, "") << "hints count too";

    // Without the network the result does not depend on whether the entry's web addresses can be
    // reached; pedantic adds the least severe findings to the report.
    const CommandResult metainfo =
        runCommand({"appstreamcli", "validate", "--no-net", "--pedantic",
                    (share / "metainfo/com.example.skrimo.metainfo.xml").string()},
                   {}, 60s);
    EXPECT_EQ(metainfo.exitCode, 0) << metainfo.out << metainfo.err;
    EXPECT_NE(metainfo.out.find("Validation was successful."), std::string::npos) << metainfo.out;
}

// KWin lends its screenshots to the program whose full path an installed entry's Exec gives, when
// the entry lists the service; a bare name would be looked up in KWin's own working folder.
TEST_F(InstalledTree, DesktopEntryNamesTheInstalledProgramAndKWinsScreenshots) {
    std::ifstream entry(share / "applications/com.example.skrimo.desktop");
    std::string exec;
    bool lendsScreenshots = false;
    bool mainGroup = false; // the entry's own lines, before its actions' groups
    for (std::string line; std::getline(entry, line);) {
        // Each group header sets the flag anew, so "[Desktop Action section]" clears it and that
        // group's Exec, which carries an option, cannot replace the entry's own.
        if (line.starts_with("[")) {
            mainGroup = line == "[Desktop Entry]";
        }
        if (mainGroup && line.starts_with("Exec=")) {
            exec = line.substr(5);
        }
        lendsScreenshots |= line == "X-KDE-DBUS-Restricted-Interfaces=org.kde.KWin.ScreenShot2";
    }
    // Without an Exec line in the main group the string stays empty, which is no absolute path,
    // and the test stops here.
    ASSERT_TRUE(fs::path(exec).is_absolute()) << exec;
    std::error_code missing;
    // Both sides are resolved, so a temporary folder reached through a symbolic link still
    // compares equal. An Exec that names no existing file gives an empty path, which is a mismatch
    // and not an exception.
    EXPECT_EQ(fs::canonical(exec, missing), fs::canonical(skrimo)) << exec;
    EXPECT_TRUE(lendsScreenshots);
}

// The desktop offers both captures on the program's entry, and knows its windows by their
// class while it starts.
TEST_F(InstalledTree, DesktopEntryOffersBothCapturesAsActions) {
    std::ifstream entry(share / "applications/com.example.skrimo.desktop");
    std::vector<std::string> lines;
    for (std::string line; std::getline(entry, line);) {
        lines.push_back(line);
    }
    // Compares whole lines, wherever in the file they stand; the group a line belongs to is not
    // looked at.
    const auto holds = [&](const std::string& wanted) {
        return std::find(lines.begin(), lines.end(), wanted) != lines.end();
    };
    EXPECT_TRUE(holds("Actions=section;whole-screen;"));
    EXPECT_TRUE(holds("StartupNotify=true"));
    EXPECT_TRUE(holds("StartupWMClass=skrimo"));
    // The actions run the program that the entry's own Exec names.
    const auto exec = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.starts_with("Exec=");
    });
    ASSERT_NE(exec, lines.end());
    const std::string program = exec->substr(5);
    EXPECT_TRUE(holds("[Desktop Action section]"));
    EXPECT_TRUE(holds("Exec=" + program + " --section"));
    EXPECT_TRUE(holds("[Desktop Action whole-screen]"));
    EXPECT_TRUE(holds("Exec=" + program + " --whole-screen"));
}

TEST_F(InstalledTree, ManualPageRendersWithoutWarnings) {
    // The fixed width makes the text wrap the same everywhere. The phrases below are searched as
    // they stand, so one that wraps over two lines would not be found.
    const CommandResult man =
        runCommand({"man", "--warnings", "-l", (share / "man/man1/skrimo.1").string()},
                   {{"MANWIDTH", "80"}, {"MANPAGER", "cat"}, {"PAGER", "cat"}}, 30s);
    EXPECT_EQ(man.exitCode, 0) << man.err;
    EXPECT_EQ(man.err, "");
    for (const char* text : {"skrimo - capture the screen", "--version", "XDG_CONFIG_HOME",
                             "skrimo.ini", "EXIT STATUS", "--section", "--whole-screen",
                             "--delay SECONDS", "--output FILE", "Shift+Print", "Wayland"}) {
        EXPECT_NE(man.out.find(text), std::string::npos) << text << " in\n" << man.out;
    }
}

TEST_F(InstalledTree, IconsAreTheProgramsDrawing) {
    const fs::path icons = share / "icons/hicolor";
    const fs::path drawn = icons / "32x32/apps/skrimo.png";
    for (int size : kIconSizes) {
        SCOPED_TRACE(size);
        const std::string side = std::to_string(size);
        const fs::path png = icons / (side + "x" + side) / "apps/skrimo.png";
        // Format, size and presence of an alpha channel, as in "PNG 48x48 True".
        EXPECT_EQ(runCommand({"identify", "-format", "%m %wx%h %A", png.string()}).out,
                  "PNG " + side + "x" + side + " True");
        if (size % 32 == 0) {
            // Whole multiples: the scalable icon, rendered by librsvg, gives the same pixels.
            const fs::path rendered = scratch / ("svg-" + side + ".png");
            const CommandResult render =
                runCommand({"rsvg-convert", "-w", side, "-h", side, "-o", rendered.string(),
                            (icons / "scalable/apps/skrimo.svg").string()});
            ASSERT_EQ(render.exitCode, 0) << render.err;
            EXPECT_EQ(differingPixels(png, rendered), 0);
        } else {
            // Other sizes: each pixel's share of the drawing, as ImageMagick averages it.
            const std::string magnified = std::to_string(32 * size);
            const fs::path averaged = scratch / ("averaged-" + side + ".png");
            const CommandResult scale =
                runCommand({"convert", drawn.string(), "-sample", magnified + "x" + magnified + "!",
                            "-scale", side + "x" + side + "!", averaged.string()},
                           {}, 60s);
            ASSERT_EQ(scale.exitCode, 0) << scale.err;
            // compare prints its count of differing pixels on the standard error. The 1% tolerance
            // absorbs rounding in the averages.
            const CommandResult compare = runCommand({"compare", "-fuzz", "1%", "-metric", "AE",
                                                      png.string(), averaged.string(), "null:"});
            EXPECT_EQ(compare.err, "0");
        }
    }
}

TEST_F(InstalledTree, OptionsAnswerWithoutADisplay) {
    // The version's text includes the line end, so "Skrimo v4.1.2" would not pass.
    const struct {
        const char* option;
        int exitCode;
        const char* printed;
        bool onStandardError;
    } cases[] = {
        {"--help", 0, "Usage: skrimo", false},
        {"--version", 0, "Skrimo v4.1\n", false},
        {"--nonsense", 2, "Usage: skrimo", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        const CommandResult result =
            runCommand({skrimo.string(), c.option},
                       {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}});
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_NE((c.onStandardError ? result.err : result.out).find(c.printed), std::string::npos)
            << result.out << result.err;
        // The answer belongs on one stream alone: the other must stay empty.
        EXPECT_EQ((c.onStandardError ? result.out : result.err), "");
    }
}

TEST_F(InstalledTree, StartsFindsItsHelpAndSettingsAndCapturesWithF9) {
    // The user's settings file: an installed copy's folder is not the user's.
    const fs::path config = scratch / "config";
    fs::create_directories(config / "skrimo");
    // The temporary stream closes at the end of this statement, so the settings are on disk before
    // the program starts.
    std::ofstream(config / "skrimo/skrimo.ini") << "[Calibration]\nCaliby=45\n";

    XSession session({.windowManager = false});
    session.paintPattern();
    SkrimoApp& app = session.startSkrimo(
        {.environment = {{"XDG_CONFIG_HOME", config.string()}}, .installed = skrimo});
    session.activate(app.mainWindow());
    session.key("F1");
    EXPECT_TRUE(session.waitForWindow("Skrimo Help")) << "the help file was not found";

    const std::optional<Point> from = wholeScreenCaptureOrigin(session, app);
    ASSERT_TRUE(from) << "no capture of the whole screen";
    // The capture starts at the screen pixel (1 - CalibX, 39 - CalibY).
    EXPECT_EQ(from->x, 0);
    // Caliby=45 gives 39 - 45 = -6, a start six rows above the screen's top edge. The x of 0
    // corresponds to a CalibX of 1, which the settings file leaves out.
    EXPECT_EQ(from->y, 39 - 45);
}

} // namespace
} // namespace e2e
