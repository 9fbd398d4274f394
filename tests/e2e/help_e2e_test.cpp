// Online help and the toolbar's tooltip as the user meets them on a real X display.
#include "tests/e2e/support/case_name.h"
#include "tests/e2e/support/x_session.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>

namespace e2e {
namespace {

const std::string kHelpTitle = "Skrimo Help"; // the <title> of skrimo.html
constexpr Rgb kCyan{0, 255, 255};             // the lenses of the View Clipboard button
constexpr Rgb kTipYellow{255, 255, 128};

// Where the pixels of one colour lie within a region of the screen, in root coordinates.
std::optional<Rect> boundsOf(const Image& image, Point origin, Rgb colour) {
    int left = image.width, top = image.height, right = -1, bottom = -1;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (image.at(x, y) == colour) {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < 0) {
        return std::nullopt;
    }
    return Rect{origin.x + left, origin.y + top, right - left + 1, bottom - top + 1};
}

class HelpOnScreen : public testing::Test {
public:
    void SetUp() override {
        app = &session.startSkrimo();
        session.activate(app->mainWindow());
    }

    // The main window's own area: menu bar and controls, without the title bar and its icon
    // (which has cyan in it too).
    Rect mainClient() {
        const std::optional<Rect> client = session.windows().geometry(app->mainWindow());
        if (!client) {
            ADD_FAILURE() << "the main window has gone";
            return {};
        }
        return *client;
    }

    // The centre of toolbar button i, found by the glasses of button 1 (each button is 24
    // pixels wide).
    Point buttonCentre(int i) {
        const Rect client = mainClient();
        const Image shot = readImage(session.screenshot("toolbar.png"), client);
        const std::optional<Rect> lenses = boundsOf(shot, {client.x, client.y}, kCyan);
        if (!lenses || lenses->width >= 24 || lenses->height >= 22) {
            ADD_FAILURE() << "no single View Clipboard button on the screen";
            return {};
        }
        return {lenses->x + lenses->width / 2 + (i - 1) * 24, lenses->y + lenses->height / 2};
    }

    XSession session;
    SkrimoApp* app = nullptr;
};

struct WayToHelp {
    const char* name;
    std::function<void(HelpOnScreen&, XSession&)> ask;
};

class EveryWayToHelp : public HelpOnScreen, public testing::WithParamInterface<WayToHelp> {};

TEST_P(EveryWayToHelp, OpensTheHelpFileInTheHelpWindow) {
    GetParam().ask(*this, session);
    const auto help = session.waitForWindow(kHelpTitle);
    ASSERT_TRUE(help) << "no help window";
    EXPECT_TRUE(session.windows().pid(*help) == app->pid());
}

INSTANTIATE_TEST_SUITE_P(Help, EveryWayToHelp,
                         testing::Values(WayToHelp{"F1",
                                                   [](HelpOnScreen&, XSession& s) {
                                                       s.key("F1");
                                                   }},
                                         WayToHelp{"HelpMenu",
                                                   [](HelpOnScreen&, XSession& s) {
                                                       s.key("alt+h");
                                                       s.key("h");
                                                   }},
                                         WayToHelp{"ToolbarButton",
                                                   [](HelpOnScreen& fixture, XSession& s) {
                                                       const Point button = fixture.buttonCentre(3);
                                                       s.mouseMove(button.x, button.y);
                                                       s.click();
                                                   }}),
                         CaseName{});

TEST_F(HelpOnScreen, MissingHelpFileIsNamedInTheHelpWindow) {
    const std::filesystem::path file = app->folder() / "skrimo.html";
    ASSERT_TRUE(std::filesystem::remove(file));
    session.key("F1");
    const auto help = session.waitForWindow(kHelpTitle + " - file not found: " + file.string());
    EXPECT_TRUE(help) << "no window names " << file;
}

// A FIFO in place of the help file would block a reader for ever: it counts as unreadable, and
// the program goes on answering.
TEST(SpecialHelpFile, FifoIsReportedAndTheProgramAnswers) {
    XSession session;
    SkrimoApp& app = session.startSkrimo(
        {.withHelpFile = false, .prepareFolder = [](const std::filesystem::path& f) {
             ASSERT_EQ(::mkfifo((f / "skrimo.html").c_str(), 0600), 0);
         }});
    session.activate(app.mainWindow());
    session.key("F1");
    const std::string file = (app.folder() / "skrimo.html").string();
    const auto help = session.waitForWindow(kHelpTitle + " - cannot read: " + file);
    ASSERT_TRUE(help) << "no window names " << file;
    session.activate(app.mainWindow());
    session.key("alt+f");
    EXPECT_TRUE(app.waitForMenu(2s)) << "the program no longer answers";
}

TEST_F(HelpOnScreen, SupportWindowIsCentredAndEnterClosesIt) {
    // "&TechInfo" and "&Technical &Support" share their mnemonic: the second T picks the latter.
    session.key("alt+h");
    session.key("t");
    session.key("t");
    session.key("Return");
    const auto support = session.waitForWindow("Technical Support");
    ASSERT_TRUE(support) << "no support window";
    // 8580 x 4440 twips, frame included, in the middle of the 1024 x 768 screen; a window
    // manager's frame taller than the one the window was drawn for makes it grow downwards, so
    // the Close button stays in sight.
    EXPECT_TRUE(waitUntil(
        [&] {
            const Rect f = session.frame(*support);
            return f.x == (1024 - 572) / 2 && f.y == (768 - 296) / 2 && f.width == 572 &&
                   f.height >= 296;
        },
        3s))
        << session.frame(*support);
    // The Close button ends at 3900 + 405 twips: 287 pixels into the client area.
    EXPECT_GE(session.windows().geometry(*support)->height, 287);
    session.activate(*support);
    session.key("Return");
    EXPECT_TRUE(session.waitForNoWindow("Technical Support"));
}

TEST_F(HelpOnScreen, HoveringShowsTheYellowTooltipAfterTheDelay) {
    const Point button = buttonCentre(1);
    const Rect client = mainClient();
    ASSERT_EQ(readImage(session.screenshot("before.png"), client).count(kTipYellow), 0);

    const auto moved = std::chrono::steady_clock::now();
    session.mouseMove(button.x, button.y);
    std::optional<Rect> tip;
    ASSERT_TRUE(waitUntil(
        [&] {
            const Image shot = readImage(session.screenshot("hover.png"), client);
            tip = boundsOf(shot, {client.x, client.y}, kTipYellow);
            return tip.has_value();
        },
        5s))
        << "no tooltip";
    const auto shownAfter =
        std::chrono::duration_cast<Ms>(std::chrono::steady_clock::now() - moved);
    // The show timer may fire slightly early, never at once.
    EXPECT_GE(shownAfter.count(), 550);
    // Under the toolbar, starting at the View Clipboard button's left edge (its border aside).
    EXPECT_NEAR(tip->x, button.x - 12 + 1, 2);
    EXPECT_GT(tip->y, button.y + 11);
    EXPECT_GT(tip->width, 40);
}

} // namespace
} // namespace e2e
