// Saving as the user does it: a whole-screen capture, Ctrl+S, a name typed into the Save As
// dialog, OK clicked; the files read back by decoders that are not ours.
#include "tests/e2e/support/x_session.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>
#include <vector>

#include <sched.h>
#include <sys/resource.h>

namespace e2e {
namespace {

namespace fs = std::filesystem;

// Control centres within the dialog's client area, in pixels (twips / 15).
constexpr Point kOkButton{356 + 34, 36 + 14};
constexpr Point kSixteenColours{356 + 8, 132 + 24};

// The Save As dialog on the screen.
struct SaveAsWindow {
    WindowId id = 0;
    Rect client;
};

// Opens Save As from the main window and puts the name into the name box (typed, or pasted
// from the clipboard when `pasted`), ticking the 16-colour option first when asked to.
void fillInSaveAs(XSession& session, SkrimoApp& app, const std::string& name, SaveAsWindow& dialog,
                  bool tickSixteenColours = false, bool pasted = false) {
    session.activate(app.mainWindow());
    session.key("ctrl+s");
    const auto shown = session.waitForWindow("Save As");
    ASSERT_TRUE(shown) << "no Save As dialog";
    dialog = {*shown, *session.windows().geometry(*shown)};
    session.activate(dialog.id);
    const Rect& client = dialog.client;
    if (tickSixteenColours) {
        session.mouseMove(client.x + kSixteenColours.x, client.y + kSixteenColours.y);
        session.click();
    }
    session.mouseMove(client.x + 60, client.y + 45); // the name box
    session.click();
    session.key("ctrl+a");
    if (pasted) {
        session.key("ctrl+v");
    } else {
        session.type(name);
    }
}

void clickOk(XSession& session, const SaveAsWindow& dialog) {
    session.activate(dialog.id);
    session.mouseMove(dialog.client.x + kOkButton.x, dialog.client.y + kOkButton.y);
    session.click();
}

// Fills in Save As and clicks OK; the save starts then.
void submitSaveAs(XSession& session, SkrimoApp& app, const std::string& name,
                  bool tickSixteenColours = false, bool pasted = false) {
    SaveAsWindow dialog;
    fillInSaveAs(session, app, name, dialog, tickSixteenColours, pasted);
    if (!testing::Test::HasFatalFailure()) {
        clickOk(session, dialog);
    }
}

class Saving : public testing::Test {
protected:
    void SetUp() override {
        session.paintPattern();
        fs::create_directories(home);
        app = &session.startSkrimo({.environment = {{"HOME", home.string()}}});
        session.activate(app->mainWindow());
        session.key("F9");
        ASSERT_TRUE(waitUntil(
            [&] { return (capture = session.clipboardPng("capture.png")).has_value(); }, 5s));
        ASSERT_TRUE(app->waitForViewerActive());
        fs::create_directories(out);
    }

    // Opens Save As from the main window, types the name and clicks OK (ticking the 16-colour
    // option first when asked to). Returns once the dialog has gone.
    void saveAs(const fs::path& file, bool tickSixteenColours = false) {
        submitSaveAs(session, *app, file.string(), tickSixteenColours);
        ASSERT_TRUE(session.waitForNoWindow("Save As", 10s)) << "the dialog stayed open";
        ASSERT_TRUE(fs::exists(file)) << file;
    }

    // Puts the text on the clipboard, served by xclip until the session ends.
    void copyText(const std::string& text) {
        const fs::path file = session.folder() / "clipboard.txt";
        std::ofstream(file, std::ios::binary) << text;
        session.start({"xclip", "-quiet", "-selection", "clipboard", "-i", file.string()});
        ASSERT_TRUE(waitUntil(
            [&] {
                return session.run({"xclip", "-selection", "clipboard", "-o"}).out == text;
            },
            5s));
    }

    std::string identify(const std::string& format, const fs::path& file) {
        return session.run({"identify", "-format", format, file.string() + "[0]"}).out;
    }

