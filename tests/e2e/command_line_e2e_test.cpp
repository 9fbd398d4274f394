// Skrimo started from the command line: captures written to files without a panel, and
// captures handed to the panel that runs already, over a session bus of each test's own.
#include "tests/e2e/support/capture_driver.h"
#include "tests/e2e/support/x_session.h"

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <optional>

namespace e2e {
namespace {

namespace fs = std::filesystem;

// The title that panelsShown() looks for. After a change of the program's title the checks for no
// panel would still pass, and just the checks for one panel in the last test would fail.
const std::string kMainTitle = "Skrimo v4.1";

// Each test has an X session and a copy of the program for itself. Runs that end by themselves go
// through runSkrimo(), which blocks until the exit. A section capture waits for input, so
// startSectionOutput() leaves it running and the test goes on through driver and sectionRun.
class CommandLineE2e : public testing::Test {
protected:
    // The pattern has to be on the screen before a capture: its colours tell where on the screen a
    // captured pixel came from.
    void SetUp() override {
        session.paintPattern();
        // A copy of its own: the settings and scratch files beside the executable belong to
        // this test alone.
        fs::create_directories(skrimo.parent_path());
        // copy_file() throws if the source is missing or the target exists already; gtest then
        // reports a failure and skips the test's body.
        fs::copy_file(skrimoExecutable(), skrimo);
    }

    // A session bus for this test alone: its programs reach no other test's panel.
    EnvChanges startBus() {
        const fs::path socket = session.folder() / "session-bus";
        // With --nofork the daemon stays the process that the session started, so the session can
        // stop it at its end.
        session.start({"dbus-daemon", "--session", "--nofork", "--nopidfile",
                       "--address=unix:path=" + socket.string()});
        // The daemon creates the socket when it begins to listen; a program started earlier would
        // find no bus. This is an EXPECT because gtest's ASSERT macros cannot be used in a
        // function that returns a value.
        EXPECT_TRUE(waitUntil([&] { return fs::exists(socket); }, 10s)) << "no session bus";
        return {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + socket.string()}};
    }

    // The build's skrimo run to its end on this display.
    CommandResult runSkrimo(const std::vector<std::string>& arguments, const EnvChanges& extra = {},
                            Ms timeout = 30s) {
        // The session's environment comes first, so a variable of the same name in `extra`
        // replaces it.
        EnvChanges env = session.environment();
        for (const auto& [name, value] : extra) {
            env[name] = value;
        }
        std::vector<std::string> argv{skrimo.string()};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return runCommand(argv, env, timeout);
    }

    std::size_t panelsShown() { return session.windows().findMapped(kMainTitle).size(); }

    // A small picture on the clipboard, held there by xclip for the rest of the test.
    fs::path holdOnClipboard() {
        const fs::path picture = session.folder() / "held-before.png";
        EXPECT_EQ(runCommand({"convert", "-size", "7x5", "xc:#12ab34", picture.string()}).exitCode,
                  0);
        session.start({"xclip", "-quiet", "-selection", "clipboard", "-t", "image/png", "-i",
                       picture.string()});
        // xclip takes the clipboard some time after its start. Without this wait a capture could
        // run first, and the later comparison would say nothing about whether it left the
        // clipboard alone.
        EXPECT_TRUE(waitUntil([&] {
            const auto png = session.clipboardPng("before.png");
            return png && imageSize(*png) == Size{7, 5};
        })) << "xclip does not hold the clipboard";
        return picture;
    }

    // Starts skrimo --section --output `out` and waits for its frozen screen.
    void startSectionOutput(const fs::path& out) {
        sectionRun = &session.start({skrimo.string(), "--section", "--output", out.string()});
        // The same process seen as a SkrimoApp, which the driver needs; startSkrimo() is not used
        // here because the program runs with arguments of its own.
        sectionApp = std::make_unique<SkrimoApp>(session, skrimo.parent_path(), *sectionRun);
        driver = std::make_unique<CaptureDriver>(session, *sectionApp);
        // The whole screen of a session with default size. A failed ASSERT leaves just this
        // helper, so callers wrap the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(driver->waitForCover({0, 0, 1024, 768})) << "no frozen screen";
    }

