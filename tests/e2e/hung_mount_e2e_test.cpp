// Save As beside a network share whose server has gone away (tests/e2e/hung_mount.cpp): every
// look at it waits for ever. The dialog opens without that share among its drives, a folder
// list opened onto it shows nothing in it, the program answers other programs all the while,
// and a save elsewhere still works.
#include "tests/e2e/support/x_session.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>

namespace e2e {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Control centres within the dialog's client area, in pixels (twips / 15).
constexpr Point kNameBox{60, 45};
constexpr Point kOkButton{356 + 34, 36 + 14};

// A folder of its own outside the session's, which is read through at the end: it holds the
// hung share, a plain folder, and is where the program starts. Removed last, once the share is
// gone.
struct Place {
    fs::path path = fs::temp_directory_path() / ("skrimo-hung-" + std::to_string(::getpid()));
    Place() {
        fs::create_directories(path / "hung");
        fs::create_directories(path / "plain");
    }
    ~Place() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

class HungShare : public testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) {
            GTEST_SKIP() << "mounting the hung share needs root";
        }
        const fs::path ready = place.path / "mount-ready";
        mount = std::make_unique<ChildProcess>(
            std::vector<std::string>{HUNG_MOUNT, (place.path / "hung").string(), ready.string()},
            EnvChanges{}, session.folder() / "hung_mount");
        ASSERT_TRUE(waitUntil([&] { return fs::exists(ready); }, 5s)) << "the share is not up";

        // The program's working folder is where Save As starts.
        const fs::path before = fs::current_path();
        fs::current_path(place.path);
        app = &session.startSkrimo();
        fs::current_path(before);
        session.activate(app->mainWindow());
        session.key("F9");
        ASSERT_TRUE(app->waitForViewerActive());
    }

    void TearDown() override {
        // The share goes first: what still waits on it fails then.
        mount.reset();
    }

    // The program answers another program at once: a request for the clipboard it owns.
    void expectAnswers(const std::string& when) {
        const auto asked = Clock::now();
        EXPECT_FALSE(session.clipboardTargets().empty()) << "no answer " << when;
        EXPECT_LT(Clock::now() - asked, 2s) << "a late answer " << when;
    }

    Place place;
    XSession session{{.width = 800, .height = 600}};
    std::unique_ptr<ChildProcess> mount;
    SkrimoApp* app = nullptr;
};

TEST_F(HungShare, SaveAsListsAroundItAndTheProgramAnswersMeanwhile) {
    session.activate(app->mainWindow());
    session.key("ctrl+s");
    std::this_thread::sleep_for(500ms);
    expectAnswers("while Save As lists the drives");
    const auto dialog = session.waitForWindow("Save As", 15s);
    ASSERT_TRUE(dialog) << "no Save As dialog";

    // Into the share: the folder list is the fourth control; its first folder is "hung".
    session.activate(*dialog);
    for (int i = 0; i < 3; ++i) {
        session.key("Tab");
    }
    session.key("Down");
    session.key("Return");
    std::this_thread::sleep_for(500ms);
    expectAnswers("while the dialog lists the share");

    // A full path saves elsewhere: the dialog takes the keyboard and the mouse again (what
    // comes while it waits for the share is taken once it has given up).
    const fs::path shot = place.path / "plain" / "shot.png";
    const Rect client = *session.windows().geometry(*dialog);
    session.mouseMove(client.x + kNameBox.x, client.y + kNameBox.y);
    session.click();
    session.key("ctrl+a");
    session.type(shot.string());
    session.mouseMove(client.x + kOkButton.x, client.y + kOkButton.y);
    session.click();
    ASSERT_TRUE(session.waitForNoWindow("Save As", 15s)) << "the dialog did not save";
    EXPECT_TRUE(fs::exists(shot));
    EXPECT_EQ(session.windows().title(app->mainWindow()), "Saved to " + shot.string());
    EXPECT_TRUE(app->running());
}

} // namespace
} // namespace e2e
