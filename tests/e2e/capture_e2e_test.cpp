// Capturing as the user does it: F8 and F9 on a screen that shows the coordinate pattern, the
// results read back from the clipboard with xclip and from screenshots with ImageMagick.
#include "tests/e2e/support/capture_driver.h"
#include "tests/e2e/support/x_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace e2e {
namespace {

constexpr Rgb kBlue{0, 0, 255};

class CaptureE2e : public testing::Test {
protected:
    explicit CaptureE2e(SessionOptions options = {})
        : session(options) {}

    void SetUp() override {
        session.paintPattern();
        app = &session.startSkrimo();
        ASSERT_TRUE(waitUntil([&] { return session.frame(app->mainWindow()).x == 0; }, 3s));
        session.activate(app->mainWindow());
        driver = std::make_unique<CaptureDriver>(session, *app);
    }

    // The clipboard's image once it has the given size.
    std::filesystem::path clipboardOfSize(Size size, const std::string& name = "clipboard.png",
                                          Ms within = 5s) {
        std::optional<std::filesystem::path> png;
        const bool arrived = waitUntil(
            [&] {
                png = session.clipboardPng(name);
                return png && imageSize(*png) == size;
            },
            within);
        EXPECT_TRUE(arrived) << "no " << size.width << "x" << size.height << " clipboard image";
        return png.value_or(std::filesystem::path());
    }

    bool waitForFrozenScreen() {
        return waitUntil([&] { return app->frozenScreenShown(); }, 5s);
    }
    bool frozenScreenGone() {
        return waitUntil([&] { return !app->frozenScreenShown(); }, 5s);
    }

    // Whether the read-out shows: light text on its black box of 1635 x 255 twips, 300 twips
    // above the pressed point. Only pixels that differ from the frozen pattern beneath count:
    // the pattern has light and dark pixels of its own (on a 3840 x 2160 screen, hundreds in
    // that box).
    bool readoutShown(Point pressed) {
        const Rect box{pressed.x, pressed.y - 20, 109, 17};
        const Image readout = readImage(session.screenshot("readout.png"), box);
        int light = 0;
        int dark = 0;
        for (int y = 0; y < readout.height; ++y) {
            for (int x = 0; x < readout.width; ++x) {
                const Rgb p = readout.at(x, y);
                if (p == patternColour(box.x + x, box.y + y)) {
                    continue;
                }
                light += p.r > 160 && p.g > 160 && p.b > 160 ? 1 : 0; // text, smoothed edges
                dark += p.r < 40 && p.g < 40 && p.b < 40 ? 1 : 0;
            }
        }
        return light > 0 && dark * 2 > readout.width * readout.height;
    }

    // The press and the first movement of a drag, as drag() makes them.
    void startDrag(Point from) {
        const Point pressed{from.x - 1, from.y - 1};
        session.mouseMove(pressed.x, pressed.y);
        session.mouseDown();
        session.mouseMove(from.x, from.y);
        ASSERT_TRUE(waitUntil([&] { return readoutShown(pressed); }, 5s))
            << "no read-out after the first movement";
    }

    // A drag whose first movement after the press is at `from`. X reports no movement to the
    // point where the button went down, so the press comes one pixel up and left of it; the
    // next movement waits until the read-out shows that the first one has been taken.
    void drag(Point from, Point to, const std::vector<std::string>& keysBeforeRelease = {}) {
        ASSERT_NO_FATAL_FAILURE(startDrag(from));
        session.mouseMove(to.x, to.y);
        for (const std::string& k : keysBeforeRelease) {
            session.key(k);
        }
        session.mouseUp();
    }

