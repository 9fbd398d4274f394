// GNOME's first screenshot. On a desktop where no program has been allowed to take screenshots
// yet (the GNOME bed started with WLBED_ASK_SCREENSHOT=1: the permission store holds no answer),
// the desktop portal asks its user "Allow Applications to Take Screenshots?" in a dialog of the
// shell's own. Skrimo finds that out before it hides anything and has the question asked first,
// its main window on the screen with a line that says what the desktop asks; the capture
// follows a yes, and after a no its message says how to allow screenshots later. Each case
// starts from a store without an answer and answers the question with the bed's pointer; a
// screen reader's walker (tests/e2e/atspi) reads what skrimo's windows say.
#include "tests/e2e/support/images.h"
#include "tests/e2e/support/suite_desktop.h"
#include "tests/e2e/support/x_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace e2e {
namespace {

namespace fs = std::filesystem;

const std::vector<Size> kOutputs{{1920, 1080}, {1280, 1024}};
constexpr Size kDesktop{3200, 1080};
// The second output's last pixel: the pointer waits there, out of the way.
constexpr Point kPointerAside{3199, 1023};
const std::string kMainTitle = "Skrimo v4.1";
const std::string kMessageTitle = "Skrimo  Win95";
const std::string kViewerTitle = "Skrimo Clipboard Viewer";
const std::string kQuestion = "Allow Applications to Take Screenshots?";
// The question's table and entry in the permission store, as the portal keeps them.
const std::vector<std::string> kScreenshotEntry{"screenshot", "screenshot"};

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class FirstScreenshotOnGnome : public testing::Test {
protected:
    static void SetUpTestSuite() {
        session.start(kOutputs, kPointerAside, {{"WLBED_ASK_SCREENSHOT", "1"}});
    }
    static void TearDownTestSuite() { session.stop(); }

    void SetUp() override {
        if (!session.require()) {
            return;
        }
        // No program has been answered yet: the portal will ask.
        permissionStore("Delete", kScreenshotEntry);
        ASSERT_EQ(storedAnswer(), "") << "the permission store keeps its answer";
        session->pointerMove(kPointerAside.x, kPointerAside.y);
    }

    void TearDown() override {
        if (session) {
            session->stopSkrimo();
            session->waitForNoView([](const View& v) { return v.title == kMainTitle; }, 5s);
        }
    }

    static CommandResult permissionStore(const std::string& method,
                                         const std::vector<std::string>& arguments) {
        std::vector<std::string> call{"gdbus",
                                      "call",
                                      "--session",
                                      "--dest",
                                      "org.freedesktop.impl.portal.PermissionStore",
                                      "--object-path",
                                      "/org/freedesktop/impl/portal/PermissionStore",
                                      "--method",
                                      "org.freedesktop.impl.portal.PermissionStore." + method};
        call.insert(call.end(), arguments.begin(), arguments.end());
        return session->run(call);
    }

    // The store's screenshot entry as gdbus prints it ("({'': ['yes']}, ...)", the answer for
    // every program outside a sandbox), empty when it holds none.
    static std::string storedAnswer() {
        const CommandResult looked = permissionStore("Lookup", kScreenshotEntry);
        return looked.exitCode == 0 ? looked.out : std::string();
    }

    static bool shown(const std::string& title) {
        const std::vector<View> all = session->views();
        return std::any_of(all.begin(), all.end(),
                           [&](const View& v) { return v.title == title && v.visible; });
    }

    // Waits until `done`, looking at every poll whether skrimo's main window is on the screen:
    // `missing` counts the polls in which it was not.
    static bool waitWatchingTheWindow(const std::function<bool()>& done, Ms timeout) {
        return waitUntil(
            [&] {
                ++polls;
                missing += shown(kMainTitle) ? 0 : 1;
                return done();
            },
            timeout, 100ms);
    }

    // The desktop's question, when it shows now.
    static std::optional<ShellDialog> question() {
        for (const ShellDialog& d : session->shellDialogs()) {
            if (std::find(d.texts.begin(), d.texts.end(), kQuestion) != d.texts.end()) {
                return d;
            }
        }
        return std::nullopt;
    }

    // F9 from the main window; the question once the desktop asks it.
    static std::optional<ShellDialog> askedOnF9() {
        session->key("F9");
        std::optional<ShellDialog> asked;
        waitWatchingTheWindow([&] { return (asked = question()).has_value(); }, 20s);
        return asked;
    }

    // A click on the question's button of that label.
    static void answer(const ShellDialog& asked, const std::string& label) {
        const auto button =
            std::find_if(asked.buttons.begin(), asked.buttons.end(),
                         [&](const ShellDialog::Button& b) { return b.label == label; });
        ASSERT_NE(button, asked.buttons.end()) << "the question has no " << label << " button";
        session->pointerMove(button->rect.x + button->rect.width / 2,
                             button->rect.y + button->rect.height / 2);
        session->pointerDown();
        session->pointerUp();
    }

    // What a screen reader finds in skrimo's showing windows: a line an object, its role and
    // name separated by a tab (and more fields after them).
    static std::string readAloud(const ChildProcess& skrimo) {
        const CommandResult walked =
            session->run({ATSPI_PYTHON, (fs::path(ATSPI_SCRIPTS_DIR) / "atspi_tree.py").string(),
                          std::to_string(programPid(skrimo))},
                         20s);
        EXPECT_EQ(walked.exitCode, 0) << walked.err;
        return walked.out;
    }

    // As root, skrimo runs under runuser, which waits for it as its only child.
    static long long programPid(const ChildProcess& process) {
        const std::string pid = std::to_string(process.pid());
        std::ifstream children("/proc/" + pid + "/task/" + pid + "/children");
        long long child = 0;
        return children >> child ? child : process.pid();
    }

    // Whether the clipboard comes to hold the desktop as the compositor shows it.
    static testing::AssertionResult capturedTheDesktop() {
        std::optional<fs::path> clip;
        const bool arrived = waitUntil(
            [&] {
                clip = session->clipboardPng("whole.png");
                return clip && imageSize(*clip) == kDesktop;
            },
            10s, 100ms);
        if (!arrived) {
            return testing::AssertionFailure() << "no desktop-sized clipboard image";
        }
        const long long differing = differingPixels(*clip, session.reference());
        if (differing != 0) {
            return testing::AssertionFailure()
                   << differing << " pixels differ from the compositor's picture";
        }
        return testing::AssertionSuccess();
    }

    static ChildProcess& startSkrimo() {
        polls = 0;
        missing = 0;
        // A screen reader's bus is on, as where one runs.
        return session->startSkrimo({{"QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"}});
    }

    static SuiteDesktop session;
    static int polls;
    static int missing;
};

SuiteDesktop FirstScreenshotOnGnome::session{Desktop::Gnome};
int FirstScreenshotOnGnome::polls = 0;
int FirstScreenshotOnGnome::missing = 0;

TEST_F(FirstScreenshotOnGnome, AllowThenTheCaptureLandsAndTheAnswerIsKept) {
    const ChildProcess& skrimo = startSkrimo();
    const auto asked = askedOnF9();
    ASSERT_TRUE(asked) << "the desktop did not ask";
    // Asked while the window is on the screen, with a line that says what the desktop asks.
    EXPECT_EQ(missing, 0) << "the main window left the screen in " << missing << " of " << polls
                          << " looks before the answer";
    const std::string said = readAloud(skrimo);
    EXPECT_TRUE(contains(said, "status bar\tYour desktop asks whether programs may take "
                               "screenshots"))
        << said;

    answer(*asked, "Allow");
    // The capture as usual: the viewer has it, the clipboard holds the desktop as the
    // compositor shows it.
    ASSERT_TRUE(session->waitForView(
        [](const View& v) { return v.title == kViewerTitle && v.visible && v.focused; }, 20s))
        << "no viewer with the keyboard after Allow";
    EXPECT_TRUE(capturedTheDesktop());
    EXPECT_FALSE(question()) << "the question is still on the screen";
    // The answer is the desktop's to keep: the next program is not asked again.
    EXPECT_TRUE(contains(storedAnswer(), "'': ['yes']")) << storedAnswer();
    // The question's own picture went with the capture's.
    std::vector<std::string> pictures;
    for (const auto& entry : fs::directory_iterator(session->home() / "Pictures")) {
        pictures.push_back(entry.path().string());
    }
    EXPECT_EQ(pictures, std::vector<std::string>{}) << "left in the Pictures folder";
}

TEST_F(FirstScreenshotOnGnome, DenyThenTheMessageSaysHowToAllowLater) {
    // Something on the clipboard that must stay.
    const fs::path kept = session->folder() / "kept.png";
    ASSERT_EQ(runCommand({"convert", "-size", "7x5", "xc:#336699", kept.string()}).exitCode, 0);
    session->copyToClipboard(kept, "image/png");
    ASSERT_TRUE(waitUntil([&] { return session->clipboardPng("kept-before.png").has_value(); }));

    const ChildProcess& skrimo = startSkrimo();
    const auto asked = askedOnF9();
    ASSERT_TRUE(asked) << "the desktop did not ask";
    answer(*asked, "Deny");
    ASSERT_TRUE(waitWatchingTheWindow([] { return shown(kMessageTitle); }, 10s))
        << "no message after Deny";
    const std::string said = readAloud(skrimo);
    EXPECT_TRUE(contains(said, "To allow screenshots later")) << said;
    EXPECT_TRUE(contains(storedAnswer(), "'': ['no']")) << storedAnswer();
    session->key("Return");
    ASSERT_TRUE(waitWatchingTheWindow([] { return !shown(kMessageTitle); }, 8s));

    // The desktop keeps the no: F9 again says so at once, without a question.
    session->key("F9");
    ASSERT_TRUE(waitWatchingTheWindow([] { return shown(kMessageTitle); }, 10s))
        << "no message after the second F9";
    EXPECT_FALSE(question()) << "the desktop asked again";
    EXPECT_TRUE(contains(readAloud(skrimo), "To allow screenshots later"));
    session->key("Return");
    ASSERT_TRUE(waitWatchingTheWindow([] { return !shown(kMessageTitle); }, 8s));

    EXPECT_EQ(missing, 0) << "the main window left the screen in " << missing << " of " << polls
                          << " looks";
    EXPECT_FALSE(session->waitForView([](const View& v) { return v.title == kViewerTitle; }, 0s))
        << "a viewer showed: something was captured";
    const auto after = session->clipboardPng("kept-after.png");
    ASSERT_TRUE(after);
    EXPECT_EQ(differingPixels(*after, kept), 0);

    // The message's way works: after its command the next F9 captures, without a question.
    const std::string first = "gdbus call";
    const std::string last = "\"['yes']\"";
    const auto from = said.find(first);
    const auto to = said.find(last, from);
    ASSERT_NE(to, std::string::npos) << "the message names no command: " << said;
    const std::string command = said.substr(from, to + last.size() - from);
    const CommandResult allowed = session->run({"sh", "-c", command});
    ASSERT_EQ(allowed.exitCode, 0) << command << ": " << allowed.err;
    session->key("F9");
    ASSERT_TRUE(session->waitForView(
        [](const View& v) { return v.title == kViewerTitle && v.visible && v.focused; }, 20s))
        << "no capture after " << command;
    EXPECT_FALSE(question()) << "the desktop asked again";
    EXPECT_TRUE(capturedTheDesktop());
}

} // namespace
} // namespace e2e