    XSession session;
    SkrimoApp* app = nullptr;
    std::optional<fs::path> capture;
    fs::path out = session.folder() / "out";
    fs::path home = session.folder() / "home";
};

TEST_F(Saving, LosslessFormatsHoldTheCaptureExactly) {
    for (const char* name : {"shot.bmp", "shot.png", "shot.tif", "shot.pcx", "shot.dcx"}) {
        SCOPED_TRACE(name);
        saveAs(out / name);
        EXPECT_EQ(differingPixels(*capture, out / name), 0);
        EXPECT_EQ(session.windows().title(app->mainWindow()), "Saved to " + (out / name).string());
    }
    // Second decoders.
    const CommandResult pcx = session.run({"pcxtoppm", (out / "shot.pcx").string()});
    EXPECT_EQ(pcx.exitCode, 0) << pcx.err;
    EXPECT_EQ(session.run({"tiffinfo", (out / "shot.tif").string()}).exitCode, 0);
    EXPECT_EQ(session.run({"pngcheck", (out / "shot.png").string()}).exitCode, 0);
}

TEST_F(Saving, JpegGifAndSixteenColours) {
    saveAs(out / "shot.jpg");
    const CommandResult psnr = session.run(
        {"compare", "-metric", "PSNR", capture->string(), (out / "shot.jpg").string(), "null:"});
    EXPECT_GE(std::stod(psnr.err), 45.0) << psnr.err;
    // The scratch copy of the screen stays, for the user's eyes only.
    EXPECT_EQ(fs::status(app->folder() / "temp.bmp").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    ASSERT_GT(std::stoi(identify("%k", *capture)), 256);
    saveAs(out / "shot.gif");
    EXPECT_LE(std::stoi(identify("%k", out / "shot.gif")), 256);
    EXPECT_EQ(session.run({"giftext", (out / "shot.gif").string()}).exitCode, 0);

    saveAs(out / "sixteen.bmp", true);
    EXPECT_LE(std::stoi(identify("%k", out / "sixteen.bmp")), 16);
    std::ifstream bmp(out / "sixteen.bmp", std::ios::binary);
    bmp.seekg(28); // bits per pixel in the bitmap header
    EXPECT_EQ(bmp.get(), 4);
    // The reduction stays with the capture.
    saveAs(out / "later.tif");
    EXPECT_LE(std::stoi(identify("%k", out / "later.tif")), 16);
}

TEST_F(Saving, LeadingTildeSlashSavesInTheHomeFolder) {
    submitSaveAs(session, *app, "~/x.png");
    ASSERT_TRUE(session.waitForNoWindow("Save As", 10s)) << "the dialog stayed open";
    ASSERT_TRUE(fs::exists(home / "x.png"));
    EXPECT_EQ(differingPixels(*capture, home / "x.png"), 0);
    EXPECT_EQ(session.windows().title(app->mainWindow()), "Saved to " + (home / "x.png").string());
}

TEST_F(Saving, ANameWithANewlineIsRefusedAndNothingIsSaved) {
    copyText((out / "new\nline.png").string());
    submitSaveAs(session, *app, "", false, true);
    const auto message = session.waitForWindow("Skrimo  Win95");
    ASSERT_TRUE(message) << "no message refused the name";
    EXPECT_TRUE(session.waitForWindow("Save As", 0ms)) << "the dialog closed";
    session.activate(*message);
    session.key("Return");
    EXPECT_TRUE(session.waitForNoWindow("Skrimo  Win95"));
    // No file with the name, nor with a part of it, anywhere in the test's folders.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(session.folder())) {
        EXPECT_EQ(entry.path().filename().string().find("line"), std::string::npos) << entry.path();
    }
}

// The extension follows the last dot of the file's own name; dots elsewhere do not matter.
TEST_F(Saving, NamesWithMoreDotsAndDottedFolders) {
    saveAs(out / "shot.v2.png");
    EXPECT_EQ(differingPixels(*capture, out / "shot.v2.png"), 0);

    fs::create_directories(home / "my.shots");
    submitSaveAs(session, *app, "~/my.shots/a.png");
    ASSERT_TRUE(session.waitForNoWindow("Save As", 10s)) << "the name was refused";
    EXPECT_EQ(differingPixels(*capture, home / "my.shots" / "a.png"), 0);
}

// A GIF save that fails keeps the capture's colours for the next save.
TEST_F(Saving, AFailedGifSaveLeavesTheCaptureWhole) {
    ASSERT_GT(std::stoi(identify("%k", *capture)), 256);
    submitSaveAs(session, *app, (out / "nofolder" / "shot.gif").string());
    const auto message = session.waitForWindow("Skrimo  Win95");
    ASSERT_TRUE(message) << "no message about the failed save";
    session.activate(*message);
    session.key("Return");
    ASSERT_TRUE(session.waitForNoWindow("Skrimo  Win95"));

    saveAs(out / "after.png");
    EXPECT_EQ(differingPixels(*capture, out / "after.png"), 0);
}

// The trace line of a capture's trigger.
const std::string kTrigger = "skrimo.trace: trigger\n";

// How often `line` stands in the program's trace.
std::size_t traced(const std::string& log, const std::string& line) {
    std::size_t count = 0;
    for (std::size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) {
        ++count;
    }
    return count;
}

// Slows a process down to a crawl while it lives: every thread of it at nice 19 on one
// processor, which a busy loop of the test's own at the normal priority keeps wanting, so the
// process gets a sliver of that processor (about 1.5 %) however busy or idle the machine is,
// and its steps last long enough for the test to meet them. Threads it starts meanwhile
// inherit both. The destructor gives the process its priority and processors back.
class Crawl {
public:
    explicit Crawl(long long pid)
        : pid_(pid) {
        CPU_ZERO(&everywhere_);
        ::sched_getaffinity(0, sizeof everywhere_, &everywhere_);
        int processor = 0;
        while (!CPU_ISSET(processor, &everywhere_)) {
            ++processor;
        }
        CPU_ZERO(&one_);
        CPU_SET(processor, &one_);
        spinner_ = std::thread([this] {
            ::sched_setaffinity(0, sizeof one_, &one_);
            while (!stop_.load(std::memory_order_relaxed)) {
            }
        });
        forEachThread([this](pid_t thread) {
            ::sched_setaffinity(thread, sizeof one_, &one_);
            ::setpriority(PRIO_PROCESS, static_cast<id_t>(thread), 19);
        });
    }
    ~Crawl() {
        forEachThread([this](pid_t thread) {
            ::setpriority(PRIO_PROCESS, static_cast<id_t>(thread), 0);
            ::sched_setaffinity(thread, sizeof everywhere_, &everywhere_);
        });
        stop_ = true;
        spinner_.join();
    }
    Crawl(const Crawl&) = delete;
    Crawl& operator=(const Crawl&) = delete;

private:
    template <typename Step> void forEachThread(Step step) const {
        std::error_code error;
        for (const fs::directory_entry& task :
             fs::directory_iterator("/proc/" + std::to_string(pid_) + "/task", error)) {
            step(static_cast<pid_t>(std::stol(task.path().filename())));
        }
    }