    XSession session;
    SkrimoApp* app = nullptr;
    std::unique_ptr<CaptureDriver> driver;
};

TEST_F(CaptureE2e, WholeScreenLandsOnTheClipboardAndInTheViewer) {
    session.key("F9");
    const auto clip = clipboardOfSize({1024, 768});
    EXPECT_EQ(readImage(clip).pixelsMatchingPattern({0, 0}), 1024 * 768);

    // The main window is back at 15, 15 twips, the viewer beside it (4695 twips = 313 px).
    EXPECT_TRUE(waitUntil(
        [&] {
            return session.frame(app->mainWindow()) == Rect{1, 1, 312, 184};
        },
        3s))
        << session.frame(app->mainWindow());
    const auto viewer = session.waitForWindow("Skrimo Clipboard Viewer");
    ASSERT_TRUE(viewer);
    EXPECT_TRUE(waitUntil([&] { return session.frame(*viewer).x == 313; }, 3s))
        << session.frame(*viewer);
    EXPECT_EQ(session.frame(*viewer).y, 0);
    EXPECT_TRUE(session.isAbove(app->mainWindow(), *viewer));

    // Its client area shows the capture's top-left part.
    const Rect client = *session.windows().geometry(*viewer);
    const Rect shown = client.intersected({0, 0, 1024, 768})
                           .intersected({client.x, client.y, 600, 500}); // below other windows
    ASSERT_FALSE(shown.empty());
    EXPECT_TRUE(waitUntil(
        [&] {
            return readImage(session.screenshot(), shown).pixelsMatchingPattern({0, 0}) ==
                   static_cast<long long>(shown.width) * shown.height;
        },
        3s));
}

TEST_F(CaptureE2e, SectionCopiesTheInteriorOfTheRubberBand) {
    session.key("F8");
    ASSERT_TRUE(waitForFrozenScreen());
    drag({100, 80}, {200, 180});
    const auto clip = clipboardOfSize({98, 98});
    EXPECT_EQ(readImage(clip).pixelsMatchingPattern({101, 81}), 98 * 98);
    EXPECT_TRUE(frozenScreenGone());
    EXPECT_TRUE(waitUntil([&] { return session.frame(app->mainWindow()).x == 1; }, 3s));
}

TEST_F(CaptureE2e, LeftArrowMovesTheCornerOnePixel) {
    session.key("F8");
    ASSERT_TRUE(waitForFrozenScreen());
    drag({100, 80}, {200, 180}, {"Left"});
    const auto clip = clipboardOfSize({99, 98});
    EXPECT_EQ(readImage(clip).pixelsMatchingPattern({100, 81}), 99 * 98);
}

TEST_F(CaptureE2e, ThirtyThousandArrowKeysEndNothing) {
    session.key("F8");
    ASSERT_TRUE(waitForFrozenScreen());
    ASSERT_NO_FATAL_FAILURE(startDrag({100, 80}));
    session.mouseMove(200, 180);
    // More presses than the 16-bit read-out can count, then a movement that reads it again.
    session.keyRepeated("Left", 32770);
    session.mouseMove(210, 180);
    session.mouseUp();
    // The corner stopped 1023 pixels (the screen's width less one) left of the origin: the
    // copy, as wide as the read-out, starts 922 pixels left of the screen and is black there.
    // The program may still be working through the keys.
    const auto clip = clipboardOfSize({1131, 98}, "clipboard.png", 60s);
    ASSERT_FALSE(clip.empty());
    EXPECT_EQ(readImage(clip, Rect{0, 0, 922, 98}).count(Rgb{0, 0, 0}), 922 * 98);
    EXPECT_EQ(readImage(clip, Rect{922, 0, 209, 98}).pixelsMatchingPattern({0, 81}), 209 * 98);
    EXPECT_TRUE(app->running());
}

TEST_F(CaptureE2e, EscClosesTheViewer) {
    session.key("F9");
    clipboardOfSize({1024, 768});
    ASSERT_TRUE(app->waitForViewerActive());
    session.key("Escape");
    EXPECT_TRUE(session.waitForNoWindow("Skrimo Clipboard Viewer"));
    EXPECT_TRUE(app->running());
}

TEST_F(CaptureE2e, KeyboardSectionEqualsTheSameMouseDrag) {
    struct Case {
        const char* name;
        KeyboardSection keys;
        Point from; // the mouse drag between the same corners
        Point to;
    };
    const Case cases[] = {
        {"arrows, Enter",
         {{99, 80}, {{"Right"}}, "Return", {{"Right", 100}, {"Down", 100}}, "Return"},
         {100, 80},
         {200, 180}},
        {"Shift and arrows, Space",
         {{310, 215},
          {{"shift+Left"}, {"Up", 5}},
          "space",
          {{"shift+Right", 23}, {"shift+Down", 9}, {"Left", 3}},
          "space"},
         {300, 210},
         {527, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Size size{c.to.x - c.from.x - 2, c.to.y - c.from.y - 2};
        ASSERT_TRUE(driver->wholeScreenBetween(session.screenSize()));
        session.key("F8");
        ASSERT_TRUE(waitForFrozenScreen());
        driver->keyboardDrag(c.keys);
        const auto byKeys = clipboardOfSize(size, "keys.png");
        ASSERT_TRUE(frozenScreenGone());
        ASSERT_TRUE(app->waitForViewerActive());
        ASSERT_TRUE(driver->wholeScreenBetween(session.screenSize()));
        session.key("F8");
        ASSERT_TRUE(waitForFrozenScreen());
        drag(c.from, c.to);
        const auto byMouse = clipboardOfSize(size, "mouse.png");
        ASSERT_TRUE(app->waitForViewerActive());
        EXPECT_EQ(differingPixels(byKeys, byMouse), 0);
        EXPECT_EQ(readImage(byKeys).pixelsMatchingPattern({c.from.x + 1, c.from.y + 1}),
                  static_cast<long long>(size.width) * size.height);
    }
}

// Before the first arrow every key but an arrow cancels, as it always did; Esc cancels at any
// step of a keyboard capture. The clipboard keeps what it held.
TEST_F(CaptureE2e, KeysThatCancelAKeyboardSection) {
    struct Case {
        const char* name;
        std::vector<std::string> keys;
    };
    const Case cases[] = {
        {"Enter before any arrow", {"Return"}},
        {"Space before any arrow", {"space"}},
        {"a letter before any arrow", {"a"}},
        {"Esc after an arrow", {"Right", "Escape"}},
        {"Esc while the keyboard drags", {"Right", "Return", "shift+Down", "Escape"}},
    };
    ASSERT_TRUE(driver->wholeScreenBetween(session.screenSize()));
    const auto before = clipboardOfSize({1024, 768}, "before.png");
    int pointerX = 400; // a new place each time: a move must move the pointer
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session.activate(app->mainWindow());
        session.key("F8");
        ASSERT_TRUE(waitForFrozenScreen());
        pointerX += 20;
        session.mouseMove(pointerX, 300);
        for (const std::string& k : c.keys) {
            session.key(k);
        }
        EXPECT_TRUE(frozenScreenGone());
        EXPECT_TRUE(waitUntil([&] { return session.frame(app->mainWindow()).x == 133; }, 3s))
            << session.frame(app->mainWindow());
        const auto after = clipboardOfSize({1024, 768}, "after.png");
        EXPECT_EQ(differingPixels(before, after), 0);
    }
}

TEST_F(CaptureE2e, EscapeCancelsAndKeepsTheClipboard) {
    // Another program's picture on the clipboard.
    const auto before = session.folder() / "before.png";
    session.run({"convert", "-size", "30x20", "xc:blue", before.string()});
    session.start(
        {"xclip", "-quiet", "-selection", "clipboard", "-t", "image/png", "-i", before.string()});
    clipboardOfSize({30, 20}, "before-check.png");

    session.key("F8");
    ASSERT_TRUE(waitForFrozenScreen());
    session.key("Escape");
    EXPECT_TRUE(frozenScreenGone());
    // The main window comes back at 2000, 2000 twips.
    EXPECT_TRUE(waitUntil(
        [&] {
            const Rect f = session.frame(app->mainWindow());
            return f.x == 133 && f.y == 133;
        },
        3s))
        << session.frame(app->mainWindow());
    const auto clip = clipboardOfSize({30, 20});
    EXPECT_EQ(readImage(clip).count(kBlue), 30 * 20);
    // Nothing of ours covers the screen: away from the main window the pattern shows.
    const Image below = readImage(session.screenshot(), Rect{0, 400, 1024, 368});
    EXPECT_EQ(below.pixelsMatchingPattern({0, 400}), 1024 * 368);
}

TEST_F(CaptureE2e, TheFrozenScreenShowsNoWindowOfOurs) {
    // After a first capture the viewer stands beside the main window.
    session.key("F9");
    clipboardOfSize({1024, 768});
    ASSERT_TRUE(app->waitForViewerActive());
    // And the Save As dialog is open in the middle of the screen.
    session.activate(app->mainWindow());
    session.key("ctrl+s");
    ASSERT_TRUE(session.waitForWindow("Save As"));
    session.activate(app->mainWindow());
    session.key("F8");
    ASSERT_TRUE(waitForFrozenScreen());
    const auto shot = session.screenshot();
    // Everything but the instructions at the top-left corner is the screen as it was.
    const Image right = readImage(shot, Rect{300, 0, 724, 768});
    EXPECT_EQ(right.pixelsMatchingPattern({300, 0}), 724 * 768);
    const Image below = readImage(shot, Rect{0, 200, 300, 568});
    EXPECT_EQ(below.pixelsMatchingPattern({0, 200}), 300 * 568);
    session.key("Escape");
    // The dialog comes back when the capture ends.
    EXPECT_TRUE(session.waitForWindow("Save As"));
}

// A window that comes and goes over the frozen screen (a notification, say) leaves it as it
// was: the frozen picture and the instructions, and during a drag the outline and the read-out.
TEST_F(CaptureE2e, AWindowPassingOverTheFrozenScreenLeavesItAsItWas) {
    // The screen once two screenshots in a row are alike: whatever was to be drawn is drawn.
    const auto settled = [&](const std::string& name) {
        std::filesystem::path shot = session.screenshot(name + "-a.png");
        EXPECT_TRUE(waitUntil(
            [&] {
                const auto again = session.screenshot(name + "-b.png");
                const bool alike = differingPixels(shot, again) == 0;
                std::filesystem::rename(again, shot);
                return alike;
            },
            5s, 200ms))
            << name << " does not settle";
        return shot;
    };
    const auto passOver = [&](const std::filesystem::path& before, Rect over) {
        const CommandResult passed =
            session.run({PASSING_WINDOW, std::to_string(over.x), std::to_string(over.y),
                         std::to_string(over.width), std::to_string(over.height), "300"});
        ASSERT_EQ(passed.exitCode, 0) << "the passing window did not show";
        const std::string after = "after-" + before.filename().string();
        EXPECT_TRUE(
            waitUntil([&] { return differingPixels(before, session.screenshot(after)) == 0; }, 5s))
            << after << " is not " << before.filename();
    };
    const auto notPattern = [&](const std::filesystem::path& shot, Rect area) {
        return area.width * area.height -
               readImage(shot, area).pixelsMatchingPattern({area.x, area.y});
    };

    session.key("F8");
    ASSERT_TRUE(waitForFrozenScreen());
    const auto instructions = settled("instructions");
    const Rect instructionsBox{0, 0, 213, 113};
    ASSERT_GT(notPattern(instructions, instructionsBox), 213 * 113 / 2) << "no instructions";
    // Over part of the instructions and of the picture beside and below them.
    passOver(instructions, {100, 50, 300, 200});

    ASSERT_NO_FATAL_FAILURE(startDrag({400, 300}));
    session.mouseMove(700, 600);
    const auto dragging = settled("dragging");
    const Rect topEdge{401, 300, 298, 1};
    ASSERT_EQ(readImage(dragging, topEdge).pixelsMatchingPattern({topEdge.x, topEdge.y}), 0)
        << "no outline along y = 300";
    // Over the read-out and the corner where two edges of the outline meet.
    passOver(dragging, {350, 250, 200, 100});
    session.mouseUp();
    clipboardOfSize({298, 298});
}

TEST_F(CaptureE2e, ViewerShowsAnotherProgramsPictureOrNothing) {
    const auto blue = session.folder() / "blue.png";
    session.run({"convert", "-size", "50x40", "xc:blue", blue.string()});
    ChildProcess& owner = session.start(
        {"xclip", "-quiet", "-selection", "clipboard", "-t", "image/png", "-i", blue.string()});
    clipboardOfSize({50, 40}, "blue-check.png");
    session.key("alt+v");
    ASSERT_TRUE(app->waitForMenu());
    session.key("Return");
    const auto viewer = session.waitForWindow("Skrimo Clipboard Viewer");
    ASSERT_TRUE(viewer);
    const auto blueShown = [&] {
        const Rect client = *session.windows().geometry(*viewer);
        return readImage(session.screenshot(), Rect{client.x, client.y, 50, 40}).count(kBlue);
    };
    EXPECT_TRUE(waitUntil([&] { return blueShown() == 50 * 40; }, 3s));

    // A clipboard with text only: the viewer shows its plain background and keeps working.
    owner.stop();
    session.run({"sh", "-c", "printf hello | xclip -selection clipboard -l 1 -quiet &"});
    session.activate(app->mainWindow());
    session.activate(*viewer);
    EXPECT_TRUE(waitUntil([&] { return blueShown() == 0; }, 3s));
    EXPECT_TRUE(app->running());
}

// Clipboard owners that never send their picture: one that answers nothing, and one that lists
// a PNG picture among its formats and never sends it. Each time the viewer becomes active it
// asks again, and the program answers at once each time; once it has given up on the owner, the
// viewer shows its plain background instead of the picture it showed before.
class SilentClipboardOwner : public CaptureE2e,
                             public testing::WithParamInterface<std::vector<std::string>> {};

TEST_P(SilentClipboardOwner, FreezesNothing) {
    // Where the viewer shows the picture's part from (20, 20) on, one to one.
    const auto viewerArea = [&](WindowId viewer) {
        const Rect client = *session.windows().geometry(viewer);
        return readImage(session.screenshot("viewer.png"),
                         Rect{client.x + 20, client.y + 20, 50, 40});
    };
    // First the viewer shows a capture of the screen.
    session.key("F9");
    clipboardOfSize({1024, 768}, "whole.png");
    const std::optional<WindowId> viewer = app->waitForViewerActive();
    ASSERT_TRUE(viewer);
    ASSERT_TRUE(waitUntil(
        [&] {
            return viewerArea(*viewer).pixelsMatchingPattern({20, 20}) == 50 * 40;
        },
        3s))
        << "the viewer does not show the capture";

    const auto ready = session.folder() / "owner-ready";
    std::vector<std::string> owner{SILENT_CLIPBOARD_OWNER};
    owner.insert(owner.end(), GetParam().begin(), GetParam().end());
    owner.push_back(ready.string());
    session.start(owner);
    ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(ready); }, 5s));

    // Each time the viewer becomes active it asks again, the first time from the main window's
    // menu; a command given right after opens its window at once each time only while nothing
    // holds the program up.
    for (int activation = 0; activation < 3; ++activation) {
        session.activate(app->mainWindow());
        if (activation == 0) {
            session.key("alt+v");
            ASSERT_TRUE(app->waitForMenu());
            session.key("Return");
            ASSERT_TRUE(app->waitForViewerActive());
        } else {
            session.activate(*viewer);
        }
        session.activate(app->mainWindow());
        session.key("ctrl+p");
        const std::optional<WindowId> print = session.waitForWindow("Print", 1s);
        EXPECT_TRUE(print) << "no Print window within 1 s after activation " << activation;
        if (print) {
            session.activate(*print);
            session.key("alt+c");
            EXPECT_TRUE(session.waitForNoWindow("Print"));
        }
    }
    // Only the latest read is shown, and it ends within the bound of each answer awaited: until
    // then the viewer may still show the capture.
    session.activate(*viewer);
    Image shown;
    EXPECT_TRUE(waitUntil(
        [&] {
            shown = viewerArea(*viewer);
            return shown.pixelsMatchingPattern({20, 20}) == 0 &&
                   shown.count(shown.pixels.front()) == 50 * 40;
        },
        3s))
        << "the viewer does not show its plain background: "
        << shown.pixelsMatchingPattern({20, 20}) << " of its pixels show the capture";
    EXPECT_TRUE(app->running());
}