    // Declared first: the initializer of `skrimo` reads its folder, and members are destroyed in
    // reverse order, so the driver and the app go before the session they were made with.
    XSession session;
    const fs::path skrimo = session.folder() / "skrimo-command-line" / "skrimo";
    // Not owned here; null until startSectionOutput() has run.
    ChildProcess* sectionRun = nullptr;
    std::unique_ptr<SkrimoApp> sectionApp;
    std::unique_ptr<CaptureDriver> driver;
};

TEST_F(CommandLineE2e, WholeScreenOutputIsTheScreenInTheFormatOfItsExtension) {
    const fs::path held = holdOnClipboard();
    const struct {
        const char* file;
        const char* format; // as identify names it
        bool exact;         // a lossless format holds the screen unchanged
    } cases[] = {
        {"shot.png", "PNG", true},  {"shot.bmp", "BMP3", true},  {"shot.tif", "TIFF", true},
        {"shot.gif", "GIF", false}, {"shot.jpg", "JPEG", false},
    };
    // Taken once, before the first run, as the reference for each lossless file. A window of the
    // program that got into a capture would count as differing pixels.
    const fs::path screen = session.screenshot("screen.png");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path out = session.folder() / c.file;
        const CommandResult run = runSkrimo({"--whole-screen", "--output", out.string()});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(runCommand({"identify", "-format", "%m %wx%h", out.string()}).out,
                  std::string(c.format) + " 1024x768");
        // GIF and JPEG may change colours, so for them the format and the size are all that is
        // compared here.
        if (c.exact) {
            EXPECT_EQ(differingPixels(out, screen), 0);
            EXPECT_EQ(readImage(out).pixelsMatchingPattern({0, 0}), 1024 * 768);
        }
    }
    // A GIF holds at most 256 colours, as Save As makes it.
    EXPECT_LE(std::stoi(runCommand(
                            {"identify", "-format", "%k", (session.folder() / "shot.gif").string()})
                            .out),
              256);
    // Nothing reached the clipboard, and no panel showed.
    const auto clip = session.clipboardPng("after.png");
    ASSERT_TRUE(clip);
    EXPECT_EQ(differingPixels(*clip, held), 0);
    EXPECT_EQ(panelsShown(), 0u);
}

TEST_F(CommandLineE2e, DashWritesPngToTheStandardOutput) {
    const CommandResult run = runSkrimo({"--whole-screen", "--delay", "0", "--output", "-"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const fs::path out = session.folder() / "stdout.png";
    // Binary mode keeps the PNG's bytes as they are. The temporary stream closes at the end of the
    // statement, so identify reads a complete file.
    std::ofstream(out, std::ios::binary) << run.out;
    EXPECT_EQ(runCommand({"identify", "-format", "%m %wx%h", out.string()}).out, "PNG 1024x768");
    EXPECT_EQ(differingPixels(out, session.screenshot()), 0);
}

TEST_F(CommandLineE2e, SectionOutputIsTheDraggedSection) {
    const fs::path out = session.folder() / "section.png";
    ASSERT_NO_FATAL_FAILURE(startSectionOutput(out));
    EXPECT_EQ(panelsShown(), 0u);
    driver->drag({100, 80}, {200, 180});
    ASSERT_EQ(sectionRun->waitForExit(10s), 0) << sectionRun->standardError();
    // The band's own lines are left out: from x 100 to 200 that gives 200 - 100 - 2 = 98 pixels,
    // beginning at 101, and likewise from y 81.
    EXPECT_EQ(imageSize(out), (Size{98, 98}));
    EXPECT_EQ(readImage(out).pixelsMatchingPattern({101, 81}), 98 * 98);
    EXPECT_FALSE(session.clipboardPng());
}

TEST_F(CommandLineE2e, CancelledSectionWritesNothingAndSaysSo) {
    const fs::path out = session.folder() / "section.png";
    ASSERT_NO_FATAL_FAILURE(startSectionOutput(out));
    session.key("Escape");
    ASSERT_EQ(sectionRun->waitForExit(10s), 1);
    EXPECT_NE(sectionRun->standardError().find("cancelled"), std::string::npos)
        << sectionRun->standardError();
    EXPECT_FALSE(fs::exists(out));
}

// A folder that nobody may write to: read-only for everyone but root, and for root a read-only
// file system mounted over it.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const fs::path& path)
        : path_(path) {
        fs::create_directories(path_);
        if (::geteuid() == 0) {
            // Permission bits do not hold root back, a read-only mount does. If the mount is
            // refused, mounted_ stays false, writable() returns true and the test stops at its
            // first check.
            mounted_ = ::mount("tmpfs", path_.c_str(), "tmpfs", MS_RDONLY, "size=64k") == 0;
        } else {
            // Read and execute remain, so the test can still list the folder and look into it.
            fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_exec,
                            fs::perm_options::replace);
        }
    }
    ~ReadOnlyFolder() {
        // The unmount has to come first: changing permissions on a read-only file system fails,
        // and an exception leaving a destructor ends the whole test program.
        if (mounted_) {
            ::umount(path_.c_str());
        }
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::replace);
    }
    // A copy would unmount the folder and restore its permissions a second time, while the first
    // object still counts on them.
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    // Asks the kernel instead of reading the permission bits, so the answer covers the read-only
    // mount as well.
    bool writable() const { return ::access(path_.c_str(), W_OK) == 0; }

private:
    fs::path path_;
    bool mounted_ = false;
};

TEST_F(CommandLineE2e, UnwritableFolderFailsWithTheReasonAndLeavesNothing) {
    const fs::path folder = session.folder() / "locked";
    const ReadOnlyFolder locked(folder);
    ASSERT_FALSE(locked.writable()) << "the folder could not be made read-only";
    for (const char* name : {"shot.png", "shot.jpg"}) {
        SCOPED_TRACE(name);
        const CommandResult run =
            runSkrimo({"--whole-screen", "--output", (folder / name).string()});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find((folder / name).string()), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("not writable"), std::string::npos) << run.err;
    }
    // `locked` is still in force here; no partly written or temporary file may remain in the
    // folder.
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_EQ(panelsShown(), 0u);
}

