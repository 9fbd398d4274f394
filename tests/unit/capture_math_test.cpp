#include "capture/capture_math.h"

#include <gtest/gtest.h>

namespace {

TEST(CaptureMath, TriggerIntervalFollowsTheDelayList) {
    const std::pair<const char*, int> cases[] = {
        {"none", 300},       {"2 seconds", 2300},   {"4 seconds", 4300},  {"6 seconds", 6300},
        {"8 seconds", 8300}, {"10 seconds", 10300}, {"12 seconds", 12300}};
    for (const auto& [text, ms] : cases) {
        EXPECT_EQ(capture::triggerIntervalMs(QString::fromLatin1(text)), ms) << text;
    }
    EXPECT_EQ(capture::delaySeconds(QStringLiteral("none")), 0);
}

TEST(CaptureMath, FreezeSourcePoint) {
    // Main window beyond a 1024-pixel screen's right edge, default calibration.
    EXPECT_EQ(capture::freezeSourcePoint(15660, 0, 15, 15, 1, 39), QPoint(-1045, -39));
    // After a cancelled section capture the top is 2000 twips: -(133.33 + 39) rounds to -172.
    EXPECT_EQ(capture::freezeSourcePoint(15660, 2000, 15, 15, 1, 39).y(), -172);
    // Beyond 2184 pixels the point still fits (a 4K screen's right edge).
    EXPECT_EQ(capture::freezeSourcePoint(57900, 0, 15, 15, 1, 39), QPoint(-3861, -39));
}

TEST(CaptureMath, WorkedSelection) {
    constexpr std::int16_t tpp = 15;
    capture::Selection s;
    s.originX = 1500; // first movement at pixel (100, 80)
    s.originY = 1200;
    const capture::Readout dim = capture::readout(3000, 2700, s, tpp, tpp);
    EXPECT_EQ(capture::readoutText(dim.x, dim.y), QStringLiteral("98x98"));
    s.rect = capture::dragSelection(3000, 2700, s);
    EXPECT_EQ(s.rect.left, 1500);
    EXPECT_EQ(s.rect.top, 1200);
    EXPECT_EQ(s.rect.right, 3000);
    EXPECT_EQ(s.rect.bottom, 2699);
    const capture::ReleaseSizes sizes = capture::releaseSizes(s.rect, tpp, tpp);
    EXPECT_EQ(sizes.selWidth, 1515);
    EXPECT_EQ(sizes.selHeight, 1514);
    EXPECT_EQ(capture::releaseCopy(s.rect, sizes, tpp, tpp), QRect(101, 81, 98, 98));

    // One left arrow: the corner moves one pixel left, the read-out and the copy grow.
    s.tuneX = -15;
    EXPECT_EQ(capture::readout(3000, 2700, s, tpp, tpp).x, 99);
    s.rect = capture::tunedSelection(s);
    EXPECT_EQ(capture::releaseCopy(s.rect, capture::releaseSizes(s.rect, tpp, tpp), tpp, tpp),
              QRect(100, 81, 99, 98));
    // Left of the origin the read-out goes negative.
    s.tuneX = 0;
    const capture::Readout left = capture::readout(1470, 1440, s, tpp, tpp);
    EXPECT_EQ(capture::readoutText(left.x, left.y), QStringLiteral("-4x14"));
}

TEST(CaptureMath, ReadoutStopsAtTheEndsOfItsRange) {
    constexpr std::int16_t tpp = 15;
    capture::Selection s;
    s.originX = 1500;
    s.originY = 1200;
    struct Case {
        double x; // the pointer, twips
        float tuneX;
        std::int16_t expected;
    };
    const Case cases[] = {
        {1500 + 32769.0 * tpp, 0, 32767},  // the last number that fits
        {1500 + 32770.0 * tpp, 0, 32767},  // one beyond
        {1500 + 90000.0 * tpp, 0, 32767},  // a drag far wider than any screen
        {1500, -32770.0F * tpp, 32767},    // the corner moved 32770 pixels left
        {1500 - 32766.0 * tpp, 0, -32768}, // the last negative number that fits
        {1500 - 32767.0 * tpp, 0, -32768}, // one beyond
        {1500, 40000.0F * tpp, -32768},    // the corner moved far right
    };
    for (const Case& c : cases) {
        s.tuneX = c.tuneX;
        capture::Readout dim{};
        ASSERT_NO_THROW(dim = capture::readout(c.x, 1200, s, tpp, tpp)) << c.x << " " << c.tuneX;
        EXPECT_EQ(dim.x, c.expected) << c.x << " " << c.tuneX;
        EXPECT_EQ(dim.y, -2);
    }
    // An arrow key's step of the read-out stops there too.
    EXPECT_EQ(capture::shiftedReadout(32766, 1), 32767);
    EXPECT_EQ(capture::shiftedReadout(32767, 1), 32767);
    EXPECT_EQ(capture::shiftedReadout(-32768, -1), -32768);
    EXPECT_EQ(capture::shiftedReadout(-32767, -1), -32768);
    EXPECT_EQ(capture::shiftedReadout(98, -1), 97);
}

TEST(CaptureMath, ArrowKeysStepThePointerOneOrTenPixels) {
    struct Case {
        int key;
        bool shift;
        std::optional<QPoint> step;
    };
    const Case cases[] = {
        {Qt::Key_Left, false, QPoint(-1, 0)},  {Qt::Key_Right, false, QPoint(1, 0)},
        {Qt::Key_Up, false, QPoint(0, -1)},    {Qt::Key_Down, false, QPoint(0, 1)},
        {Qt::Key_Left, true, QPoint(-10, 0)},  {Qt::Key_Right, true, QPoint(10, 0)},
        {Qt::Key_Up, true, QPoint(0, -10)},    {Qt::Key_Down, true, QPoint(0, 10)},
        {Qt::Key_Return, false, std::nullopt}, {Qt::Key_Space, true, std::nullopt},
        {Qt::Key_Escape, false, std::nullopt}, {Qt::Key_A, false, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(capture::arrowStep(c.key, c.shift), c.step) << c.key << " " << c.shift;
    }
}

TEST(CaptureMath, TheKeyboardsPointerStaysOnItsWindow) {
    const QRect bounds(0, 0, 1024, 768);
    struct Case {
        QPoint at;
        QPoint step;
        QPoint expected;
    };
    const Case cases[] = {
        {{100, 80}, {1, 0}, {101, 80}},      {{100, 80}, {0, -10}, {100, 70}},
        {{5, 5}, {-10, 0}, {0, 5}},          {{0, 0}, {0, -1}, {0, 0}},
        {{1020, 767}, {10, 0}, {1023, 767}}, {{1023, 760}, {0, 10}, {1023, 767}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(capture::pointerMovedWithin(c.at, c.step, bounds), c.expected) << c.at.x();
    }
    // A window showing a monitor right of the first: its own pixels only.
    EXPECT_EQ(capture::pointerMovedWithin({1024, 10}, {-1, 0}, {1024, 0, 800, 600}),
              QPoint(1024, 10));
}

TEST(CaptureMath, TheCornerStaysWithinThePicturesReachOfTheOrigin) {
    constexpr std::int16_t tpp = 15;
    struct Case {
        int offsetPixels; // the corner's offset so far
        int step;
        int extent; // the frozen picture's width, pixels
        int expected;
    };
    const Case cases[] = {
        {0, -1, 1024, -1},   {0, 1, 1024, 1},    {-1022, -1, 1024, -1},  {-1023, -1, 1024, 0},
        {-1023, 1, 1024, 1}, {1023, 1, 1024, 0}, {1023, -1, 1024, -1},   {1022, 1, 1024, 1},
        {0, -1, 1, 0},       {0, 1, 0, 0},       {-32766, -1, 32767, 0}, {-32765, -1, 32767, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(capture::cornerStep(float(c.offsetPixels * tpp), c.step, tpp, c.extent),
                  c.expected)
            << c.offsetPixels << " " << c.step << " " << c.extent;
    }

    // 32770 left arrows on a 1024-pixel picture, then a movement: the corner went 1023 pixels,
    // and the read-out and the selection follow without failing.
    capture::Selection s;
    s.originX = 100 * tpp;
    s.originY = 80 * tpp;
    s.readoutX = 98;
    for (int i = 0; i < 32770; ++i) {
        const int moved = capture::cornerStep(s.tuneX, -1, tpp, 1024);
        s.tuneX += float(moved * tpp);
        s.readoutX = capture::shiftedReadout(s.readoutX, -moved);
    }
    EXPECT_EQ(s.tuneX, -1023.0F * tpp);
    EXPECT_EQ(s.readoutX, 98 + 1023);
    const capture::Readout dim = capture::readout(210 * tpp, 180 * tpp, s, tpp, tpp);
    EXPECT_EQ(dim.x, 110 + 1023 - 2);
    s.rect = capture::dragSelection(210 * tpp, 180 * tpp, s);
    const capture::ReleaseSizes sizes = capture::releaseSizes(s.rect, tpp, tpp);
    EXPECT_EQ(capture::releaseCopy(s.rect, sizes, tpp, tpp), QRect(100 - 1023 + 1, 81, dim.x, 98));
}

TEST(CaptureMath, ReleasesWithNothingInsideAreDropped) {
    // A press and release with no movement: the selection is all zeros.
    EXPECT_FALSE(capture::releaseCopy({}, capture::releaseSizes({}, 15, 15), 15, 15));
    // Released left of the origin: below 4 twips.
    const capture::SelectionRect leftOf{1500, 1200, 1470, 2699};
    EXPECT_FALSE(capture::releaseCopy(leftOf, capture::releaseSizes(leftOf, 15, 15), 15, 15));
    // Two pixels wide: the outline only, no interior.
    const capture::SelectionRect thin{1500, 1200, 1530, 2699};
    EXPECT_FALSE(capture::releaseCopy(thin, capture::releaseSizes(thin, 15, 15), 15, 15));
    // Three pixels wide: one column inside.
    const capture::SelectionRect narrow{1500, 1200, 1545, 2699};
    EXPECT_EQ(capture::releaseCopy(narrow, capture::releaseSizes(narrow, 15, 15), 15, 15)->width(),
              1);
}

TEST(CaptureMath, ViewerPlacement) {
    struct Case {
        double screenWidth;
        int mainLeft;
        capture::ViewerPlace expected;
    };
    const Case cases[] = {
        {12000, 15, {4695, 0, 7320, 7320}},     // 800 x 600 after a capture
        {15360, 0, {4680, 0, 10680, 10680}},    // right edge on the screen's edge
        {15360, 2000, {6680, 0, 10680, 10680}}, // after a cancelled section capture
        {28800, 15, {4695, 0, 24120, 24120}},   // 1920 wide: taller than the screen in twips
    };
    for (const Case& c : cases) {
        const capture::ViewerPlace p = capture::viewerPlacement(c.screenWidth, c.mainLeft, 4680);
        EXPECT_EQ(p.left, c.expected.left);
        EXPECT_EQ(p.top, c.expected.top);
        EXPECT_EQ(p.width, c.expected.width);
        EXPECT_EQ(p.height, c.expected.height);
    }
}

} // namespace
