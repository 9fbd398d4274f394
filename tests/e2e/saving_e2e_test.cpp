// Saving as the user does it: a whole-screen capture, Ctrl+S, a name typed into the Save As
// dialog, OK clicked; the files read back by decoders that are not ours.
#include "tests/e2e/support/x_session.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

namespace e2e {
namespace {

namespace fs = std::filesystem;

// Control centres within the dialog's client area, in pixels (twips / 15).
constexpr Point kOkButton{356 + 34, 36 + 14};
constexpr Point kSixteenColours{356 + 8, 132 + 24};

// Opens Save As from the main window, puts the name into the name box (typed, or pasted from
// the clipboard when `pasted`) and clicks OK, ticking the 16-colour option first when asked
// to; the save starts then.
void submitSaveAs(XSession& session, SkrimoApp& app, const std::string& name,
                  bool tickSixteenColours = false, bool pasted = false) {
    session.activate(app.mainWindow());
    session.key("ctrl+s");
    const auto dialog = session.waitForWindow("Save As");
    ASSERT_TRUE(dialog) << "no Save As dialog";
    session.activate(*dialog);
    const Rect client = *session.windows().geometry(*dialog);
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
    session.mouseMove(client.x + kOkButton.x, client.y + kOkButton.y);
    session.click();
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
