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
        app = &session.startSkrimo();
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
        session.type(file.string());
        session.mouseMove(client.x + kOkButton.x, client.y + kOkButton.y);
        session.click();
        ASSERT_TRUE(session.waitForNoWindow("Save As", 10s)) << "the dialog stayed open";
        ASSERT_TRUE(fs::exists(file)) << file;
    }

    std::string identify(const std::string& format, const fs::path& file) {
        return session.run({"identify", "-format", format, file.string() + "[0]"}).out;
    }

    XSession session;
    SkrimoApp* app = nullptr;
    std::optional<fs::path> capture;
    fs::path out = session.folder() / "out";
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

} // namespace
} // namespace e2e