    long long pid_;
    cpu_set_t everywhere_;
    cpu_set_t one_;
    std::atomic<bool> stop_{false};
    std::thread spinner_;
};

// A delayed capture falls due while a JPG save is at work: the program is held still (SIGSTOP)
// once its trace shows the save begun and not yet at its yield to the event loop, and let go
// once the delay has run out, so the capture is due when the save lets events run. The capture
// must wait for the save: the file is the picture held at OK, and the held image, which the
// next save writes, is the new capture, as on the clipboard.
TEST(DelayedCaptureDuringASave, WaitsForTheSaveAndIsKept) {
    XSession session({.width = 3840, .height = 2160});
    session.paintNoise(); // a picture whose JPG takes a while to encode
    SkrimoApp& app =
        session.startSkrimo({.environment = {{"QT_LOGGING_RULES", "skrimo.trace.debug=true"}}});
    session.activate(app.mainWindow());
    session.key("F9");
    ASSERT_TRUE(app.waitForViewerActive(10s));
    session.paintPattern(); // what the delayed capture will take

    // The name typed in Save As; OK comes once the capture is armed.
    const fs::path out = session.folder() / "out";
    fs::create_directories(out);
    SaveAsWindow dialog;
    fillInSaveAs(session, app, (out / "shot.jpg").string(), dialog);
    ASSERT_FALSE(testing::Test::HasFatalFailure());

    // Delayed Action "2 seconds", one turn of the wheel down from "none" over the list, which
    // lies 76 to 97 pixels below the menu bar and 156 to 305 from the left (this allows for a
    // menu bar 12 to 32 pixels high).
    session.activate(app.mainWindow());
    const Rect mainClient = *session.windows().geometry(app.mainWindow());
    session.mouseMove(mainClient.x + 230, mainClient.y + 108);
    session.click(5);
    session.key("F9");
    ASSERT_TRUE(waitUntil([&] {
        return traced(app.errorOutput(), "armed: the capture in 2300 ms") == 1;
    })) << "F9 armed no capture two seconds ahead:\n"
        << app.errorOutput();
    const auto armed = std::chrono::steady_clock::now();

    auto crawl = std::make_unique<Crawl>(app.pid()); // the save takes its time
    clickOk(session, dialog);
    ASSERT_TRUE(waitUntil([&] { return traced(app.errorOutput(), "save begins") == 1; }, 30s, 1ms))
        << "OK started no save";
    ASSERT_EQ(::kill(static_cast<pid_t>(app.pid()), SIGSTOP), 0);
    crawl.reset();
    const std::string held = app.errorOutput();
    const bool beforeTheYield = traced(held, "save yields") == 0 && traced(held, kTrigger) == 1;
    std::this_thread::sleep_until(armed + 2300ms + 700ms); // the delay has run out meanwhile
    ASSERT_EQ(::kill(static_cast<pid_t>(app.pid()), SIGCONT), 0);
    ASSERT_TRUE(beforeTheYield) << "the save was not held before its yield:\n" << held;

    ASSERT_TRUE(session.waitForNoWindow("Save As", 20s)) << "the save did not finish";
    ASSERT_TRUE(waitUntil([&] { return traced(app.errorOutput(), "held image pasted") == 2; }, 20s))
        << "no capture after the save";
    ASSERT_TRUE(app.waitForViewerActive(20s));
    // The capture fell due inside the save: after its yield.
    const std::string log = app.errorOutput();
    EXPECT_LT(log.find("save yields"), log.find("skrimo.trace: trigger", log.find("save begins")));

    // The clipboard has the new capture; the file is the noise held at OK, nothing like it.
    const std::optional<fs::path> fresh = session.clipboardPng("fresh.png");
    ASSERT_TRUE(fresh);
    const CommandResult psnr = session.run(
        {"compare", "-metric", "PSNR", fresh->string(), (out / "shot.jpg").string(), "null:"},
        60s); // 8 million pixels of noise, on a machine that may be busy
    ASSERT_TRUE(psnr.finished) << "compare did not finish";
    EXPECT_LT(std::stod(psnr.err), 20.0) << "the file holds the new capture: " << psnr.err;
    // The held image is the new capture: the next save writes it.
    submitSaveAs(session, app, (out / "after.png").string());
    ASSERT_TRUE(session.waitForNoWindow("Save As", 20s));
    ASSERT_TRUE(waitUntil([&] { return fs::exists(out / "after.png"); }, 10s));
    EXPECT_EQ(differingPixels(*fresh, out / "after.png"), 0);
}

// Whether the process has a file open in the folder: the new file while it is written (its
// link in /proc reads "FOLDER/#INODE (deleted)" when it has no name yet).
bool writesInto(long long pid, const fs::path& folder) {
    std::error_code error;
    for (const fs::directory_entry& fd :
         fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        const fs::path target = fs::read_symlink(fd.path(), error);
        if (!error && target.string().rfind(folder.string() + "/", 0) == 0) {
            return true;
        }
    }
    return false;
}

std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The program killed at different moments of a large save: the old file stays whole, or the
// new one is complete, and nothing else is left in the folder.
TEST(KilledSave, LeavesTheOldFileAndNothingElse) {
    XSession session({.width = 3840, .height = 2160});
    session.paintNoise(); // a save long enough to be met at work
    const fs::path out = session.folder() / "out";
    fs::create_directories(out);
    const fs::path target = out / "shot.png";
    const std::string old = "the old picture";
    std::ofstream(target, std::ios::binary) << old;

    int interrupted = 0;
    for (const Ms moment : {0ms, 40ms, 80ms, 160ms, 320ms}) {
        SCOPED_TRACE("killed " + std::to_string(moment.count()) + " ms into the save");
        SkrimoApp& app = session.startSkrimo();
        session.activate(app.mainWindow());
        session.key("F9");
        ASSERT_TRUE(app.waitForViewerActive(10s));
        submitSaveAs(session, app, target.string());
        const bool writing = waitUntil([&] { return writesInto(app.pid(), out); }, 10s, 1ms);
        std::this_thread::sleep_for(moment);
        // Held still first, so that the save cannot end between the look and the kill.
        ASSERT_EQ(::kill(static_cast<pid_t>(app.pid()), SIGSTOP), 0);
        const bool stillWriting = writing && writesInto(app.pid(), out);
        ASSERT_EQ(::kill(static_cast<pid_t>(app.pid()), SIGKILL), 0);
        ASSERT_TRUE(app.waitForExit(5s));

        const std::string now = contents(target);
        if (stillWriting) {
            ++interrupted;
            EXPECT_EQ(now, old) << "the old file changed";
        } else if (now != old) {
            EXPECT_EQ(session.run({"pngcheck", target.string()}).exitCode, 0) << "a damaged file";
            EXPECT_EQ(imageSize(target), session.screenSize());
        }
        std::vector<std::string> names;
        for (const fs::directory_entry& e : fs::directory_iterator(out)) {
            names.push_back(e.path().filename().string());
        }
        EXPECT_EQ(names, std::vector<std::string>{"shot.png"});
        if (now != old) {
            std::ofstream(target, std::ios::binary | std::ios::trunc) << old;
        }
    }
    // The kills must have met saves at work, or this shows nothing.
    EXPECT_GT(interrupted, 0);
}

} // namespace
} // namespace e2e
