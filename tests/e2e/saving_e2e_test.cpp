// Saving as the user does it: a whole-screen capture, Ctrl+S, a name typed into the Save As
// dialog, OK clicked; the files read back by decoders that are not ours.
#include "tests/e2e/support/x_session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace e2e {
namespace {

namespace fs = std::filesystem;

// Control centres within the dialog's client area, in pixels (twips / 15).
constexpr Point kOkButton{356 + 34, 36 + 14};
constexpr Point kSixteenColours{356 + 8, 132 + 24};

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
        submitName(file.string(), tickSixteenColours);
        ASSERT_TRUE(session.waitForNoWindow("Save As", 10s)) << "the dialog stayed open";
        ASSERT_TRUE(fs::exists(file)) << file;
    }

    // Opens Save As from the main window, puts the text into the name box (typed, or pasted
    // from the clipboard when `pasted`) and clicks OK.
    void submitName(const std::string& text, bool tickSixteenColours = false, bool pasted = false) {
        session.activate(app->mainWindow());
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
            session.type(text);
        }
        session.mouseMove(client.x + kOkButton.x, client.y + kOkButton.y);
        session.click();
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
    EXPECT_TRUE(fs::exists(app->folder() / "temp.bmp"));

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
    submitName("~/x.png");
    ASSERT_TRUE(session.waitForNoWindow("Save As", 10s)) << "the dialog stayed open";
    ASSERT_TRUE(fs::exists(home / "x.png"));
    EXPECT_EQ(differingPixels(*capture, home / "x.png"), 0);
    EXPECT_EQ(session.windows().title(app->mainWindow()), "Saved to " + (home / "x.png").string());
}

TEST_F(Saving, ANameWithANewlineIsRefusedAndNothingIsSaved) {
    copyText((out / "new\nline.png").string());
    submitName("", false, true);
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

} // namespace
} // namespace e2e