// Status 2 stands for a command line that is refused, status 1 for a capture that failed or was
// cancelled.
TEST_F(CommandLineE2e, BadOptionsSayWhyAndEndWithStatusTwo) {
    const struct {
        std::vector<std::string> arguments;
        const char* said;
    } cases[] = {
        {{"--frobnicate"}, "Unknown option 'frobnicate'"},
        {{"--whole-screen", "--delay", "13"}, "The delay '13' is not"},
        {{"--section", "--delay", "soon"}, "The delay 'soon' is not"},
        {{"--output", "shot.png"}, "'--output' goes with"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        // runSkrimo() waits for the exit, so the --section case also shows that the options are
        // checked before the program waits for a drag.
        const CommandResult run = runSkrimo(c.arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    }
    EXPECT_EQ(panelsShown(), 0u);
}

// With no panel on the bus, a capture option starts the panel itself and captures as F8 or F9
// would: the clipboard holds the screen (a section of it), and the run goes on as the panel.
TEST_F(CommandLineE2e, WithNoPanelACaptureOptionStartsThePanelAndCaptures) {
    const fs::path screen = session.screenshot("screen.png");
    const struct {
        const char* option;
        std::optional<Rect> dragged; // the section's inside; none: the whole screen
    } cases[] = {
        {"--whole-screen", std::nullopt},
        {"--section", Rect{121, 91, 158, 118}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        const EnvChanges bus = startBus();
        ChildProcess& run = session.start({skrimo.string(), c.option}, bus);
        SkrimoApp app(session, skrimo.parent_path(), run);
        CaptureDriver capture(session, app);
        if (c.dragged) {
            ASSERT_TRUE(capture.waitForCover({0, 0, 1024, 768})) << "no frozen screen";
            capture.drag(
                {c.dragged->x - 1, c.dragged->y - 1},
                {c.dragged->x + c.dragged->width + 1, c.dragged->y + c.dragged->height + 1});
        }
        ASSERT_TRUE(app.waitForViewerActive(15s)) << "no capture: " << run.standardError();
        const Rect shot = c.dragged.value_or(Rect{0, 0, 1024, 768});
        const fs::path clip = capture.clipboardOfSize({shot.width, shot.height});
        ASSERT_FALSE(clip.empty());
        EXPECT_TRUE(readImage(clip).pixels == readImage(screen, shot).pixels)
            << "the clipboard is not the screen";
        EXPECT_EQ(readImage(clip).pixelsMatchingPattern({shot.x, shot.y}),
                  static_cast<long long>(shot.width) * shot.height);
        // The run is the panel, on the screen: one panel, this run's, still running.
        app.waitForMainWindow();
        EXPECT_EQ(session.windows().pid(app.mainWindow()), run.pid());
        EXPECT_TRUE(session.showsOnScreen(app.mainWindow()));
        EXPECT_EQ(panelsShown(), 1u);
        EXPECT_TRUE(run.running());
        run.stop();
    }
}

TEST_F(CommandLineE2e, ASecondRunHandsItsCaptureToTheRunningPanel) {
    const EnvChanges bus = startBus();
    SkrimoApp& app = session.startSkrimo({.environment = bus});
    ASSERT_TRUE(waitUntil([&] { return session.frame(app.mainWindow()).x == 0; }, 3s));
    // With no picture there beforehand, the one found below must come from the capture that was
    // handed over.
    EXPECT_FALSE(session.clipboardPng());

    const CommandResult capture = runSkrimo({"--whole-screen"}, bus);
    EXPECT_EQ(capture.exitCode, 0) << capture.err;
    // The second run may end before the panel has captured, so the result is waited for and not
    // read at once.
    ASSERT_TRUE(app.waitForViewerActive(10s)) << "the running panel did not capture";
    std::optional<fs::path> clip;
    ASSERT_TRUE(waitUntil([&] {
        clip = session.clipboardPng();
        return clip && imageSize(*clip) == Size{1024, 768};
    }));
    EXPECT_EQ(readImage(*clip).pixelsMatchingPattern({0, 0}), 1024 * 768);
    EXPECT_EQ(panelsShown(), 1u);

    // A plain start brings the running panel forward instead of a second one.
    const CommandResult plain = runSkrimo({}, bus);
    EXPECT_EQ(plain.exitCode, 0) << plain.err;
    // The viewer was the active window after the capture, so the main window becoming active is
    // the effect of the plain start.
    EXPECT_TRUE(waitUntil([&] { return session.activeWindow() == app.mainWindow(); }, 5s));
    EXPECT_EQ(panelsShown(), 1u);
    EXPECT_TRUE(app.running());
}

} // namespace
} // namespace e2e
