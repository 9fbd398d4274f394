/*
 * Checks the arithmetic that places a picture on a printed page, from the text of an offset box to
 * the final rectangle, with plain numbers and no printer. Offsets begin as inches: their text is
 * tested and read as a number, compared with the page size, and rounded to whole twips, 1440 to
 * the inch. The rectangle is then built from either the page centre or those offsets. Each step is
 * tested on its own, with values on both sides of its limits.
 */
#include "host/runtime/error.h"
#include "host/runtime/numbers.h"
#include "output/print_placement.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <optional>

namespace {

// A Letter page without margins: 8.5 x 11 inches.
constexpr double kPW = 12240;
constexpr double kPH = 15840;

struct OffsetCase {
    double x;
    double y;
    bool incompatible;
};

class OffsetCheck : public testing::TestWithParam<OffsetCase> {};

TEST_P(OffsetCheck, RefusesOffsetsThatReachTheEdge) {
    const OffsetCase& c = GetParam();
    EXPECT_EQ(offsetsIncompatible({c.x, c.y}, kPW, kPH), c.incompatible) << c.x << ", " << c.y;
}

// 8.5 inches is 12240 twips, the whole page width, and is refused, while one twip less passes. One
// axis alone is enough to refuse, and the negative offsets here are accepted.
INSTANTIATE_TEST_SUITE_P(Cases, OffsetCheck,
                         testing::Values(OffsetCase{0, 0, false}, OffsetCase{8.5, 0, true},
                                         OffsetCase{(kPW - 1) / 1440, 0, false},
                                         OffsetCase{0, 11, true},
                                         OffsetCase{0, (kPH - 1) / 1440, false},
                                         OffsetCase{0, 30, true}, OffsetCase{-2, -3, false}));

// What an offset box accepts is read by the leading-number rule when it prints: the test must
// pass exactly the texts that rule reads whole, with the same characters in every locale.
TEST(OffsetNumber, AcceptsWhatThePrintReadsAlikeInEveryLocale) {
    const struct {
        const char* text;
        std::optional<double> printed; // nothing: refused
    } cases[] = {
        {"1", 1},    {"1.5", 1.5},    {" 1.5 ", 1.5}, {"-2.25", -2.25}, {"+3", 3},
        {".5", 0.5}, {"2.", 2},       {"1e1", 10},    {"1E-1", 0.1},    {"0", 0},
        {"1,5", {}}, {"1.000,5", {}}, {"1,000", {}},  {"1,000.5", {}},  {"abc", {}},
        {"1x", {}},  {"&H10", {}},    {"1 5", {}},    {"1.5.2", {}},    {"inf", {}},
        {"nan", {}}, {"1e999", {}},   {"1D2", {}},
    };
    // Holds the default locale of the process, which the loop replaces; without setting it back,
    // later tests in the same process would run under the last locale of the list.
    const QLocale before;
    for (const QLocale& locale : {QLocale(QLocale::German, QLocale::Germany),
                                  QLocale(QLocale::English, QLocale::UnitedStates),
                                  QLocale(QLocale::French, QLocale::France), QLocale::c()}) {
        QLocale::setDefault(locale);
        for (const auto& c : cases) {
            const QString text = QString::fromLatin1(c.text);
            EXPECT_EQ(isOffsetNumber(text), c.printed.has_value())
                << c.text << " in " << locale.name().toStdString();
            if (c.printed) {
                EXPECT_DOUBLE_EQ(host::leadingNumber(text), *c.printed) << c.text;
            }
        }
    }
    QLocale::setDefault(before);
}

TEST(PageCentre, RoundsTheWidthToEvenAndKeepsTheHeight) {
    EXPECT_EQ(pageCentre(11521, 15841).x, 5760); // 5760.5, a tie going to the even neighbour
    EXPECT_EQ(pageCentre(11523, 15841).x, 5762);
    EXPECT_DOUBLE_EQ(pageCentre(11521, 15841).y, 7920.5);
    // Half of 65536 is 32768, one more than a signed 16-bit number holds.
    EXPECT_THROW(pageCentre(65536, 100), host::Error);
}

struct WholeCase {
    PrintOffsets inches;
    std::int16_t x;
    std::int16_t y;
};

class WholeOffsetsTest : public testing::TestWithParam<WholeCase> {};

TEST_P(WholeOffsetsTest, RoundsToWholeTwipsWithHalfAnInchForNone) {
    const WholeCase& c = GetParam();
    const WholeOffsets w = wholeOffsets(c.inches);
    EXPECT_EQ(w.x, c.x) << c.inches.xInches;
    EXPECT_EQ(w.y, c.y) << c.inches.yInches;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WholeOffsetsTest,
    testing::Values(WholeCase{{0, 0}, 720, 720}, WholeCase{{1, 2}, 1440, 2880},
                    WholeCase{{0.0003, 0}, 720, 720},          // rounds to 0: counts as none
                    WholeCase{{2.5 / 1440, 3.5 / 1440}, 2, 4}, // ties to even
                    WholeCase{{-1, 0.25}, -1440, 360}, WholeCase{{22.75, 0}, 32760, 720}));

// 23 inches are 33120 twips, past 32767, and -23 inches fall below -32768; 22.75 inches, 32760
// twips, still fits in the cases above.
TEST(WholeOffsets, OffsetsBeyondSixteenBitsOverflow) {
    for (const PrintOffsets inches : {PrintOffsets{23, 0}, PrintOffsets{0, -23}}) {
        try {
            wholeOffsets(inches);
            ADD_FAILURE() << "no overflow for " << inches.xInches << ", " << inches.yInches;
        } catch (const host::Error& e) {
            EXPECT_EQ(e.number(), 6);
        }
    }
}

struct RectCase {
    const char* what;
    bool centred;
    WholeOffsets offsets;
    double scale;
    PrintRect expected;
};

class PrintRectangle : public testing::TestWithParam<RectCase> {};

// A 200 x 100 pixel image at 15 twips per pixel, on a page whose centre is 6120, 7920.5.
TEST_P(PrintRectangle, PlacesAndScalesTheImage) {
    const RectCase& c = GetParam();
    PrintPlacement p;
    p.centred = c.centred;
    p.centre = {6120, 7920.5};
    p.offsets = c.offsets;
    p.imageWidth = 3000;
    p.imageHeight = 1500;
    p.scalePercent = c.scale;
    const PrintRect r = printRectangle(p);
    EXPECT_DOUBLE_EQ(r.left, c.expected.left) << c.what;
    EXPECT_DOUBLE_EQ(r.top, c.expected.top) << c.what;
    EXPECT_DOUBLE_EQ(r.right, c.expected.right) << c.what;
    EXPECT_DOUBLE_EQ(r.bottom, c.expected.bottom) << c.what;
}

// A centred image grows evenly about the centre: at 50 % it is 1500 x 750, so left is 6120 - 750 =
// 5370 and top 7920.5 - 375 = 7545.5. An image placed by offsets keeps its top left corner and
// grows right and down: at 33 % it is 990 x 495, so right is 1440 + 990 = 2430. Nothing is cut to
// the page, as left -1380 at 500 % shows.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrintRectangle,
    testing::Values(
        RectCase{"centred", true, {}, 100, {4620, 7170.5, 7620, 8670.5}},
        RectCase{"centred ignores offsets", true, {1440, 2880}, 100, {4620, 7170.5, 7620, 8670.5}},
        RectCase{"centred at 50 %", true, {}, 50, {5370, 7545.5, 6870, 8295.5}},
        RectCase{"centred at 500 %", true, {}, 500, {-1380, 4170.5, 13620, 11670.5}},
        RectCase{"default offsets", false, {}, 100, {720, 720, 3720, 2220}},
        RectCase{"offsets 1 and 2 inches", false, {1440, 2880}, 100, {1440, 2880, 4440, 4380}},
        RectCase{"offsets at 500 %", false, {1440, 2880}, 500, {1440, 2880, 16440, 10380}},
        RectCase{"offsets at 33 %", false, {1440, 2880}, 33, {1440, 2880, 2430, 3375}},
        RectCase{"negative offsets", false, {-1440, 720}, 100, {-1440, 720, 1560, 2220}}));

// A number that is not negative, zero included, gets a blank where the minus sign would stand,
// hence two blanks before 6 and one before -5.
TEST(CannotPrintMessage, WritesTheNumberWithASignPlace) {
    EXPECT_EQ(cannotPrintMessage(6), QStringLiteral("Cannot print  6."));
    EXPECT_EQ(cannotPrintMessage(1286), QStringLiteral("Cannot print  1286."));
    EXPECT_EQ(cannotPrintMessage(-5), QStringLiteral("Cannot print -5."));
    EXPECT_EQ(cannotPrintMessage(0), QStringLiteral("Cannot print  0."));
}

} // namespace