INSTANTIATE_TEST_SUITE_P(Owners, SilentClipboardOwner,
                         testing::Values(std::vector<std::string>{},
                                         std::vector<std::string>{"--lists-targets"}),
                         [](const testing::TestParamInfo<std::vector<std::string>>& owner) {
                             return owner.param.empty() ? std::string("AnswersNothing")
                                                        : std::string("ListsItsPictureOnly");
                         });

class WideScreenCapture : public CaptureE2e {
protected:
    WideScreenCapture()
        : CaptureE2e({.width = 3840, .height = 2160}) {}
};

TEST_F(WideScreenCapture, WholeScreenAndAFarSection) {
    session.key("F9");
    const auto whole = clipboardOfSize({3840, 2160}, "whole.png");
    EXPECT_EQ(readImage(whole).pixelsMatchingPattern({0, 0}), 3840LL * 2160);

    ASSERT_TRUE(app->waitForViewerActive());
    session.activate(app->mainWindow());
    session.key("F8");
    ASSERT_TRUE(waitForFrozenScreen());
    drag({3000, 1800}, {3400, 2000});
    const auto section = clipboardOfSize({398, 198}, "section.png");
    EXPECT_EQ(readImage(section).pixelsMatchingPattern({3001, 1801}), 398 * 198);
}

// A capture larger than the viewer: End scrolls it to its last pixel, which shows pixel for
// pixel at the viewer's lower-right corner.
TEST_F(WideScreenCapture, TheViewerScrollsToTheCapturesLastPixel) {
    session.key("F9");
    clipboardOfSize({3840, 2160}, "whole.png");
    const auto viewer = app->waitForViewerActive();
    ASSERT_TRUE(viewer);
    // Well inside the screen, frame and all.
    session.run({"xdotool", "windowsize", std::to_string(*viewer), "1600", "1000"});
    ASSERT_TRUE(waitUntil(
        [&] {
            const auto g = session.windows().geometry(*viewer);
            return g && g->width == 1600 && g->height == 1000;
        },
        3s));
    const Rect client = *session.windows().geometry(*viewer);
    const Point last{3839, 2159};
    constexpr int kBlock = 64; // the pixels up and left of it, shown unscaled
    const auto lastPixelShown = [&] {
        const Image shown = readImage(session.screenshot("viewer.png"), client);
        for (int y = kBlock; y < shown.height; ++y) {
            for (int x = kBlock; x < shown.width; ++x) {
                if (shown.at(x, y) != patternColour(last.x, last.y)) {
                    continue;
                }
                bool unscaled = true;
                for (int dy = 0; dy < kBlock && unscaled; ++dy) {
                    for (int dx = 0; dx < kBlock && unscaled; ++dx) {
                        unscaled =
                            shown.at(x - dx, y - dy) == patternColour(last.x - dx, last.y - dy);
                    }
                }
                return unscaled;
            }
        }
        return false;
    };
    EXPECT_FALSE(lastPixelShown()); // the picture shows from its upper-left corner
    session.key("End");
    EXPECT_TRUE(waitUntil(lastPixelShown, 3s));
}

} // namespace
} // namespace e2e
